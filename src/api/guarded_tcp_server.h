#pragma once
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <vector>

// The listening socket of the API. It bounds what one client can make the program hold: at most
// `maxConnections` open connections (more are closed at once), and at most kMaxPendingBytes of
// a request not yet handled (a larger one is answered 413 and closed; what else it sends is
// read and dropped).
class GuardedTcpServer : public QTcpServer {
    Q_OBJECT
public:
    explicit GuardedTcpServer(int maxConnections, QObject* parent = nullptr);

    static constexpr qint64 kMaxPendingBytes = 16 * 1024;

    [[nodiscard]] int openConnections();

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    void guard(QTcpSocket* socket);

    int m_maxConnections;
    // Watched by pointer, not by signal: the HTTP server cuts every signal of a socket it hands
    // on to the WebSocket server.
    std::vector<QPointer<QTcpSocket>> m_sockets;
};
