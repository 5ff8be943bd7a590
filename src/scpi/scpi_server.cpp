/*
 * Bytes reach read() through readyRead and are gathered per client until an LF, then the line goes
 * to ScpiSession::receive(); the session's reply signal brings answers back to the same socket.
 * admit() adds the client's entry to m_clients and forget() takes it out on disconnection.
 * Handling one line can end the connection, so entries are looked up again by socket and not held
 * across a call into the session.
 */
#include "scpi_server.h"
#include "guarded_tcp_server.h"
#include "scpi_instrument.h"
#include "scpi_instruments.h"
#include "scpi_session.h"

#include <QLoggingCategory>
#include <QTcpSocket>

Q_LOGGING_CATEGORY(lcScpi, "korva.scpi")

ScpiServer::ScpiServer(ScpiInstruments& instruments, QObject* parent)
    : QObject(parent), m_instruments(instruments) {}

ScpiServer::~ScpiServer() {
    stop();
}

bool ScpiServer::start(const ScpiServerOptions& options) {
    stop();
    m_options = options;
    // This comes before a listener exists, so a refused address never has a port open, not even
    // briefly.
    if (!options.address.isLoopback() && options.tokenHash.isEmpty()) {
        qCWarning(lcScpi).noquote()
            << QStringLiteral("SCPI does not listen on %1 without a token: only this computer "
                              "may use it without one")
                   .arg(options.address.toString());
        return false;
    }
    ConnectionPolicy policy;
    policy.maxConnections = options.maxClients;
    policy.requestTimeoutMs = options.lineTimeoutMs;
    policy.idleTimeoutMs = options.idleTimeoutMs;
    policy.timeFirstRequest = false;
    m_listener = std::make_unique<GuardedTcpServer>(policy, m_instruments.timers());
    if (!m_listener->listen(options.address, options.port)) {
        qCWarning(lcScpi).noquote() << QStringLiteral("SCPI cannot listen on %1 port %2: %3")
                                           .arg(options.address.toString())
                                           .arg(options.port)
                                           .arg(m_listener->errorString());
        m_listener.reset();
        return false;
    }
    connect(m_listener.get(), &QTcpServer::newConnection, this, &ScpiServer::accept);
    if (!options.address.isLoopback())
        qCWarning(lcScpi).noquote()
            << QStringLiteral("SCPI listens on %1, not only on this computer: clients must send "
                              "SYST:AUTH with the token first")
                   .arg(options.address.toString());
    // port() and not options.port: with 0 asked for, the system picks the port and only the
    // listener knows it.
    qCInfo(lcScpi).noquote() << QStringLiteral("SCPI listens on TCPIP0::%1::%2::SOCKET")
                                    .arg(options.address.toString())
                                    .arg(port());
    return true;
}

void ScpiServer::stop() {
    // The list is emptied before any socket is closed, so clientOf() finds none of these clients
    // from here on and a read() in progress stops at its next line.
    std::vector<std::unique_ptr<Client>> clients = std::move(m_clients);
    m_clients.clear();
    for (const std::unique_ptr<Client>& client : clients) {
        if (client->socket) {
            // abort() can emit disconnected, which would call forget() in the middle of this loop;
            // cutting the signals first prevents that.
            client->socket->disconnect(this);
            client->socket->abort();
            client->socket->deleteLater();
        }
    }
    m_listener.reset();
}

bool ScpiServer::isListening() const {
    return m_listener && m_listener->isListening();
}

quint16 ScpiServer::port() const {
    return isListening() ? m_listener->serverPort() : 0;
}

void ScpiServer::accept() {
    while (m_listener && m_listener->hasPendingConnections()) {
        QTcpSocket* socket = m_listener->nextPendingConnection();
        if (!socket)
            break;
        admit(socket);
    }
}

void ScpiServer::admit(QTcpSocket* socket) {
    // Qt makes a pending socket a child of its listener. Owned by the server instead, it does not
    // go when m_listener is reset.
    socket->setParent(this);
    auto client = std::make_unique<Client>();
    client->socket = socket;
    // The session takes its own copy of the hash, so a later setTokenHash() reaches only clients
    // admitted after it.
    client->session = new ScpiSession(m_instruments, m_options.tokenHash, socket);
    connect(client->session, &ScpiSession::reply, socket, [this, socket](const QByteArray& line) {
        socket->write(line);
        // Exactly 4194304 unsent bytes, the default bound, are still allowed; one more closes the
        // connection. abort() throws the backlog away, where disconnectFromHost() would wait for
        // it to be written.
        if (socket->bytesToWrite() > m_options.maxUnsentBytes) {
            qCWarning(lcScpi) << "closed a SCPI connection that does not read its replies";
            socket->abort();
        }
    });
    connect(client->session, &ScpiSession::closeRequested, socket, [socket] {
        qCWarning(lcScpi) << "closed a SCPI connection after wrong tokens";
        socket->disconnectFromHost();
    });
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
        if (Client* known = clientOf(socket))
            read(*known);
    });
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] { forget(socket); });
    m_clients.push_back(std::move(client));
}

// With "*IDN?\r\n*RS" in one read, the first pass hands "*IDN?" to the session and the second
// leaves "*RS" in `partial` for the next readyRead. `client` serves only to get the socket, since
// it may be gone after the first line.
void ScpiServer::read(Client& client) {
    const QPointer<QTcpSocket> socket = client.socket;
    const QByteArray bytes = socket->readAll();
    qsizetype start = 0;
    while (start < bytes.size()) {
        // The session may close the connection while it handles a line.
        Client* current = socket ? clientOf(socket) : nullptr;
        if (!current)
            return;
        const qsizetype end = bytes.indexOf('\n', start);
        const qsizetype stop = end < 0 ? bytes.size() : end;
        if (!current->dropping)
            current->partial.append(bytes.constData() + start, stop - start);
        start = stop + 1;
        // With a bound of 4096, the 4097th byte empties the buffer and reports the error once. A
        // CR counts towards the bound, as it is cut off only later.
        if (!current->dropping && current->partial.size() > m_options.maxLineBytes) {
            current->partial.clear();
            current->dropping = true;
            current->session->lineTooLong(m_options.maxLineBytes);
        }
        if (end < 0)
            break;
        // Before the `dropping` check, so that the end of a dropped line is reported to the
        // listener as well.
        if (m_listener)
            m_listener->requestDone(socket, false);
        if (current->dropping) {
            current->dropping = false;
            continue;
        }
        // Taken out of the client before receive() runs, because that call may remove the client
        // and `current` with it.
        QByteArray line = std::move(current->partial);
        current->partial.clear();
        if (line.endsWith('\r'))
            line.chop(1);
        current->session->receive(line);
    }
    // A line begun and not yet ended: its time runs from now.
    Client* current = socket ? clientOf(socket) : nullptr;
    if (current && m_listener && (!current->partial.isEmpty() || current->dropping))
        m_listener->requestDone(socket, true);
}

void ScpiServer::forget(QTcpSocket* socket) {
    std::erase_if(m_clients, [socket](const std::unique_ptr<Client>& client) {
        return client->socket == socket;
    });
    // forget() runs inside the socket's own signal, so the socket may be deleted only later; its
    // child, the session, goes with it.
    socket->deleteLater();
}

// Null for a socket already forgotten. The pointer survives growth of m_clients, whose entries are
// held by unique_ptr, but not the client's removal.
ScpiServer::Client* ScpiServer::clientOf(QTcpSocket* socket) {
    for (const std::unique_ptr<Client>& client : m_clients) {
        if (client->socket == socket)
            return client.get();
    }
    return nullptr;
}
