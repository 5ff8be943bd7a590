/*
 * Accepts TCP connections and closes those that break the connection policy. Each accepted socket
 * gets an entry in m_connections, which guard updates when bytes arrive, and requestDone and
 * setStreaming when the server on top reports progress. Entries leave when makeRoom needs a place,
 * when a sweep finds them slow or idle, when guard meets an oversized request, or when
 * forgetClosed finds the socket gone. makeRoom and sweep count their closures in m_closed, and
 * reportClosed logs what was added since m_reported.
 */
#include "guarded_tcp_server.h"
#include "timers.h"

#include <QLoggingCategory>
#include <algorithm>

Q_LOGGING_CATEGORY(lcGuard, "korva.api.connections")

namespace {
// The kernel's queue of connections not yet accepted: room for a burst of clients.
constexpr int kListenBacklog = 256;
} // namespace

GuardedTcpServer::GuardedTcpServer(ConnectionPolicy policy, Timers& timers, QObject* parent)
    : QTcpServer(parent), m_policy(std::move(policy)), m_timers(timers) {
    setListenBacklogSize(kListenBacklog);
    // The HTTP server takes every connection as it comes; the bound is ours.
    setMaxPendingConnections(std::max(m_policy.maxConnections, 30));
}

void GuardedTcpServer::incomingConnection(qintptr descriptor) {
    auto* socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
    }
    // Runs before the new entry is added, so the newcomer cannot be picked for closing and the
    // limit still holds once it is in.
    makeRoom();
    const qint64 now = m_timers.now();
    // With timeFirstRequest the request clock runs from the opening, so a client that connects and
    // stays silent counts as slow, not idle.
    m_connections.push_back(
        {socket, now, ++m_nextStamp, m_policy.timeFirstRequest ? now : -1, false});
    // Connected before the server's own handler, so it looks first at every new piece.
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { guard(socket); });
    addPendingConnection(socket);
    scheduleSweep();
}

void GuardedTcpServer::makeRoom() {
    forgetClosed();
    const auto isRequestConnection = [](const Connection& c) { return !c.streaming; };
    // With a limit of 80 and 80 request connections open, one is closed and the newcomer becomes
    // the 80th. The limit must be at least 1, so that there is an entry to pick whenever the loop
    // runs.
    while (std::count_if(m_connections.begin(), m_connections.end(), isRequestConnection) >=
           m_policy.maxConnections) {
        auto oldest = m_connections.end();
        for (auto it = m_connections.begin(); it != m_connections.end(); ++it) {
            // If A opens with stamp 1, B with 2, and A then finishes a request and gets 3, B goes
            // first though it opened later.
            if (!it->streaming &&
                (oldest == m_connections.end() || it->activeStamp < oldest->activeStamp))
                oldest = it;
        }
        // The entry goes before abort, which can emit signals at once whose handlers may come back
        // to the list; erasing invalidates oldest, hence the copy.
        QPointer<QTcpSocket> socket = oldest->socket;
        m_connections.erase(oldest);
        ++m_closed.forRoom;
        if (socket)
            socket->abort();
    }
    reportClosed();
}

// The result points into the vector, so it is valid only until an entry is added or erased.
GuardedTcpServer::Connection* GuardedTcpServer::find(QTcpSocket* socket) {
    const auto it = std::find_if(m_connections.begin(), m_connections.end(),
                                 [socket](const Connection& c) { return c.socket == socket; });
    return it == m_connections.end() ? nullptr : &*it;
}

void GuardedTcpServer::requestDone(QTcpSocket* socket, bool nextBegun) {
    if (Connection* connection = find(socket)) {
        connection->lastActiveMs = m_timers.now();
        connection->activeStamp = ++m_nextStamp;
        connection->requestSinceMs = nextBegun ? m_timers.now() : -1;
    }
}

void GuardedTcpServer::setStreaming(QTcpSocket* socket) {
    if (Connection* connection = find(socket))
        connection->streaming = true;
}

QTcpSocket* GuardedTcpServer::streamConnection(const QHostAddress& peer, quint16 port) {
    forgetClosed();
    for (const Connection& c : m_connections) {
        if (c.streaming && c.socket->peerPort() == port && c.socket->peerAddress() == peer)
            return c.socket;
    }
    return nullptr;
}

int GuardedTcpServer::openConnections() {
    forgetClosed();
    return int(m_connections.size());
}

