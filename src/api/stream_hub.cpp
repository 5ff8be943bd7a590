/*
 * Sends each published message to a changing set of WebSocket clients and lets a slow one fall
 * behind alone. send() writes to the socket while it has room and queues otherwise; the socket's
 * bytesWritten signal then runs drain(), which empties the queue as room returns. add() makes
 * these connections, and a client that disconnects is erased by remove().
 */
#include "stream_hub.h"
#include "api_json.h"
#include "stream_client_frames.h"

#include <QLoggingCategory>
#include <QWebSocket>
#include <algorithm>

Q_LOGGING_CATEGORY(lcStream, "korva.api.stream")

void closeAndDelete(QWebSocket* socket, QWebSocketProtocol::CloseCode code, const QString& why) {
    // Deleted once the close frame went out and the client let go; until then the connection
    // counts against the listener's limit.
    QObject::connect(socket, &QWebSocket::disconnected, socket, &QObject::deleteLater);
    socket->close(code, why);
}

struct StreamHub::Client {
    std::unique_ptr<QWebSocket, void (*)(QWebSocket*)> socket{nullptr, nullptr};
    std::deque<QByteArray> waiting;
    // Messages lost since the last notice to this client; drain() sets it back to 0, while
    // m_droppedTotal keeps counting.
    quint64 dropped = 0;
};

StreamHub::StreamHub(int maxClients, QObject* parent) : QObject(parent), m_maxClients(maxClients) {}

StreamHub::~StreamHub() {
    closeAll();
}

void StreamHub::add(std::unique_ptr<QWebSocket> socket, QTcpSocket* tcp) {
    // The plain unique_ptr gives up the socket here: closeAndDelete() deletes a refused one, the
    // Client's own deleter a kept one.
    QWebSocket* raw = socket.release();
    if (clientCount() >= m_maxClients) {
        qCWarning(lcStream) << "refused a stream client: already" << m_maxClients << "clients";
        // 1008 rather than 1013 (try again later), which Qt's own clients take for an error.
        closeAndDelete(raw, QWebSocketProtocol::CloseCodePolicyViolated,
                       QStringLiteral("too many clients"));
        return;
    }
    auto client = std::make_unique<Client>();
    // Deleted later: a socket may go while one of its own signals is being delivered.
    client->socket = {raw, [](QWebSocket* s) {
                          // The deletion waits for the event loop, so the signals are cut first: a
                          // late bytesWritten would otherwise call drain() on a Client already
                          // destroyed.
                          s->disconnect();
                          s->deleteLater();
                      }};
    // What the client sends is read there; Qt's own bounds stay for a client without one.
    if (tcp)
        new StreamClientFrames(*raw, *tcp);
    raw->setMaxAllowedIncomingFrameSize(StreamClientFrames::kMaxFrameBytes);
    raw->setMaxAllowedIncomingMessageSize(StreamClientFrames::kMaxFrameBytes);
    // This pointer stays good when m_clients grows or shrinks, because the vector moves the
    // unique_ptrs and not the Clients they own.
    Client* kept = client.get();
    connect(raw, &QWebSocket::bytesWritten, this, [this, kept] { drain(*kept); });
    connect(raw, &QWebSocket::disconnected, this, [this, raw] { remove(raw); });
    m_clients.push_back(std::move(client));
}

void StreamHub::publish(const QByteArray& message) {
    for (auto& client : m_clients)
        send(*client, message);
}

void StreamHub::send(Client& client, const QByteArray& message) {
    // The queue must be empty too, or a new message would overtake older ones still waiting.
    if (client.waiting.empty() && client.socket->bytesToWrite() < kMaxBufferedBytes) {
        client.socket->sendTextMessage(QString::fromUtf8(message));
        return;
    }
    // With 1000 messages waiting, the next one pushes out the oldest, so the queue keeps the
    // newest 1000.
    if (client.waiting.size() >= kMaxQueuedMessages) {
        client.waiting.pop_front();
        ++client.dropped;
        ++m_droppedTotal;
    }
    client.waiting.push_back(message);
}

void StreamHub::drain(Client& client) {
    // The room is checked before each message, not after, so the last one sent may take the buffer
    // past the limit.
    while (!client.waiting.empty() && client.socket->bytesToWrite() < kMaxBufferedBytes) {
        // Messages are dropped from the front, so the gap lies just before the message now first,
        // and the notice goes there.
        if (client.dropped > 0) {
            client.socket->sendTextMessage(
                QString::fromUtf8(api_json::compact(api_json::dropped(client.dropped))));
            client.dropped = 0;
        }
        client.socket->sendTextMessage(QString::fromUtf8(client.waiting.front()));
        client.waiting.pop_front();
    }
}

std::size_t StreamHub::longestQueue() const {
    std::size_t longest = 0;
    for (const auto& client : m_clients)
        longest = std::max(longest, client->waiting.size());
    return longest;
}

void StreamHub::remove(QWebSocket* socket) {
    std::erase_if(m_clients,
                  [socket](const auto& client) { return client->socket.get() == socket; });
}

void StreamHub::closeAll() {
    for (auto& client : m_clients) {
        // Cut before close(), so that a disconnected signal can't reach remove() and erase from
        // m_clients during this loop.
        client->socket->disconnect(this);
        client->socket->close(QWebSocketProtocol::CloseCodeGoingAway);
    }
    m_clients.clear();
}
