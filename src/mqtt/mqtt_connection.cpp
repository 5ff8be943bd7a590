#include "mqtt_connection.h"
#include "mqtt_messages.h"

#include <QLoggingCategory>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mosquitto.h>
#include <sys/socket.h>

Q_LOGGING_CATEGORY(lcMqttLink, "korva.mqtt.link")

namespace {
void initLibraryOnce() {
    // The library must be initialised before any client is created, and initialising it is not
    // thread-safe, so several connections share this one call.
    static std::once_flag once;
    std::call_once(once, [] { mosquitto_lib_init(); });
}

QString errorText(int rc) {
    return QString::fromUtf8(rc == MOSQ_ERR_ERRNO ? strerror(errno) : mosquitto_strerror(rc));
}

// True when the client's socket is connected to its peer (the TCP handshake was answered).
bool tcpConnected(mosquitto* client) {
    const int socket = mosquitto_socket(client);
    if (socket < 0)
        return false;
    sockaddr_storage peer{};
    socklen_t size = sizeof(peer);
    return getpeername(socket, reinterpret_cast<sockaddr*>(&peer), &size) == 0;
}
} // namespace

MqttConnection::MqttConnection(const MqttOptions& options, const QByteArray& willTopic,
                               Handlers handlers)
    : m_willTopic(willTopic), m_handlers(std::move(handlers)),
      m_answerTimeout(std::max(1, options.connackTimeoutMs)) {
    initLibraryOnce();
    m_client = mosquitto_new(nullptr, true, this);
    if (!m_client) {
        qCWarning(lcMqttLink) << "could not create an MQTT client; nothing is published";
        return;
    }
    m_started = setUp(options);
}

MqttConnection::~MqttConnection() {
    if (!m_client)
        return;
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    if (m_worker.joinable())
        m_worker.join();
    if (m_loopRunning) {
        mosquitto_disconnect(m_client);
        mosquitto_loop_stop(m_client, false);
    }
    mosquitto_destroy(m_client);
}

bool MqttConnection::setUp(const MqttOptions& options) {
    mosquitto_connect_callback_set(m_client, &MqttConnection::onConnect);
    mosquitto_disconnect_callback_set(m_client, &MqttConnection::onDisconnect);
    mosquitto_publish_callback_set(m_client, &MqttConnection::onPublish);
    // A failed TLS handshake shows only in the library's log.
    mosquitto_log_callback_set(m_client, &MqttConnection::onLog);
    mosquitto_reconnect_delay_set(m_client, kFirstRetryS, kLastRetryS, true);
    mosquitto_max_inflight_messages_set(m_client, kMaxInflight);
    // Readings are small and many: Nagle's wait would hold each behind the last's ACK.
    mosquitto_int_option(m_client, MOSQ_OPT_TCP_NODELAY, 1);
    if (!m_willTopic.isEmpty()) {
        const QByteArray offline(mqtt_messages::kOffline);
        mosquitto_will_set(m_client, m_willTopic.constData(), int(offline.size()),
                           offline.constData(), 1, true);
    }
    if (!options.user.isEmpty()) {
        const QByteArray password = options.password.toUtf8();
        mosquitto_username_pw_set(m_client, options.user.toUtf8().constData(),
                                  options.password.isEmpty() ? nullptr : password.constData());
    }
    if (options.tls) {
        const QByteArray caFile = options.caFile.toLocal8Bit();
        const int rc = caFile.isEmpty()
                           ? mosquitto_int_option(m_client, MOSQ_OPT_TLS_USE_OS_CERTS, 1)
                           : mosquitto_tls_set(m_client, caFile.constData(), nullptr, nullptr,
                                               nullptr, nullptr);
        if (rc != MOSQ_ERR_SUCCESS) {
            qCWarning(lcMqttLink).noquote()
                << "MQTT TLS could not be set up:" << errorText(rc) << "- nothing is published";
            return false;
        }
    }
    m_worker =
        std::thread(&MqttConnection::run, this, options.host.toUtf8(), options.effectivePort());
    return true;
}

void MqttConnection::run(QByteArray host, int port) {
    std::unique_lock lock(m_mutex);
    if (!connectUntilUnderWay(host, port, lock))
        return;
    while (!m_stopping) {
        if (m_connected && !m_outbox.empty()) {
            publishOutbox(lock);
            continue;
        }
        if (m_answerDeadline)
            m_wake.wait_until(lock, *m_answerDeadline);
        else
            m_wake.wait(lock);
        checkAnswerDeadline();
    }
    // The last words (a goodbye, emptied retained topics) go out before the disconnection, and
    // the broker has them before it: a disconnection right after them could close the socket
    // with them still unwritten (and the broker would then say the last will).
    if (!m_connected)
        return;
    m_sayingGoodbye = true;
    publishOutbox(lock);
    const int last = m_lastSentId;
    m_wake.wait_for(lock, std::chrono::milliseconds(kGoodbyeWaitMs),
                    [&] { return m_lastDoneId == last || !m_connected; });
}