void GuardedTcpServer::forgetClosed() {
    std::erase_if(m_connections, [](const Connection& c) {
        return !c.socket || c.socket->state() == QAbstractSocket::UnconnectedState;
    });
}

void GuardedTcpServer::guard(QTcpSocket* socket) {
    Connection* connection = find(socket);
    if (!connection)
        return; // closed by us; what it still sends is dropped
    // Only the first piece starts the clock; later pieces leave it running, so sending slowly
    // gains no time.
    if (connection->requestSinceMs < 0)
        connection->requestSinceMs = m_timers.now();
    // The HTTP server leaves an incomplete request in the socket until it is whole, so what is
    // available is the request so far.
    if (m_policy.maxPendingBytes <= 0 || socket->bytesAvailable() <= m_policy.maxPendingBytes)
        return;
    qCWarning(lcGuard) << "closed a connection whose request is over" << m_policy.maxPendingBytes
                       << "bytes";
    std::erase_if(m_connections, [socket](const Connection& c) { return c.socket == socket; });
    disconnect(socket, &QTcpSocket::readyRead, this, nullptr);
    connect(socket, &QTcpSocket::readyRead, socket, [socket] { socket->readAll(); });
    // Emptying the socket keeps these bytes from the handlers that run after this one;
    // disconnectFromHost, unlike abort, still sends the written reply before closing.
    socket->readAll();
    socket->write(m_policy.oversizeReply);
    socket->disconnectFromHost();
}

void GuardedTcpServer::scheduleSweep() {
    if (m_sweepPending)
        return;
    m_sweepPending = true;
    m_timers.singleShot(ConnectionPolicy::kSweepMs, [self = QPointer<GuardedTcpServer>(this)] {
        if (self) {
            // Cleared before sweep, which can then schedule the next one and lets reportClosed log
            // the closures made for room.
            self->m_sweepPending = false;
            self->sweep();
        }
    });
}

void GuardedTcpServer::sweep() {
    forgetClosed();
    const qint64 now = m_timers.now();
    std::vector<QPointer<QTcpSocket>> closing;
    std::erase_if(m_connections, [&](const Connection& c) {
        if (c.streaming)
            return false;
        // With a limit of 10000 ms, a request begun at 5000 is slow from 15000 on; it is closed by
        // the first sweep after that, up to about a second later.
        const bool slow =
            c.requestSinceMs >= 0 && now - c.requestSinceMs >= m_policy.requestTimeoutMs;
        const bool idle = c.requestSinceMs < 0 && now - c.lastActiveMs >= m_policy.idleTimeoutMs;
        if (!slow && !idle)
            return false;
        ++(slow ? m_closed.slow : m_closed.idle);
        closing.push_back(c.socket);
        return true;
    });
    // Aborted only after erase_if is done, since a signal from abort could otherwise reach the
    // list while it is being changed.
    for (const QPointer<QTcpSocket>& socket : closing) {
        if (socket)
            socket->abort();
    }
    reportClosed();
    if (!m_connections.empty())
        scheduleSweep();
}

void GuardedTcpServer::reportClosed() {
    // One line per sweep at most, however many went: a flood of connections must not become a
    // flood of console lines.
    if (m_closed.forRoom != m_reported.forRoom && !m_sweepPending) {
        // With 12 closed and 5 already reported, the line says 7.
        qCWarning(lcGuard).noquote()
            << QStringLiteral("closed %1 least recently active connections to make room "
                              "(at most %2 open)")
                   .arg(m_closed.forRoom - m_reported.forRoom)
                   .arg(m_policy.maxConnections);
        m_reported.forRoom = m_closed.forRoom;
    }
    if (m_closed.slow != m_reported.slow) {
        qCInfo(lcGuard).noquote()
            << QStringLiteral("closed %1 connections whose request was not whole within %2 s")
                   .arg(m_closed.slow - m_reported.slow)
                   .arg(m_policy.requestTimeoutMs / 1000.0);
        m_reported.slow = m_closed.slow;
    }
    if (m_closed.idle != m_reported.idle) {
        qCInfo(lcGuard).noquote() << QStringLiteral("closed %1 connections idle for %2 s")
                                         .arg(m_closed.idle - m_reported.idle)
                                         .arg(m_policy.idleTimeoutMs / 1000.0);
        m_reported.idle = m_closed.idle;
    }
}
