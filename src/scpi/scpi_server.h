#pragma once
#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <memory>
#include <vector>

class GuardedTcpServer;
class QTcpSocket;
class ScpiInstruments;
class ScpiSession;

struct ScpiServerOptions {
    // 0: any free port (tests read port()).
    quint16 port = 0;
    // Loopback unless the user asked for another address, which needs a token.
    QHostAddress address = QHostAddress(QHostAddress::LocalHost);
    // SHA-256 hex of the token a client sends with SYST:AUTH; empty: no token asked.
    QByteArray tokenHash;
    // One more client closes the least recently active (connection_policy.h, as for the API).
    int maxClients = 16;
    // A longer line gets -363 and is dropped up to its end.
    qsizetype maxLineBytes = 4096;
    // A line begun must end this soon; a client without a line this long is disconnected (on
    // the program's clock). A new connection may wait for its first line as long as it idles.
    int lineTimeoutMs = 30 * 1000;
    int idleTimeoutMs = 5 * 60 * 1000;
    // Replies a client does not read pile up to this much; then it is disconnected.
    qint64 maxUnsentBytes = 4 * 1024 * 1024;
};

// The SCPI socket server, the one place that touches sockets: its listener keeps the connection
// policy the local API keeps too (client limit, line and idle timeouts); the server cuts the
// clients' input into bounded lines and hands each to the client's ScpiSession, whose replies
// it writes back. Everything SCPI is in the session.
class ScpiServer : public QObject {
    Q_OBJECT
public:
    explicit ScpiServer(ScpiInstruments& instruments, QObject* parent = nullptr);
    ~ScpiServer() override;

    // Listens as `options` say; false, with a console line, when the address or port cannot be
    // used or another address than loopback comes without a token. A running server is stopped
    // first.
    bool start(const ScpiServerOptions& options);
    void stop();
    // The token new clients must send from now on (clients already in keep theirs).
    void setTokenHash(const QByteArray& tokenHash) { m_options.tokenHash = tokenHash; }
    [[nodiscard]] bool isListening() const;
    [[nodiscard]] quint16 port() const;
    [[nodiscard]] int clientCount() const { return int(m_clients.size()); }

private:
    struct Client {
        QPointer<QTcpSocket> socket;
        ScpiSession* session = nullptr; // a child of the socket
        QByteArray partial;             // the line so far
        bool dropping = false;          // the rest of a line over the bound goes
    };

    // The connections the policy let in; the output bound.
    void accept();
    void admit(QTcpSocket* socket);
    // The line framing: complete lines go to the session, an over-long one is reported.
    void read(Client& client);
    void forget(QTcpSocket* socket);
    [[nodiscard]] Client* clientOf(QTcpSocket* socket);

    ScpiInstruments& m_instruments;
    ScpiServerOptions m_options;
    std::unique_ptr<GuardedTcpServer> m_listener;
    std::vector<std::unique_ptr<Client>> m_clients;
};
