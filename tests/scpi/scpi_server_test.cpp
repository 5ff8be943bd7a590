// The SCPI server over real loopback sockets: replies, the line bound, the client limit, the
// idle timeout and the token gate.
#include "api_token.h"
#include "scpi_fixture.h"
#include "scpi_server.h"

#include "connection_policy.h"
#include <QElapsedTimer>
#include <QTcpSocket>
#include <QTest>
#include <memory>

namespace {

// Upper bound for each qWaitFor here, in wall-clock ms. A wait returns as soon as its condition
// holds, so a long bound costs time only when a check fails.
constexpr int kWaitMs = 5000;

// Test side of one connection. It waits with QTest::qWaitFor because the server object lives in
// the same thread: a wait that did not process events would keep the server from reading or
// answering.
class ScpiClient {
public:
    // connectToHost only starts the connection; it completes while events are processed, which is
    // why connected() waits.
    ScpiClient(const QHostAddress& address, quint16 port) { socket.connectToHost(address, port); }
    [[nodiscard]] bool connected() {
        return QTest::qWaitFor([&] { return socket.state() == QAbstractSocket::ConnectedState; },
                               kWaitMs);
    }
    // The next reply line without its LF; empty (with a failure) when none came.
    QByteArray query(const QByteArray& message) {
        socket.write(message + '\n');
        return nextLine();
    }
    QByteArray nextLine() {
        // canReadLine needs a whole line with its LF, so a reply that arrives in parts keeps
        // waiting.
        if (!QTest::qWaitFor([&] { return socket.canReadLine(); }, kWaitMs)) {
            ADD_FAILURE() << "no reply line";
            return {};
        }
        // Only the LF is cut. A reply ending in CR LF would keep its CR and fail the comparison in
        // the test.
        return socket.readLine().chopped(1);
    }
    // No method here closes the socket, so reaching UnconnectedState after connecting means the
    // other end did it.
    [[nodiscard]] bool closedByServer() {
        return QTest::qWaitFor([&] { return socket.state() == QAbstractSocket::UnconnectedState; },
                               kWaitMs);
    }
    QTcpSocket socket;
};

class ScpiServerTest : public ::testing::Test {
protected:
    bool start(ScpiServerOptions options) { return server.start(options); }

