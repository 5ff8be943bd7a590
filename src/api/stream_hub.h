#pragma once
#include <QByteArray>
#include <QObject>
#include <deque>
#include <memory>
#include <vector>

#include <QWebSocketProtocol>

class QTcpSocket;
class QWebSocket;

// Closes `socket` with `code` and deletes it once the client has gone.
void closeAndDelete(QWebSocket* socket, QWebSocketProtocol::CloseCode code, const QString& why);

// The clients of /api/v1/stream. Every message goes to every client without waiting for any:
// while a client's socket holds more than kMaxBufferedBytes unsent, its messages wait in a queue
// of its own of at most kMaxQueuedMessages; beyond that its oldest waiting messages are dropped
// and, once it reads again, it is sent {"type":"dropped","count":n} before the rest. A client
// that stops reading therefore holds a bounded amount of memory and delays no one.
class StreamHub : public QObject {
    Q_OBJECT
public:
    explicit StreamHub(int maxClients, QObject* parent = nullptr);
    ~StreamHub() override;

    static constexpr qint64 kMaxBufferedBytes = 64 * 1024;
    static constexpr std::size_t kMaxQueuedMessages = 1000;

    // Takes the client; beyond the client limit it is closed with 1008 and the reason
    // "too many clients". `tcp`, the connection it was upgraded from, has its frames read by
    // StreamClientFrames.
    void add(std::unique_ptr<QWebSocket> socket, QTcpSocket* tcp = nullptr);
    void publish(const QByteArray& message);
    // Closes every client (the API stops).
    void closeAll();
    [[nodiscard]] int clientCount() const { return int(m_clients.size()); }
    // The most messages waiting for any one client.
    [[nodiscard]] std::size_t longestQueue() const;
    // Messages dropped for lagging clients since the hub started.
    [[nodiscard]] quint64 droppedMessages() const { return m_droppedTotal; }

private:
    struct Client;
    void send(Client& client, const QByteArray& message);
    void drain(Client& client);
    void remove(QWebSocket* socket);

    int m_maxClients;
    quint64 m_droppedTotal = 0;
    std::vector<std::unique_ptr<Client>> m_clients;
};
