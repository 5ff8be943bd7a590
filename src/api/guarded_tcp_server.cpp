/*
 * Caps both the number of open connections and the bytes one socket may pile up before the HTTP
 * server takes them. A new descriptor becomes a socket, is counted against the limit and is then
 * handed on as a pending connection, with guard() run on each readyRead. The count is taken afresh
 * from the sockets' own state whenever it is asked for, so nothing has to report a closed
 * connection.
 */
#include "guarded_tcp_server.h"
#include "api_json.h"

#include <QLoggingCategory>
#include <QTcpSocket>

Q_LOGGING_CATEGORY(lcGuard, "korva.api.connections")

namespace {
const char* const kRefusedProperty = "korvaRefused";

QByteArray tooLargeResponse() {
    const QByteArray body = api_json::compact(api_json::error(
        QStringLiteral("the request is over %1 bytes").arg(GuardedTcpServer::kMaxPendingBytes)));
    return QByteArrayLiteral("HTTP/1.1 413 Payload Too Large\r\n"
                             "Content-Type: application/json\r\n"
                             "Connection: close\r\n"
                             "Content-Length: ") +
           QByteArray::number(body.size()) + QByteArrayLiteral("\r\n\r\n") + body;
}
} // namespace

GuardedTcpServer::GuardedTcpServer(int maxConnections, QObject* parent)
    : QTcpServer(parent), m_maxConnections(maxConnections) {}

void GuardedTcpServer::incomingConnection(qintptr descriptor) {
    auto* socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
    }
    // The new socket is not in m_sockets yet: with a limit of 80, the 80th connection counts 79
    // and is kept, the 81st counts 80 and is aborted.
    if (openConnections() >= m_maxConnections) {
        qCWarning(lcGuard) << "closed a connection: already" << m_maxConnections << "open";
        socket->abort();
        socket->deleteLater();
        return;
    }
    m_sockets.emplace_back(socket);
    // Connected before the HTTP server's own handler, so it looks first at every new piece.
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { guard(socket); });
    addPendingConnection(socket);
}

int GuardedTcpServer::openConnections() {
    std::erase_if(m_sockets, [](const QPointer<QTcpSocket>& socket) {
        return !socket || socket->state() == QAbstractSocket::UnconnectedState;
    });
    return int(m_sockets.size());
}

void GuardedTcpServer::guard(QTcpSocket* socket) {
    // The HTTP server leaves an incomplete request in the socket until it is whole, so what is
    // available is the request so far.
    if (socket->property(kRefusedProperty).toBool()) {
        socket->readAll();
        return;
    }
    // Exactly 16384 waiting bytes still pass; 16385 are refused.
    if (socket->bytesAvailable() <= kMaxPendingBytes)
        return;
    qCWarning(lcGuard) << "closed a connection whose request is over" << kMaxPendingBytes
                       << "bytes";
    // Set before the answer is written: disconnectFromHost() waits for unsent bytes, so more data
    // can arrive meanwhile, and the mark keeps a second 413 from being sent.
    socket->setProperty(kRefusedProperty, true);
    socket->readAll();
    socket->write(tooLargeResponse());
    socket->disconnectFromHost();
}
