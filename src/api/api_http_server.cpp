#include "api_http_server.h"
#include "api_json.h"
#include "guarded_tcp_server.h"

#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QMetaEnum>

namespace {
QByteArray methodName(QHttpServerRequest::Method method) {
    // "Get" -> "GET"; an unknown method stays unknown and meets a 405.
    const char* key = QMetaEnum::fromType<QHttpServerRequest::Method>().valueToKey(int(method));
    return key ? QByteArray(key).toUpper() : QByteArrayLiteral("UNKNOWN");
}

// The Host header without its port ("127.0.0.1", "[::1]", "localhost").
QString hostName(const QHttpServerRequest& request) {
    const QString host = QString::fromLatin1(request.value(QByteArrayLiteral("Host")));
    const qsizetype colon = host.lastIndexOf(u':');
    if (colon < 0 || host.indexOf(u']', colon) >= 0)
        return host;
    return host.left(colon);
}

// "Connection: close" (or "keep-alive, close": the header is a list of tokens).
bool wantsClose(const QHttpServerRequest& request) {
    const QList<QByteArray> tokens = request.value(QByteArrayLiteral("Connection")).split(',');
    return std::any_of(tokens.begin(), tokens.end(), [](const QByteArray& token) {
        return token.trimmed().compare("close", Qt::CaseInsensitive) == 0;
    });
}

bool isWebSocketUpgrade(const QHttpServerRequest& request) {
    return request.value(QByteArrayLiteral("Upgrade")).compare("websocket", Qt::CaseInsensitive) ==
           0;
}
} // namespace

ApiHttpServer::ApiHttpServer(Handler handler, QObject* parent)
    : QAbstractHttpServer(parent), m_handler(std::move(handler)) {}

bool ApiHttpServer::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) {
    // Qt HTTP Server 6.4 upgrades a WebSocket request after a handler took it, whatever that
    // handler wrote: nothing is written here, and the clients are sorted by path once upgraded.
    if (isWebSocketUpgrade(request)) {
        if (m_guard)
            m_guard->setStreaming(socket);
        return true;
    }
    const ApiRequest apiRequest{methodName(request.method()),
                                hostName(request),
                                request.url().path(),
                                request.value(QByteArrayLiteral("Authorization")),
                                request.body(),
                                request.value(QByteArrayLiteral("Origin")),
                                request.url().query()};
    const ApiReply reply = m_handler(apiRequest);
    const auto status = QHttpServerResponder::StatusCode(reply.status);
    const QByteArray body = api_json::compact(reply.body);
    const bool close = wantsClose(request);
    {
        QHttpServerResponder responder = makeResponder(request, socket);
        responder.writeStatusLine(status);
        responder.writeHeader(QByteArrayLiteral("Content-Type"),
                              QByteArrayLiteral("application/json"));
        if (!reply.allow.isEmpty())
            responder.writeHeader(QByteArrayLiteral("Allow"), reply.allow);
        if (close)
            responder.writeHeader(QByteArrayLiteral("Connection"), QByteArrayLiteral("close"));
        responder.writeHeader(QByteArrayLiteral("Content-Length"), QByteArray::number(body.size()));
        responder.writeBody(body);
    }
    if (m_guard)
        m_guard->requestDone(socket, socket->bytesAvailable() > 0);
    // The answer is in the socket's buffer; it goes out before the connection closes.
    if (close)
        socket->disconnectFromHost();
    return true;
}

void ApiHttpServer::missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) {
    // Every request is handled above; kept for the base class.
    makeResponder(request, socket)
        .write(api_json::compact(api_json::error(QStringLiteral("not found"))),
               QByteArrayLiteral("application/json"), QHttpServerResponder::StatusCode::NotFound);
}
