/*
 * Runs the HTTP server, its guarded listening socket and the WebSocket stream as one unit that can
 * be started and stopped repeatedly. The routes last as long as the object, while start builds a
 * new StreamHub, ApiHttpServer and listener and stop takes them down. HTTP requests go to
 * ApiRoutes::handle; WebSocket clients come through acceptStreamClients, which checks them and
 * hands them to the hub. Readings from the data feed reach the routes whether or not the API is
 * running.
 */
#include "local_api.h"
#include "api_http_server.h"
#include "api_json.h"
#include "api_routes.h"
#include "data_process.h"
#include "guarded_tcp_server.h"
#include "stream_hub.h"

#include <QLoggingCategory>
#include <QWebSocket>

Q_LOGGING_CATEGORY(lcApi, "korva.api")

namespace {
const QString kStreamPath = QStringLiteral("/api/v1/stream");
} // namespace

LocalApi::LocalApi(Data& data, ReadingFigures& figures, BleManager& link, Controls& controls,
                   SessionLog& log, Timers& timers, QObject* parent)
    : QObject(parent), m_timers(timers),
      m_routes(std::make_unique<ApiRoutes>(data, figures, link, controls, log)) {
    m_readings = data.readings().subscribe(
        [this](const Reading& event) { m_routes->setLastReading(event); });
    // The stream carries what the session log records: every reading, or one row per logging
    // interval.
    m_rows = data.rows().subscribe([this](const Reading& row) { publish(api_json::reading(row)); });
}

LocalApi::~LocalApi() {
    stop();
}

bool LocalApi::start(const LocalApiOptions& options) {
    stop();
    m_routes->setTokenHash(options.tokenHash);
    m_stream = std::make_unique<StreamHub>(options.maxStreamClients);
    // The lambda holds a bare pointer: m_routes is declared before m_server and so outlives it.
    m_server = std::make_unique<ApiHttpServer>(
        [routes = m_routes.get()](const ApiRequest& request) { return routes->handle(request); });
    // m_server owns the listener, so resetting the server deletes it and the QPointer m_listener
    // becomes null.
    auto* listener = new GuardedTcpServer(connectionPolicy(), m_timers, m_server.get());
    if (!listener->listen(options.address, options.port)) {
        qCWarning(lcApi).noquote() << QStringLiteral("the API cannot listen on %1 port %2: %3")
                                          .arg(options.address.toString())
                                          .arg(options.port)
                                          .arg(listener->errorString());
        // Comes after the console line, because stop deletes the listener whose errorString is
        // read there.
        stop();
        return false;
    }
    m_listener = listener;
    m_server->bind(listener);
    m_server->setGuard(listener);
    connect(m_server.get(), &ApiHttpServer::newWebSocketConnection, this,
            &LocalApi::acceptStreamClients);
    if (!options.address.isLoopback())
        qCWarning(lcApi).noquote()
            << QStringLiteral("the API listens on %1, not only on this computer: anyone who "
                              "reaches that address can read the meter")
                   .arg(options.address.toString());
    // port() asks the listener, so with options.port 0 the line shows the port actually given;
    // m_listener must be set by then.
    qCInfo(lcApi).noquote() << QStringLiteral("the API listens on http://%1:%2/api/v1/")
                                   .arg(options.address.toString())
                                   .arg(port());
    return true;
}

ConnectionPolicy LocalApi::connectionPolicy() {
    ConnectionPolicy policy;
    policy.maxConnections = kMaxRequestConnections;
    policy.requestTimeoutMs = kRequestTimeoutMs;
    policy.idleTimeoutMs = kIdleTimeoutMs;
    policy.timeFirstRequest = true;
    policy.maxPendingBytes = kMaxPendingBytes;
    // The guard writes this reply to the socket as it stands, so it has to be a whole HTTP
    // response, with Content-Length taken from the finished body. The limit of 16 * 1024 makes the
    // message say 16384 bytes.
    const QByteArray body = api_json::compact(
        api_json::error(QStringLiteral("the request is over %1 bytes").arg(kMaxPendingBytes)));
    policy.oversizeReply = QByteArrayLiteral("HTTP/1.1 413 Payload Too Large\r\n"
                                             "Content-Type: application/json\r\n"
                                             "Connection: close\r\n"
                                             "Content-Length: ") +
                           QByteArray::number(body.size()) + QByteArrayLiteral("\r\n\r\n") + body;
    return policy;
}

// May be called twice or before start. Stream clients are closed while the hub exists, and the
// server goes before the hub because acceptStreamClients adds to it.
void LocalApi::stop() {
    if (m_stream)
        m_stream->closeAll();
    m_server.reset();
    m_stream.reset();
}

void LocalApi::setTokenHash(const QByteArray& tokenHash) {
    m_routes->setTokenHash(tokenHash);
}

bool LocalApi::isListening() const {
    return m_listener && m_listener->isListening();
}

quint16 LocalApi::port() const {
    return isListening() ? m_listener->serverPort() : 0;
}

int LocalApi::streamClients() const {
    return m_stream ? m_stream->clientCount() : 0;
}

std::size_t LocalApi::streamWaitingMessages() const {
    return m_stream ? m_stream->longestQueue() : 0;
}

quint64 LocalApi::streamDroppedMessages() const {
    return m_stream ? m_stream->droppedMessages() : 0;
}

int LocalApi::openConnections() const {
    return m_listener ? m_listener->openConnections() : 0;
}

void LocalApi::acceptStreamClients() {
    while (m_server && m_server->hasPendingWebSocketConnections()) {
        std::unique_ptr<QWebSocket> socket = m_server->nextPendingWebSocketConnection();
        if (!socket)
            break;
        // An Origin is checked only when sent: browsers send one for a page's WebSocket, while
        // other programs often send none and pass this part.
        if (!isAddressOrLocalhost(socket->requestUrl().host()) ||
            (!socket->origin().isEmpty() && !isOwnOrigin(socket->origin().toLatin1()))) {
            qCWarning(lcApi).noquote() << "turned away a stream client from" << socket->origin();
            closeAndDelete(socket.release(), QWebSocketProtocol::CloseCodePolicyViolated,
                           QStringLiteral("only from this computer's own pages or programs"));
            continue;
        }
        // path() leaves out the query, so /api/v1/stream?x=1 is accepted too.
        if (socket->requestUrl().path() != kStreamPath) {
            closeAndDelete(socket.release(), QWebSocketProtocol::CloseCodePolicyViolated,
                           QStringLiteral("the stream is at %1").arg(kStreamPath));
            continue;
        }
        // Looked up before the move below, while socket can still be asked for its peer.
        QTcpSocket* connection =
            m_listener ? m_listener->streamConnection(socket->peerAddress(), socket->peerPort())
                       : nullptr;
        m_stream->add(std::move(socket), connection);
    }
}
