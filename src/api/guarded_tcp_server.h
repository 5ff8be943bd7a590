#pragma once
#include "connection_policy.h"

#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <vector>

class Timers;

// The listening socket of the API and of SCPI: keeps the connection policy (connection_policy.h)
// over every connection it accepts. The server on top tells it when a request was handled
// (requestDone) and when a connection became a stream (setStreaming).
class GuardedTcpServer : public QTcpServer {
    Q_OBJECT
public:
    GuardedTcpServer(ConnectionPolicy policy, Timers& timers, QObject* parent = nullptr);

    // A whole request of `socket` was handled: it counts as active now. `nextBegun`: the next
    // request has begun already (its time runs from now).
    void requestDone(QTcpSocket* socket, bool nextBegun);
    // `socket` carries a stream from now on: no timeouts, not closed to make room.
    void setStreaming(QTcpSocket* socket);

    // The connection that became a stream for the client at `peer`:`port` (a QWebSocket names
    // its peer, not its connection); null when there is none.
    [[nodiscard]] QTcpSocket* streamConnection(const QHostAddress& peer, quint16 port);
    // Open connections, streams included.
    [[nodiscard]] int openConnections();
    // Connections closed so far to make room, for being idle and for a request not finished.
    struct Closed {
        quint64 forRoom = 0;
        quint64 idle = 0;
        quint64 slow = 0;
    };
    [[nodiscard]] const Closed& closed() const { return m_closed; }
    [[nodiscard]] const ConnectionPolicy& policy() const { return m_policy; }

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    struct Connection {
        // Watched by pointer, not by signal: the HTTP server cuts every signal of a socket it
        // hands on to the WebSocket server.
        QPointer<QTcpSocket> socket;
        qint64 lastActiveMs = 0;
        // Orders the connections by their last activity, also where the clock stands still.
        quint64 activeStamp = 0;
        qint64 requestSinceMs = -1; // when the unfinished request began; -1: none
        bool streaming = false;
    };

    Connection* find(QTcpSocket* socket);
    void forgetClosed();
    void makeRoom();
    void guard(QTcpSocket* socket);
    void scheduleSweep();
    void sweep();
    void reportClosed();

    ConnectionPolicy m_policy;
    Timers& m_timers;
    std::vector<Connection> m_connections;
    bool m_sweepPending = false;
    quint64 m_nextStamp = 0;
    Closed m_closed;
    Closed m_reported;
};