    // Must stay above server, which is constructed from scpi.instruments and destroyed before it.
    ScpiSessionFixture scpi;
    ScpiServer server{scpi.instruments};
};

TEST_F(ScpiServerTest, AnswersQueriesOverLoopback) {
    ASSERT_TRUE(start({}));
    ASSERT_NE(server.port(), 0);
    scpi.meter({QStringLiteral("MORZA-20H")});
    ScpiClient client(QHostAddress::LocalHost, server.port());
    ASSERT_TRUE(client.connected());
    // The model comes from the line MORZA-20H without its first two letters; serial number and
    // version, which the meter has not reported, read 0.
    EXPECT_EQ(client.query("*IDN?"), "KORVA,RZA-20H,0,0");
    // CR LF ends a line too, and a compound message gets one line.
    EXPECT_EQ(client.query("SYST:VERS?;:SYST:ERR?\r"), R"(1999.0;0,"No error")");
}

TEST_F(ScpiServerTest, LineOverTheBoundIsDroppedWithAnError) {
    ScpiServerOptions options;
    options.maxLineBytes = 64;
    ASSERT_TRUE(start(options));
    ScpiClient client(QHostAddress::LocalHost, server.port());
    ASSERT_TRUE(client.connected());
    // The long line comes in pieces; none of it runs, not even its end.
    client.socket.write(QByteArray(50, 'A'));
    // 50 bytes, then 50 more and ";*IDN?" make 106 before the LF, so the bound of 64 is passed
    // among the Bs and the query lies wholly in the overrun.
    client.socket.write(QByteArray(50, 'B') + ";*IDN?\n");
    // A reply to the dropped *IDN? would arrive first and be read here, so "1" also shows that it
    // gave none and that the connection survived.
    EXPECT_EQ(client.query("*OPC?"), "1");
    EXPECT_EQ(client.query("SYST:ERR?"), R"(-363,"Input buffer overrun;line over 64 bytes")");
}

TEST_F(ScpiServerTest, OneClientTooManyClosesTheLeastRecentlyActive) {
    ScpiServerOptions options;
    options.maxClients = 2;
    ASSERT_TRUE(start(options));
    ScpiClient first(QHostAddress::LocalHost, server.port());
    ScpiClient second(QHostAddress::LocalHost, server.port());
    ASSERT_TRUE(first.connected());
    ASSERT_TRUE(second.connected());
    // A client can see itself connected before the server has accepted it. Without this wait the
    // first client's line could come before the second is registered, and the least recently
    // active one would not be certain.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.clientCount() == 2; }, kWaitMs));
    // The first has sent a line since the second connected: the second goes.
    EXPECT_EQ(first.query("*OPC?"), "1");
    ScpiClient third(QHostAddress::LocalHost, server.port());
    ASSERT_TRUE(third.connected());
    EXPECT_EQ(third.query("*OPC?"), "1");
    EXPECT_TRUE(second.closedByServer());
    EXPECT_EQ(first.query("*OPC?"), "1");
}

TEST_F(ScpiServerTest, IdleAndSlowClientsDoNotLockOutOneThatBehaves) {
    // Connections that never send and connections that trickle a line that never ends, far
    // more than the limit: a client that connects and asks is answered within 1 s.
    ASSERT_TRUE(start({}));
    // Held by pointer because a QTcpSocket can be neither copied nor moved when the vector grows.
    std::vector<std::unique_ptr<ScpiClient>> idle;
    std::vector<std::unique_ptr<ScpiClient>> slow;
    // 50 rounds with one client of each kind: 100 connections.
    for (int i = 0; i < 50; ++i) {
        idle.push_back(std::make_unique<ScpiClient>(QHostAddress::LocalHost, server.port()));
        slow.push_back(std::make_unique<ScpiClient>(QHostAddress::LocalHost, server.port()));
        // The socket may still be connecting; QTcpSocket buffers the bytes and sends them once
        // connected.
        slow.back()->socket.write("SENS:WAV ");
    }
    // Closed counts as settled too, since the server is expected to drop connections over its
    // limit. Only sockets still on the way to either state hold the test back.
    const auto settled = [&] {
        for (const auto* group : {&idle, &slow}) {
            for (const auto& client : *group) {
                const auto state = client->socket.state();
                if (state != QAbstractSocket::ConnectedState &&
                    state != QAbstractSocket::UnconnectedState)
                    return false;
            }
        }
        return true;
    };
    ASSERT_TRUE(QTest::qWaitFor(settled, kWaitMs));
    // Continues the unfinished line on the connections that survived, again without an LF.
    for (const auto& client : slow) {
        if (client->socket.state() == QAbstractSocket::ConnectedState)
            client->socket.write("5");
    }
    // Started before the client connects, so the 1 s covers being accepted as well as being
    // answered. It is real time, not the program's clock.
    QElapsedTimer clock;
    clock.start();
    ScpiClient client(QHostAddress::LocalHost, server.port());
    EXPECT_EQ(client.query("*OPC?"), "1");
    EXPECT_LT(clock.elapsed(), 1000);
    EXPECT_LE(server.clientCount(), ScpiServerOptions().maxClients);
}

// What a client does, how far the program's clock moves, and whether it is closed then.
struct TimeoutCase {
    // Becomes the test name's suffix, so it has to be unique and made of letters, digits or
    // underscores.
    const char* name;
    // Empty: nothing is sent. Ending in LF: one reply "1" is awaited. Otherwise the text leaves a
    // line unfinished.
    QByteArray sent;
    qint64 waitMs;
    bool closed;
};

// WithParamInterface adds the table parameter to the existing fixture, so each case gets its own
// server.
class ScpiTimeouts : public ScpiServerTest, public ::testing::WithParamInterface<TimeoutCase> {};

TEST_P(ScpiTimeouts, CloseWhatTakesTooLongAndKeepTheRest) {
    const TimeoutCase& c = GetParam();
    ASSERT_TRUE(start({}));
    ScpiClient client(QHostAddress::LocalHost, server.port());
    ASSERT_TRUE(client.connected());
    // The server must hold the connection before the clock moves, or the time would pass without
    // counting against this client.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.clientCount() == 1; }, kWaitMs));
    if (!c.sent.isEmpty()) {
        client.socket.write(c.sent);
        if (c.sent.endsWith('\n'))
            EXPECT_EQ(client.nextLine(), "1");
        else
            ASSERT_TRUE(
                QTest::qWaitFor([&] { return client.socket.bytesToWrite() == 0; }, kWaitMs));
        // An empty write buffer only means that the bytes reached the operating system. These
        // rounds let the server read them before the clock moves.
        for (int spin = 0; spin < 20; ++spin)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    // Moves one sweep interval at a time and stops at the first multiple of kSweepMs at or past
    // waitMs. The overshoot, less than one sweep, has to fit in the 2000 ms margin of the cases
    // that stay open.
    for (qint64 moved = 0; moved < c.waitMs; moved += ConnectionPolicy::kSweepMs)
        scpi.program.clock.advance(ConnectionPolicy::kSweepMs);
    if (c.closed) {
        EXPECT_TRUE(client.closedByServer());
    } else {
        // Staying open gives no event to wait for, so a close already under way gets time to
        // arrive before the state is checked.
        for (int spin = 0; spin < 20; ++spin)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        EXPECT_EQ(client.socket.state(), QAbstractSocket::ConnectedState);
    }
}

// The cases are computed from the defaults that start({}) uses, so they follow when a timeout
// changes.
const ScpiServerOptions kDefaults;

INSTANTIATE_TEST_SUITE_P(
    Table, ScpiTimeouts,
    ::testing::Values(
        // A VISA session may be opened well before its first command.
        TimeoutCase{"NewWithinTheIdleTime", {}, kDefaults.idleTimeoutMs - 2000, false},
        TimeoutCase{"NewPastTheIdleTime", {}, kDefaults.idleTimeoutMs + 1000, true},
        TimeoutCase{"AfterALineWithinTheIdleTime", "*OPC?\n", kDefaults.idleTimeoutMs - 2000,
                    false},
        TimeoutCase{"AfterALinePastTheIdleTime", "*OPC?\n", kDefaults.idleTimeoutMs + 1000, true},
        TimeoutCase{"HalfALineWithinItsTime", "SENS:WA", kDefaults.lineTimeoutMs - 2000, false},
        TimeoutCase{"HalfALinePastItsTime", "SENS:WA", kDefaults.lineTimeoutMs + 1000, true},
        TimeoutCase{"ALineAndHalfAnotherPastItsTime", "*OPC?\nSENS:WA",
                    kDefaults.lineTimeoutMs + 1000, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScpiServerTest, AnotherAddressNeedsAToken) {
    ScpiServerOptions options;
    options.address = QHostAddress(QHostAddress::AnyIPv4);
    // No tokenHash is set, and listening beyond loopback without one is refused.
    EXPECT_FALSE(start(options));
    EXPECT_FALSE(server.isListening());
}

TEST_F(ScpiServerTest, TokenGateOnASecondLoopbackAddress) {
    const QHostAddress address(QStringLiteral("127.0.0.2"));
    ScpiServerOptions options;
    options.address = address;
    options.tokenHash = api_token::hash(QStringLiteral("lab 7"));
    ASSERT_TRUE(start(options));
    ScpiClient client(address, server.port());
    ASSERT_TRUE(client.connected());
    // Sent before the token: it gets no reply line, only the queue entry read further down.
    client.socket.write("*IDN?\n");
    // The token takes effect within its own message, so the *IDN? after the semicolon is answered.
    EXPECT_EQ(client.query("SYST:AUTH \"lab 7\";*IDN?"), "KORVA,0,0,0");
    EXPECT_EQ(client.query("SYST:ERR?"),
              R"(-203,"Command protected;send SYST:AUTH ""token"" first")");

    ScpiClient stranger(address, server.port());
    ASSERT_TRUE(stranger.connected());
    // Three wrong tokens in one write; the close has to follow although no reply was requested.
    stranger.socket.write("SYST:AUTH \"a\"\nSYST:AUTH \"b\"\nSYST:AUTH \"c\"\n");
    EXPECT_TRUE(stranger.closedByServer());
}

TEST_F(ScpiServerTest, TakenPortIsRefused) {
    ASSERT_TRUE(start({}));
    // A second server on the same instruments; its failed start must leave the first one
    // listening.
    ScpiServer second(scpi.instruments);
    ScpiServerOptions options;
    options.port = server.port();
    EXPECT_FALSE(second.start(options));
    EXPECT_TRUE(server.isListening());
}

} // namespace
