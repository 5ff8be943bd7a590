#pragma once
#include "connection_policy.h"
#include "reading_feed.h"

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <memory>
#include <vector>

class ApiHttpServer;
class ApiRoutes;
class BleManager;
class Controls;
class ReadingFigures;
class Data;
class DerivedChannels;
class GuardedTcpServer;
class MeterSet;
class SessionLog;
class StreamHub;
class Timers;

struct LocalApiOptions {
    // 0: any free port (tests read port()).
    quint16 port = 0;
    // Loopback unless the user asked for another address.
    QHostAddress address = QHostAddress(QHostAddress::LocalHost);
    // SHA-256 hex of the bearer token; empty: commands are refused (403).
    QByteArray tokenHash;
    int maxStreamClients = 64;
};

// The local HTTP and WebSocket API: GET status, reading and statistics, POST commands with a
// bearer token, and the stream of readings on /api/v1/stream (same port). Off until start();
// it may be stopped and started again with other options (the device screen does).
class LocalApi : public QObject {
    Q_OBJECT
public:
    // The first meter's parts; `timers` keeps the connections' timeouts.
    LocalApi(Data& data, ReadingFigures& figures, BleManager& link, Controls& controls,
             SessionLog& log, Timers& timers, QObject* parent = nullptr);
    ~LocalApi() override;

    // From now on the API also speaks for the added meters of `meters` (whose first meter is
    // the one above) and for `derived`'s channels: their routes take ?meter=N, /meters lists
    // them, and the stream carries their readings (named by "meter") and the channels' values
    // (named by "channel"). Both must outlive the API. Called once.
    void follow(MeterSet& meters, DerivedChannels& derived);

    // Listens as `options` say; false, with a console line, when the address or port cannot be
    // used. A running API is stopped first.
    bool start(const LocalApiOptions& options);
    void stop();
    // The hash commands are checked against from now on (empty: commands are refused).
    void setTokenHash(const QByteArray& tokenHash);
    [[nodiscard]] bool isListening() const;
    [[nodiscard]] quint16 port() const;
    [[nodiscard]] int streamClients() const;
    // The stream's backlog: the most messages waiting for one lagging client, and the messages
    // dropped for lagging clients.
    [[nodiscard]] std::size_t streamWaitingMessages() const;
    [[nodiscard]] quint64 streamDroppedMessages() const;
    // Open connections of HTTP and stream clients (the guard's count).
    [[nodiscard]] int openConnections() const;

    // Connections that are not streams (HTTP requests, a stream's handshake): one more closes
    // the least recently active (connection_policy.h).
    static constexpr int kMaxRequestConnections = 80;
    // The head and body of a request must be whole this soon (also a new connection's first);
    // a kept-alive connection without a request closes after the idle time.
    static constexpr int kRequestTimeoutMs = 10'000;
    static constexpr int kIdleTimeoutMs = 60'000;
    // A request not yet handled beyond this is answered 413 and its connection closed.
    static constexpr qint64 kMaxPendingBytes = 16 * 1024;
    // The listener's policy for these options (the API's own limits).
    [[nodiscard]] static ConnectionPolicy connectionPolicy();

private:
    void acceptStreamClients();
    // (Re)subscribes to every added meter's feeds / every channel's values.
    void hearMeters();
    void hearChannels();
    void publish(const QJsonObject& message);

    Timers& m_timers;
    std::unique_ptr<ApiRoutes> m_routes;
    std::unique_ptr<StreamHub> m_stream;
    std::unique_ptr<ApiHttpServer> m_server;
    QPointer<GuardedTcpServer> m_listener;
    MeterSet* m_meters = nullptr;
    DerivedChannels* m_derived = nullptr;
    // Last: they end before the routes and the stream they feed go. The added meters' and the
    // channels' are made again whenever the set or the channels change.
    ReadingFeed::Subscription m_readings;
    ReadingFeed::Subscription m_rows;
    std::vector<ReadingFeed::Subscription> m_addedFeeds;
    std::vector<ReadingFeed::Subscription> m_channelFeeds;
};
