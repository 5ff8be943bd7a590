// The API's connections under an attacker on the same computer: idle and slow connections cannot
// lock out a client that behaves, requests that take too long are cut, "Connection: close" is
// honoured, and only this computer's own pages may use it through a browser.
#include "api_fixture.h"

#include <QElapsedTimer>
#include <QTcpSocket>

namespace {

// Spins the event loop until `done` or `limitMs` passed; the caller asserts the result.
template <typename Done> bool waitFor(Done done, int limitMs = 5000) {
    // The predicate runs again on each pass of the event loop, and callers below rely on that:
    // theirs also read from or write to sockets while they wait. The sockets progress only while
    // events are processed, so a blocking wait here would stall the client side.
    return QTest::qWaitFor(done, limitMs);
}

// Each extra header must bring its own CR LF, as "Connection: close\r\n" does; the last CR LF
// added here is the blank line that ends the head. Without it the request would count as
// unfinished.
QByteArray statusRequest(const QByteArray& extraHeaders = {}) {
    return "GET /api/v1/status HTTP/1.1\r\nHost: 127.0.0.1\r\n" + extraHeaders + "\r\n";
}

// Returns while the connection is still being made. A write before it is made stays in the
// socket's buffer and goes out afterwards, so callers may write at once. The caller owns the
// socket, and destroying it drops the connection.
std::unique_ptr<QTcpSocket> connectTo(quint16 port) {
    auto socket = std::make_unique<QTcpSocket>();
    socket->connectToHost(QHostAddress(QHostAddress::LocalHost), port);
    return socket;
}

// Reads one whole answer (head and the body its Content-Length gives) from `socket`.
bool readAnswer(QTcpSocket& socket, QByteArray& answer, int limitMs = 5000) {
    // Appends to what `answer` already holds, so the caller passes an empty array for each answer.
    // An answer may arrive in several pieces, so the whole text is parsed again on each pass.
    return waitFor(
        [&] {
            answer += socket.readAll();
            const qsizetype headEnd = answer.indexOf("\r\n\r\n");
            if (headEnd < 0)
                return false;
            const qsizetype at = answer.toLower().indexOf("content-length:");
            // With no Content-Length, or with the words found only in the body, the answer counts
            // as complete once its head is.
            if (at < 0 || at > headEnd)
                return true;
            const qsizetype lineEnd = answer.indexOf("\r\n", at);
            // 15 is the length of "content-length:", so this takes the rest of that line; trimming
            // drops the space after the colon.
            const int length = answer.mid(at + 15, lineEnd - at - 15).trimmed().toInt();
            // The 4 is the blank line's CR LF CR LF. With the head ending at 100 and a length of
            // 42, the answer is whole at 146 bytes.
            return answer.size() >= headEnd + 4 + length;
        },
        limitMs);
}

using ApiConnections = ApiFixture;

// Each round refills the crowd, waits until the listener is full, then times one ordinary request.
// The lambdas share the two socket lists: `reopen` replaces what was closed, `trickle` keeps the
// slow ones sending, and `settled` tells when no connection attempt is pending.
TEST_F(ApiConnections, IdleAndSlowConnectionsDoNotLockOutAClientThatBehaves) {
    // 200 connections that say nothing and 200 that trickle an unfinished request byte by byte,
    // reopened before each request once they were closed: each request of a well-behaved
    // client, on a new connection, is answered within 1 s all the same.
    constexpr int kIdle = 200;
    constexpr int kSlow = 200;
    // Stops inside a header value, with no line end, so the head never finishes; each trickled
    // byte only makes X-Pad longer.
    const QByteArray slowStart = "GET /api/v1/status HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Pad: ";
    // Both lists start with null pointers, which `closed` counts as closed, so the first `reopen`
    // makes all 400 connections.
    std::vector<std::unique_ptr<QTcpSocket>> idle(kIdle);
    std::vector<std::unique_ptr<QTcpSocket>> slow(kSlow);
    const auto closed = [](const std::unique_ptr<QTcpSocket>& socket) {
        return !socket || socket->state() == QAbstractSocket::UnconnectedState;
    };
    const auto reopen = [&] {
        for (auto& socket : idle) {
            if (closed(socket))
                socket = connectTo(api.port());
        }
        for (auto& socket : slow) {
            if (closed(socket)) {
                socket = connectTo(api.port());
                socket->write(slowStart);
            }
        }
    };
    // Must run after `reopen`, as it dereferences every slow socket. Those still connecting or
    // already closed are skipped, since a write there would not trickle anything.
    const auto trickle = [&] {
        for (auto& socket : slow) {
            if (socket->state() == QAbstractSocket::ConnectedState)
                socket->write("a");
        }
    };
    // A socket that was closed again counts as settled too: the listener does not keep all 400, so
    // waiting for every one to be connected could never end.
    const auto settled = [&] {
        const auto done = [](const std::unique_ptr<QTcpSocket>& socket) {
            return socket->state() == QAbstractSocket::ConnectedState ||
                   socket->state() == QAbstractSocket::UnconnectedState;
        };
        return std::all_of(idle.begin(), idle.end(), done) &&
               std::all_of(slow.begin(), slow.end(), done);
    };

    for (int i = 0; i < 10; ++i) {
        reopen();
        // Trickling inside the wait keeps the slow connections active on each pass. The request is
        // timed only when the listener holds at least its limit, otherwise the round would prove
        // nothing about a full listener.
        ASSERT_TRUE(waitFor([&] {
            trickle();
            return settled() && api.openConnections() >= LocalApi::kMaxRequestConnections;
        }));
        // Started before the connection is made, so the second covers connecting, sending and the
        // whole answer.
        QElapsedTimer clock;
        clock.start();
        auto client = connectTo(api.port());
        client->write(statusRequest());
        QByteArray answer;
        ASSERT_TRUE(readAnswer(*client, answer, 1000)) << "request " << i << " not answered";
        EXPECT_LT(clock.elapsed(), 1000);
        EXPECT_TRUE(answer.startsWith("HTTP/1.1 200 ")) << answer.left(40).constData();
        trickle();
    }
    // One connection above the limit is tolerated here, far below the 400 sockets the test holds.
    EXPECT_LE(api.openConnections(), LocalApi::kMaxRequestConnections + 1);
}

// The crowd comes after the stream client, so the stream is the oldest connection when room is
// needed. It must survive and still deliver.
TEST_F(ApiConnections, AStreamClientIsNotClosedToMakeRoom) {
    StreamClient stream(url("/api/v1/stream", "ws"));
    ASSERT_TRUE(waitFor([&] { return api.streamClients() == 1; }));
    std::vector<std::unique_ptr<QTcpSocket>> idle;
    // Twice the limit, so the listener cannot keep them all as request connections and has to make
    // room.
    for (int i = 0; i < 2 * LocalApi::kMaxRequestConnections; ++i)
        idle.push_back(connectTo(api.port()));
    // Waits until each attempt has ended one way or the other; whether a given idle socket was
    // kept or closed does not matter here.
    ASSERT_TRUE(waitFor([&] {
        return std::all_of(idle.begin(), idle.end(), [](const auto& s) {
            return s->state() != QAbstractSocket::ConnectingState &&
                   s->state() != QAbstractSocket::HostLookupState;
        });
    }));
    // A reading that arrives proves the stream still works; the socket's state alone could lag
    // behind a close by the server.
    reading(QStringLiteral("12.50"));
    ASSERT_TRUE(waitFor([&] { return stream.readings() == 1; }));
    EXPECT_EQ(stream.socket->state(), QAbstractSocket::ConnectedState);
}

// What a connection does, and whether the listener has closed it after `waitMs` on the
// program's clock.
struct TimeoutCase {
    // Becomes part of the test's name, so it must be unique in the table and hold only letters,
    // digits or underscores.
    const char* name;
    QByteArray sent; // what the client sends after connecting
    // The clock moves in whole steps of kSweepMs, so the time that really passes is this value
    // rounded up to a multiple of it.
    qint64 waitMs;   // how far the program's clock moves
    bool closed;
};

class ApiTimeouts : public ApiFixture, public ::testing::WithParamInterface<TimeoutCase> {};

// The timeouts run on the program's clock and the bytes on real sockets. So the test first lets
// the socket traffic finish, then moves the clock, then lets the outcome travel back to the
// client.
TEST_P(ApiTimeouts, CloseWhatTakesTooLongAndKeepTheRest) {
    const TimeoutCase& c = GetParam();
    auto client = connectTo(api.port());
    ASSERT_TRUE(waitFor([&] { return client->state() == QAbstractSocket::ConnectedState; }));
    // The client may be connected before the listener has taken the connection in. Moving the
    // clock earlier could leave the connection with less time counted than the case means.
    ASSERT_TRUE(waitFor([&] { return api.openConnections() == 1; }));
    if (!c.sent.isEmpty()) {
        client->write(c.sent);
        QByteArray answer;
        // A complete request ends with the blank line, and its answer is read so that the
        // connection is idle when the clock moves. Half a request gets no answer yet, so it is
        // enough that its bytes have left.
        if (c.sent.endsWith("\r\n\r\n"))
            ASSERT_TRUE(readAnswer(*client, answer));
        else
            ASSERT_TRUE(waitFor([&] { return client->bytesToWrite() == 0; }));
        // The listener sees the bytes before the clock moves.
        for (int spin = 0; spin < 20; ++spin)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    // Overshoots `waitMs` by less than one step. The cases that must stay open end 2000 ms before
    // the limit, so a step of up to 2000 ms still keeps them inside it.
    for (qint64 moved = 0; moved < c.waitMs; moved += ConnectionPolicy::kSweepMs)
        program.clock.advance(ConnectionPolicy::kSweepMs);
    if (c.closed) {
        EXPECT_TRUE(waitFor([&] { return client->state() == QAbstractSocket::UnconnectedState; }));
    } else {
        // Nothing signals that a connection stays open, so events are processed for a while first:
        // a close already on its way would then show in the state.
        for (int spin = 0; spin < 20; ++spin)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        EXPECT_EQ(client->state(), QAbstractSocket::ConnectedState);
    }
}

// Taken from the listener's own limits, so the cases below move along when a limit changes.
constexpr qint64 kRequestMs = LocalApi::kRequestTimeoutMs;
constexpr qint64 kIdleMs = LocalApi::kIdleTimeoutMs;

// Pairs on both sides of a limit: 2 s before it the connection is open, 1 s past it closed. A
// silent connection and half a request fall under the request time, while a connection whose
// request was answered falls under the idle time.
INSTANTIATE_TEST_SUITE_P(
    Table, ApiTimeouts,
    ::testing::Values(
        TimeoutCase{"SilentWithinTheRequestTime", {}, kRequestMs - 2000, false},
        TimeoutCase{"SilentPastTheRequestTime", {}, kRequestMs + 1000, true},
        TimeoutCase{"HalfARequestWithinItsTime", "GET /api/v1/status HTTP/1.1\r\nHo",
                    kRequestMs - 2000, false},
        TimeoutCase{"HalfARequestPastItsTime", "GET /api/v1/status HTTP/1.1\r\nHo",
                    kRequestMs + 1000, true},
        TimeoutCase{"KeptAliveWithinTheIdleTime", statusRequest(), kIdleMs - 2000, false},
        TimeoutCase{"KeptAlivePastTheIdleTime", statusRequest(), kIdleMs + 1000, true}),
    [](const auto& info) { return std::string(info.param.name); });

// The first connection sends the same request without the header and serves as the comparison:
// both are answered, but only the second may be closed.
TEST_F(ApiConnections, ConnectionCloseIsHonoured) {
    auto kept = connectTo(api.port());
    kept->write(statusRequest());
    QByteArray keptAnswer;
    ASSERT_TRUE(readAnswer(*kept, keptAnswer));

    auto closing = connectTo(api.port());
    closing->write(statusRequest("Connection: close\r\n"));
    QByteArray answer;
    ASSERT_TRUE(readAnswer(*closing, answer));
    EXPECT_TRUE(answer.startsWith("HTTP/1.1 200 ")) << answer.left(40).constData();
    EXPECT_TRUE(answer.toLower().contains("connection: close"));
    // The client never closes this socket itself, so reaching this state means the server ended
    // the connection after its answer.
    ASSERT_TRUE(waitFor([&] { return closing->state() == QAbstractSocket::UnconnectedState; }));
    EXPECT_EQ(kept->state(), QAbstractSocket::ConnectedState);
}

// ---- Origins ----------------------------------------------------------------------------------

struct OriginCase {
    const char* name;
    const char* origin;
    bool accepted;
};

class ApiOrigins : public ApiFixture, public ::testing::WithParamInterface<OriginCase> {};

// The origin given to QWebSocket goes out in the handshake's Origin header, as a browser would
// send a page's origin.
TEST_P(ApiOrigins, OnlyThisComputersOwnPagesMayReadTheStream) {
    const OriginCase& c = GetParam();
    QWebSocket socket(QString::fromLatin1(c.origin));
    bool closed = false;
    // Connected before `open`, so that a refusal cannot slip by unnoticed.
    QObject::connect(&socket, &QWebSocket::disconnected, [&] { closed = true; });
    socket.open(url("/api/v1/stream", "ws"));
    if (c.accepted) {
        ASSERT_TRUE(waitFor([&] { return api.streamClients() == 1; }));
    } else {
        ASSERT_TRUE(waitFor([&] { return closed; }));
        // The refusal comes as a WebSocket close with code 1008, which the client can read, and
        // the refused socket must not count as a stream client.
        EXPECT_EQ(socket.closeCode(), QWebSocketProtocol::CloseCodePolicyViolated);
        EXPECT_EQ(api.streamClients(), 0);
    }
}

// The same origins on a plain request: here the refusal is a 403 answer instead of a close code.
TEST_P(ApiOrigins, OnlyThisComputersOwnPagesMaySendRequests) {
    const OriginCase& c = GetParam();
    auto client = connectTo(api.port());
    client->write(statusRequest("Origin: " + QByteArray(c.origin) + "\r\n"));
    QByteArray answer;
    ASSERT_TRUE(readAnswer(*client, answer));
    EXPECT_TRUE(answer.startsWith(c.accepted ? "HTTP/1.1 200 " : "HTTP/1.1 403 "))
        << answer.left(40).constData();
}

// Each row runs through both tests above. Loopback addresses and localhost pass with any port
// shown or none; a private network address does not. "localhost.example.org" catches a check that
// compares only the start of the name, and "null" is what browsers send for a page without an
// origin of its own, such as a sandboxed frame.
INSTANTIATE_TEST_SUITE_P(
    Table, ApiOrigins,
    ::testing::Values(OriginCase{"Loopback", "http://127.0.0.1:8080", true},
                      OriginCase{"OtherLoopback", "http://127.1.2.3", true},
                      OriginCase{"Localhost", "http://localhost:3000", true},
                      OriginCase{"LoopbackV6", "http://[::1]:8000", true},
                      OriginCase{"RawIp", "http://203.0.113.5", false},
                      OriginCase{"PrivateIp", "http://192.168.1.20:8080", false},
                      OriginCase{"RawIpV6", "http://[2001:db8::1]", false},
                      OriginCase{"OtherSite", "https://example.org", false},
                      OriginCase{"LocalhostLookalike", "http://localhost.example.org", false},
                      OriginCase{"NullOrigin", "null", false}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- What a stream client sends -----------------------------------------------------------

// A frame as a client sends it: masked unless `masked` is false.
QByteArray clientFrame(quint8 firstByte, const QByteArray& payload, bool masked = true) {
    QByteArray frame;
    frame.append(char(firstByte));
    const quint8 maskBit = masked ? 0x80 : 0x00;
    // Lengths below 126 fit in the second byte beside the mask bit: a masked "hi" gives 0x82.
    // Longer ones put 126 there and the length in two bytes, high byte first: 2000 is 0x07D0, sent
    // as 07 D0. The 64-bit form is not written, so a payload must stay below 65536 bytes.
    if (payload.size() < 126) {
        frame.append(char(maskBit | payload.size()));
    } else {
        frame.append(char(maskBit | 126));
        frame.append(char(payload.size() >> 8));
        frame.append(char(payload.size() & 0xFF));
    }
    const QByteArray mask = QByteArray::fromHex("37fa213d");
    if (masked)
        frame.append(mask);
    // Payload byte i is XORed with mask byte i % 4. The mask travels in the frame, so the server
    // gets the payload back by the same XOR.
    for (qsizetype i = 0; i < payload.size(); ++i)
        frame.append(masked ? char(payload[i] ^ mask[i % 4]) : payload[i]);
    return frame;
}

struct FrameCase {
    const char* name;
    QByteArray frame;
    bool staysOpen;
    QByteArray answerStart; // the server's first frame's first two bytes ("" when none)
    int closeCode = 0;      // the code of the server's close frame
};

class ApiClientFrames : public ApiFixture, public ::testing::WithParamInterface<FrameCase> {};

// Speaks the protocol by hand over a plain socket, because QWebSocket would not send the malformed
// frames in the table. `received` collects the server's raw bytes, from which the checks at the
// end read the first frame.
TEST_P(ApiClientFrames, AreFollowedAndRefusedWhenTheyBreakTheRules) {
    const FrameCase& c = GetParam();
    auto client = connectTo(api.port());
    client->write("GET /api/v1/stream HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\n"
                  "Connection: Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
                  "Sec-WebSocket-Version: 13\r\n\r\n");
    QByteArray received;
    ASSERT_TRUE(waitFor([&] {
        received += client->readAll();
        return received.contains("\r\n\r\n");
    }));
    ASSERT_TRUE(received.startsWith("HTTP/1.1 101")) << received.left(40).constData();
    // Cuts off the handshake's head so that index 0 is the first byte of the server's first frame.
    // Frame bytes that arrived together with the head are kept.
    received.remove(0, received.indexOf("\r\n\r\n") + 4);
    ASSERT_TRUE(waitFor([&] { return api.streamClients() == 1; }));

    client->write(c.frame);
    if (c.staysOpen) {
        // The answer must be in before the reading is sent, else the reading's frame could come
        // first and the comparison at the end would look at the wrong bytes.
        if (!c.answerStart.isEmpty()) {
            ASSERT_TRUE(waitFor([&] {
                received += client->readAll();
                return received.size() >= c.answerStart.size();
            }));
        }
        // Still a stream client: the next reading reaches it.
        reading(QStringLiteral("12.50"));
        // Frames from a server are not masked, so the figure can be found in the raw bytes. "12.5"
        // matches whether or not the trailing zero is sent.
        ASSERT_TRUE(waitFor([&] {
            received += client->readAll();
            return received.contains("12.5");
        }));
        EXPECT_EQ(api.streamClients(), 1);
    } else {
        ASSERT_TRUE(waitFor([&] {
            received += client->readAll();
            return client->state() == QAbstractSocket::UnconnectedState;
        }));
        // Picks up bytes that came in with the disconnection, after the last read in the wait; the
        // close frame may be among them.
        received += client->readAll();
        EXPECT_EQ(api.streamClients(), 0);
    }
    if (!c.answerStart.isEmpty()) {
        // Compared as hex so that a failure prints readable bytes.
        EXPECT_EQ(received.left(c.answerStart.size()).toHex(), c.answerStart.toHex());
    }
    if (c.closeCode != 0) {
        // A close frame is 0x88, a length byte, then the code with its high byte first: 03 EA is 3
        // × 256 + 234 = 1002. The size check must stop the test first, as the indexes would
        // otherwise run past the end.
        ASSERT_GE(received.size(), 4);
        EXPECT_EQ((quint8(received[2]) << 8) | quint8(received[3]), c.closeCode);
    }
}

// The first byte is the final-fragment bit 0x80 plus the opcode: 1 text, 2 binary, 8 close, 9
// ping, 10 pong. 0xC1 also sets a reserved bit, and 3 is a reserved opcode. Code 1002 is a
// protocol error, 1009 a message too big, and 03e8 is 1000, a normal close sent back. The pong's
// literal is split because "\x04beat" would read b, e and a as further hex digits.
INSTANTIATE_TEST_SUITE_P(
    Table, ApiClientFrames,
    ::testing::Values(
        FrameCase{"UnmaskedText", clientFrame(0x81, "hi", false), false, "\x88", 1002},
        FrameCase{"UnmaskedPing", clientFrame(0x89, "p", false), false, "\x88", 1002},
        FrameCase{"ReservedBit", clientFrame(0xC1, "hi"), false, "\x88", 1002},
        FrameCase{"ReservedOpcode", clientFrame(0x83, "hi"), false, "\x88", 1002},
        FrameCase{"TooLarge", clientFrame(0x82, QByteArray(2000, 'x')), false, "\x88", 1009},
        FrameCase{"Close", clientFrame(0x88, QByteArray::fromHex("03e8")), false, "\x88", 1000},
        FrameCase{"PingIsAnswered", clientFrame(0x89, "beat"), true,
                  "\x8a\x04"
                  "beat"},
        FrameCase{"TextIsDropped", clientFrame(0x81, "hello"), true, ""},
        FrameCase{"PongIsDropped", clientFrame(0x8A, "x"), true, ""}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
