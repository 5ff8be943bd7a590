// The SCPI server over real loopback sockets: replies, the line bound, the client limit, the
// idle timeout and the token gate.
#include "api_token.h"
#include "scpi_fixture.h"
#include "scpi_server.h"

#include <QTcpSocket>
#include <QTest>
#include <memory>

namespace {

constexpr int kWaitMs = 5000;

class ScpiClient {
public:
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
        if (!QTest::qWaitFor([&] { return socket.canReadLine(); }, kWaitMs)) {
            ADD_FAILURE() << "no reply line";
            return {};
        }
        return socket.readLine().chopped(1);
    }
    [[nodiscard]] bool closedByServer() {
        return QTest::qWaitFor([&] { return socket.state() == QAbstractSocket::UnconnectedState; },
                               kWaitMs);
    }
    QTcpSocket socket;
};

class ScpiServerTest : public ::testing::Test {
protected:
    bool start(ScpiServerOptions options) { return server.start(options); }

    ScpiSessionFixture scpi;
    ScpiServer server{scpi.instrument};
};

TEST_F(ScpiServerTest, AnswersQueriesOverLoopback) {
    ASSERT_TRUE(start({}));
    ASSERT_NE(server.port(), 0);
    scpi.meter({QStringLiteral("MORZA-20H")});
    ScpiClient client(QHostAddress::LocalHost, server.port());
    ASSERT_TRUE(client.connected());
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
    client.socket.write(QByteArray(50, 'B') + ";*IDN?\n");
    EXPECT_EQ(client.query("*OPC?"), "1");
    EXPECT_EQ(client.query("SYST:ERR?"), R"(-363,"Input buffer overrun;line over 64 bytes")");
}

TEST_F(ScpiServerTest, ClientsBeyondTheLimitAreTurnedAway) {
    ScpiServerOptions options;
    options.maxClients = 2;
    ASSERT_TRUE(start(options));
    ScpiClient first(QHostAddress::LocalHost, server.port());
    ScpiClient second(QHostAddress::LocalHost, server.port());
    ASSERT_TRUE(first.connected());
    ASSERT_TRUE(second.connected());
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.clientCount() == 2; }, kWaitMs));
    ScpiClient third(QHostAddress::LocalHost, server.port());
    EXPECT_TRUE(third.closedByServer());
    EXPECT_EQ(first.query("*OPC?"), "1");
    // One leaves: a place is free again.
    second.socket.disconnectFromHost();
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.clientCount() == 1; }, kWaitMs));
    ScpiClient fourth(QHostAddress::LocalHost, server.port());
    ASSERT_TRUE(fourth.connected());
    EXPECT_EQ(fourth.query("*OPC?"), "1");
}

TEST_F(ScpiServerTest, IdleClientIsDisconnected) {
    ScpiServerOptions options;
    options.idleTimeoutMs = 200;
    ASSERT_TRUE(start(options));
    ScpiClient client(QHostAddress::LocalHost, server.port());
    ASSERT_TRUE(client.connected());
    EXPECT_TRUE(client.closedByServer());
    EXPECT_EQ(server.clientCount(), 0);
}

TEST_F(ScpiServerTest, AnotherAddressNeedsAToken) {
    ScpiServerOptions options;
    options.address = QHostAddress(QHostAddress::AnyIPv4);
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
    client.socket.write("*IDN?\n");
    EXPECT_EQ(client.query("SYST:AUTH \"lab 7\";*IDN?"), "KORVA,0,0,0");
    EXPECT_EQ(client.query("SYST:ERR?"),
              R"(-203,"Command protected;send SYST:AUTH ""token"" first")");

    ScpiClient stranger(address, server.port());
    ASSERT_TRUE(stranger.connected());
    stranger.socket.write("SYST:AUTH \"a\"\nSYST:AUTH \"b\"\nSYST:AUTH \"c\"\n");
    EXPECT_TRUE(stranger.closedByServer());
}

TEST_F(ScpiServerTest, TakenPortIsRefused) {
    ASSERT_TRUE(start({}));
    ScpiServer second(scpi.instrument);
    ScpiServerOptions options;
    options.port = server.port();
    EXPECT_FALSE(second.start(options));
    EXPECT_TRUE(server.isListening());
}

} // namespace