bool MqttConnection::connectUntilUnderWay(const QByteArray& host, int port,
                                          std::unique_lock<std::mutex>& lock) {
    unsigned waitS = kFirstRetryS;
    while (!m_stopping) {
        lock.unlock();
        // A host name is looked up here, so a slow name server holds only this thread.
        const int rc = mosquitto_connect_async(m_client, host.constData(), port, kKeepAliveS);
        const QString why = errorText(rc);
        lock.lock();
        if (rc == MOSQ_ERR_SUCCESS) {
            m_answerDeadline = Clock::now() + m_answerTimeout;
            // Set first: the connection's news may come before mosquitto_loop_start returns.
            m_loopRunning = true;
            lock.unlock();
            const int loop = mosquitto_loop_start(m_client);
            lock.lock();
            if (loop == MOSQ_ERR_SUCCESS)
                return true;
            m_loopRunning = false;
            qCWarning(lcMqttLink).noquote()
                << "the MQTT client's thread did not start:" << errorText(loop);
            return false;
        }
        if (m_handlers.notReached)
            m_handlers.notReached(why,
                                  rc == MOSQ_ERR_EAI   ? Failure::UnknownHost
                                  : rc == MOSQ_ERR_TLS ? Failure::Tls
                                                       : Failure::Unreachable,
                                  waitS);
        m_wake.wait_for(lock, std::chrono::seconds(waitS), [this] { return m_stopping; });
        waitS = std::min(waitS * 2, kLastRetryS);
    }
    return false;
}

void MqttConnection::publishOutbox(std::unique_lock<std::mutex>& lock) {
    std::vector<Message> batch;
    batch.swap(m_outbox);
    lock.unlock();
    std::size_t sent = 0;
    for (; sent < batch.size(); ++sent) {
        const Message& message = batch[sent];
        int id = 0;
        const int rc =
            mosquitto_publish(m_client, &id, message.topic.constData(), int(message.payload.size()),
                              message.payload.constData(), message.qos, message.retain);
        // A QoS 1 message the client could not send yet stays in its queue and goes out after
        // the next connection; a QoS 0 message waits here for it. One the client refuses for
        // itself (too large) is told as gone, so it holds no place in the window.
        if (rc == MOSQ_ERR_NO_CONN && message.qos == 0)
            break;
        if (rc != MOSQ_ERR_SUCCESS && rc != MOSQ_ERR_NO_CONN) {
            qCWarning(lcMqttLink).noquote() << "an MQTT message was refused:" << errorText(rc);
            onPublish(m_client, this, m_lastSentId);
            continue;
        }
        m_lastSentId = id;
    }
    lock.lock();
    if (sent < batch.size()) {
        m_outbox.insert(m_outbox.begin(), std::make_move_iterator(batch.begin() + qsizetype(sent)),
                        std::make_move_iterator(batch.end()));
        // Until the connection is back (its news wakes this thread).
        m_connected = false;
    }
}

void MqttConnection::checkAnswerDeadline() {
    if (!m_answerDeadline || m_answered || Clock::now() < *m_answerDeadline)
        return;
    m_answerDeadline.reset();
    if (m_handlers.noAnswer)
        m_handlers.noAnswer(tcpConnected(m_client));
}

void MqttConnection::send(std::vector<Message> batch) {
    bool wake = false;
    {
        std::lock_guard lock(m_mutex);
        wake = m_outbox.empty() && m_connected;
        if (m_outbox.empty())
            m_outbox = std::move(batch);
        else
            m_outbox.insert(m_outbox.end(), std::make_move_iterator(batch.begin()),
                            std::make_move_iterator(batch.end()));
    }
    // The thread is busy with the earlier ones otherwise, and takes these after them.
    if (wake)
        m_wake.notify_one();
}

quint64 MqttConnection::delivered() {
    m_deliveryTold = false;
    return m_delivered.load();
}

void MqttConnection::sayGoodbye() {
    if (m_willTopic.isEmpty())
        return;
    send({{m_willTopic, QByteArray(mqtt_messages::kOffline), 1, true}});
}

QString MqttConnection::refusalText(int rc) {
    return QString::fromUtf8(mosquitto_connack_string(rc));
}

void MqttConnection::onConnect(mosquitto*, void* self, int rc) {
    auto* connection = static_cast<MqttConnection*>(self);
    {
        std::lock_guard lock(connection->m_mutex);
        connection->m_answered = true;
        connection->m_answerDeadline.reset();
        connection->m_connected = rc == 0;
    }
    connection->m_wake.notify_one();
    if (connection->m_handlers.connected)
        connection->m_handlers.connected(rc);
}

void MqttConnection::onDisconnect(mosquitto*, void* self, int rc) {
    auto* connection = static_cast<MqttConnection*>(self);
    bool answered = false;
    {
        std::lock_guard lock(connection->m_mutex);
        answered = connection->m_answered;
        connection->m_connected = false;
        connection->m_answered = false;
        // The client tries again after its wait; that attempt has its time to answer too.
        if (!connection->m_stopping)
            connection->m_answerDeadline =
                Clock::now() + std::chrono::seconds(kFirstRetryS) + connection->m_answerTimeout;
    }
    connection->m_wake.notify_one();
    if (connection->m_handlers.disconnected)
        connection->m_handlers.disconnected(rc == 0, answered);
}

void MqttConnection::onLog(mosquitto*, void* self, int level, const char* text) {
    if (level != MOSQ_LOG_ERR || !text || std::strncmp(text, "OpenSSL Error", 13) != 0)
        return;
    auto* connection = static_cast<MqttConnection*>(self);
    {
        std::lock_guard lock(connection->m_mutex);
        // Said, and not to be said again as no answer.
        connection->m_answerDeadline.reset();
    }
    if (connection->m_handlers.notReached)
        connection->m_handlers.notReached(QString::fromUtf8(text), Failure::Tls, kFirstRetryS);
}

void MqttConnection::onPublish(mosquitto*, void* self, int messageId) {
    auto* connection = static_cast<MqttConnection*>(self);
    ++connection->m_delivered;
    connection->m_lastDoneId = messageId;
    if (connection->m_sayingGoodbye) {
        std::lock_guard lock(connection->m_mutex);
        connection->m_wake.notify_all();
    }
    if (connection->m_wantDeliveryNews && !connection->m_deliveryTold.exchange(true) &&
        connection->m_handlers.delivered)
        connection->m_handlers.delivered();
}
