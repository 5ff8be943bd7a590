#include "api_http_server.h"
#include "api_json.h"

#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QMetaEnum>

namespace {
QByteArray methodName(QHttpServerRequest::Method method) {
    // "Get" -> "GET"; an unknown method stays unknown and meets a 405.
    const char* key = QMetaEnum::fromType<QHttpServerRequest::Method>().valueToKey(int(method));
    return key ? QByteArray(key).toUpper() : QByteArrayLiteral("UNKNOWN");
}
} // namespace

ApiHttpServer::ApiHttpServer(Handler handler, QObject* parent)
    : QAbstractHttpServer(parent), m_handler(std::move(handler)) {}

bool ApiHttpServer::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) {
    const ApiRequest apiRequest{methodName(request.method()), request.url().path(),
                                request.value(QByteArrayLiteral("Authorization")),
                                request.body()};
    const ApiReply reply = m_handler(apiRequest);
    const auto status = QHttpServerResponder::StatusCode(reply.status);
    const QByteArray body = api_json::compact(reply.body);
    const QByteArray json = QByteArrayLiteral("application/json");
    QHttpServerResponder responder = makeResponder(request, socket);
    if (reply.allow.isEmpty())
        responder.write(body, {{QByteArrayLiteral("Content-Type"), json}}, status);
    else
        responder.write(body,
                        {{QByteArrayLiteral("Content-Type"), json},
                         {QByteArrayLiteral("Allow"), reply.allow}},
                        status);
    return true;
}

void ApiHttpServer::missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) {
    // Every request is handled above; kept for the base class.
    makeResponder(request, socket)
        .write(api_json::compact(api_json::error(QStringLiteral("not found"))),
               QByteArrayLiteral("application/json"), QHttpServerResponder::StatusCode::NotFound);
}
