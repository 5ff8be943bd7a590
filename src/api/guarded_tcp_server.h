#pragma once
#include <QTcpServer>

// The listening socket of the API. It bounds what one client can make the program hold: at most
// `maxConnections` open connections (more are closed at once), and at most kMaxPendingBytes of
// a request not yet handled (a larger one is answered 413 and closed; what else it sends is
// read and dropped).
class GuardedTcpServer : public QTcpServer {
    Q_OBJECT
public:
    explicit GuardedTcpServer(int maxConnections, QObject* parent = nullptr);

    static constexpr qint64 kMaxPendingBytes = 16 * 1024;

    [[nodiscard]] int openConnections() const { return m_open; }

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    void guard(QTcpSocket* socket);

    int m_maxConnections;
    int m_open = 0;
};
