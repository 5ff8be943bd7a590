#pragma once
#include "api_routes.h"

#include <QAbstractHttpServer>
#include <QPointer>
#include <functional>

class GuardedTcpServer;

// Qt HTTP Server with every request handed to one function: the routes answer unknown paths
// and wrong methods themselves (404, 405 with Allow). WebSocket upgrades on the same port come
// out as newWebSocketConnection (Qt HTTP Server's own). A request with `Connection: close` is
// answered and its connection closed (Qt HTTP Server 6.4 would keep it open).
class ApiHttpServer : public QAbstractHttpServer {
    Q_OBJECT
public:
    using Handler = std::function<ApiReply(const ApiRequest&)>;
    explicit ApiHttpServer(Handler handler, QObject* parent = nullptr);
    // The listener whose connection policy learns of every request handled and every stream.
    void setGuard(GuardedTcpServer* guard) { m_guard = guard; }

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
    Handler m_handler;
    QPointer<GuardedTcpServer> m_guard;
};
