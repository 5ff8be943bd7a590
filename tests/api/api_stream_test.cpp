// The stream of readings on /api/v1/stream: every client gets every reading in order, and a
// client that stops reading neither delays the others nor makes the program hold more and more.
#include "api_fixture.h"
#include "stream_hub.h"

#include <QTcpSocket>

namespace {
using ApiStream = ApiFixture;

// A stream client that does the WebSocket handshake and then stops reading: its socket takes
// in at most a few bytes, so the kernel's buffers fill and the server sees a client that lags.
std::unique_ptr<QTcpSocket> stalledClient(quint16 port) {
    auto socket = std::make_unique<QTcpSocket>();
    socket->setReadBufferSize(1);
    socket->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 4096);
    socket->connectToHost(QHostAddress(QHostAddress::LocalHost), port);
    socket->write("GET /api/v1/stream HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\n"
                  "Connection: Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
                  "Sec-WebSocket-Version: 13\r\n\r\n");
    return socket;
}

TEST_F(ApiStream, FiftyClientsEachGetEveryReadingInOrder) {
    constexpr int kClients = 50;
    constexpr int kReadings = 200;
    std::vector<std::unique_ptr<StreamClient>> clients;
    for (int i = 0; i < kClients; ++i)
        clients.push_back(std::make_unique<StreamClient>(url("/api/v1/stream", "ws")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return api.streamClients() == kClients; }, 10000));
    for (int i = 1; i <= kReadings; ++i)
        reading(QStringLiteral("%1.00").arg(i));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return std::all_of(clients.begin(), clients.end(),
                               [&](const auto& c) { return c->readings() == kReadings; });
        },
        20000));
    for (const auto& client : clients) {
        ASSERT_EQ(client->messages.size(), kReadings);
        for (int i = 0; i < kReadings; ++i) {
            const QJsonObject& message = client->messages.at(i);
            ASSERT_EQ(message.value("sequence").toInteger(), i + 1);
            ASSERT_DOUBLE_EQ(message.value("power_mW").toDouble(), i + 1.0);
        }
    }
}

TEST_F(ApiStream, AClientThatStopsReadingIsBoundedAndToldWhatItMissed) {
    StreamClient reader(url("/api/v1/stream", "ws"));
    auto stalled = stalledClient(api.port());
    ASSERT_TRUE(QTest::qWaitFor([&] { return api.streamClients() == 2; }, 5000));

    // Readings until the stalled client's queue is full and its oldest go; the reader keeps up.
    int sent = 0;
    constexpr int kLimit = 400000;
    while (api.streamDroppedMessages() < 500 && sent < kLimit) {
        for (int i = 0; i < 100; ++i)
            reading(QStringLiteral("%1").arg(++sent));
        QTest::qWait(2);
        ASSERT_LE(api.streamWaitingMessages(), StreamHub::kMaxQueuedMessages);
    }
    ASSERT_GE(api.streamDroppedMessages(), 500u) << sent << " readings did not stall the client";
    ASSERT_TRUE(QTest::qWaitFor([&] { return reader.readings() == sent; }, 20000))
        << reader.readings() << " of " << sent;
    EXPECT_EQ(reader.messages.back().value("sequence").toInteger(), sent);

    // Reading again, the stalled client is told how many it missed, then gets the newest.
    QByteArray received;
    stalled->setReadBufferSize(0);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            received += stalled->readAll();
            return received.contains("\"power_raw_mW\":" + QByteArray::number(sent) + ',');
        },
        20000));
    EXPECT_TRUE(received.contains("{\"count\":" + QByteArray::number(api.streamDroppedMessages()) +
                                  ",\"type\":\"dropped\"}"));
}

TEST_F(ApiStream, OnlyTheStreamPathUpgrades) {
    StreamClient wrong(url("/api/v1/status", "ws"));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return wrong.socket->state() == QAbstractSocket::UnconnectedState; }, 5000));
    EXPECT_EQ(api.streamClients(), 0);
}

TEST_F(ApiStream, AWebPageOfAnotherSiteIsTurnedAway) {
    QWebSocket page(QStringLiteral("http://elsewhere.example"));
    page.open(url("/api/v1/stream", "ws"));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return page.closeCode() == QWebSocketProtocol::CloseCodePolicyViolated; }, 5000));
    EXPECT_EQ(api.streamClients(), 0);
    QWebSocket local(QStringLiteral("http://localhost:8000"));
    local.open(url("/api/v1/stream", "ws"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return api.streamClients() == 1; }, 5000));
}

TEST_F(ApiStream, ClientsBeyondTheLimitAreTurnedAway) {
    LocalApiOptions options;
    options.maxStreamClients = 3;
    ASSERT_TRUE(api.start(options));
    std::vector<std::unique_ptr<StreamClient>> clients;
    for (int i = 0; i < 4; ++i)
        clients.push_back(std::make_unique<StreamClient>(url("/api/v1/stream", "ws")));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return std::count_if(clients.begin(), clients.end(), [](const auto& c) {
                       return c->socket->closeCode() ==
                                  QWebSocketProtocol::CloseCodePolicyViolated &&
                              c->socket->closeReason() == QStringLiteral("too many clients");
                   }) == 1;
        },
        5000));
    EXPECT_EQ(api.streamClients(), 3);
}
} // namespace
