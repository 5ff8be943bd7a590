#pragma once
#include "api_routes.h"

#include <QAbstractHttpServer>
#include <functional>

// Qt HTTP Server with every request handed to one function: the routes answer unknown paths
// and wrong methods themselves (404, 405 with Allow). WebSocket upgrades on the same port come
// out as newWebSocketConnection (Qt HTTP Server's own).
class ApiHttpServer : public QAbstractHttpServer {
    Q_OBJECT
public:
    using Handler = std::function<ApiReply(const ApiRequest&)>;
    explicit ApiHttpServer(Handler handler, QObject* parent = nullptr);

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
    Handler m_handler;
};
