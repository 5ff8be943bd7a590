/*
 * Runs one mosquitto client on background threads. The constructor configures the client and
 * starts a connector thread, which tries until a connection attempt is under way, starts the
 * library's network thread and ends; later reconnects are the library's work. m_loopRunning tells
 * the other methods whether that network thread exists, and until then publish refuses messages.
 * The static callbacks get the object back from the client's user pointer and pass events to the
 * handlers.
 */
#include "mqtt_connection.h"
#include "mqtt_messages.h"

#include <QLoggingCategory>
#include <algorithm>
#include <cstring>
#include <mosquitto.h>

Q_LOGGING_CATEGORY(lcMqttLink, "korva.mqtt.link")

namespace {
void initLibraryOnce() {
    // The library must be initialised before any client is created, and initialising it is not
    // thread-safe, so several connections share this one call.
    static std::once_flag once;
    std::call_once(once, [] { mosquitto_lib_init(); });
}

QString errorText(int rc) {
    // MOSQ_ERR_ERRNO only says that the cause is in errno, so the system's own text is used for
    // it.
    return QString::fromUtf8(rc == MOSQ_ERR_ERRNO ? strerror(errno) : mosquitto_strerror(rc));
}
} // namespace

MqttConnection::MqttConnection(const MqttOptions& options, const QString& willTopic,
                               Handlers handlers)
    : m_willTopic(willTopic.toUtf8()), m_handlers(std::move(handlers)) {
    initLibraryOnce();
    // Null lets the library make up a client id, which needs the clean session asked for by
    // `true`; `this` is what the callbacks later receive as `self`.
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
    // The order matters: the connector uses m_client and may still set m_loopRunning, so it is
    // joined before the flag is read. The disconnect lets the network thread end, loop_stop waits
    // for that, and only then can the client be freed.
    stopConnecting();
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
    mosquitto_reconnect_delay_set(m_client, kFirstRetryS, kLastRetryS, true);
    mosquitto_max_inflight_messages_set(m_client, kMaxInflight);
    const QByteArray offline(mqtt_messages::kOffline);
    // The will travels in the connect request, so it has to be set before the connector starts.
    mosquitto_will_set(m_client, m_willTopic.constData(), int(offline.size()), offline.constData(),
                       1, true);
    if (!options.user.isEmpty()) {
        const QByteArray password = options.password.toUtf8();
        // A null password sends the user name alone; without a user name the password is not used
        // at all.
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
            // Leaving before the connector starts means a failed TLS setup never turns into a
            // plain connection.
            return false;
        }
    }
    // Started last, once the client is fully configured. The thread holds its own copies of host
    // and port, so `options` need not outlive the constructor.
    m_connector = std::thread(&MqttConnection::connectUntilUnderWay, this, options.host.toUtf8(),
                              options.effectivePort());
    return true;
}

void MqttConnection::connectUntilUnderWay(const QByteArray& host, int port) {
    unsigned waitS = kFirstRetryS;
    std::unique_lock lock(m_stopMutex);
    while (!m_stopping) {
        // Released during the attempt, which may block, so that stopConnecting can set m_stopping
        // meanwhile.
        lock.unlock();
        // A host name is looked up here, so a slow name server holds only this thread.
        const int rc = mosquitto_connect_async(m_client, host.constData(), port, kKeepAliveS);
        lock.lock();
        if (rc == MOSQ_ERR_SUCCESS) {
            // Set first: the connection's news may come before mosquitto_loop_start returns.
            m_loopRunning = true;
            // This also happens when a stop was requested during the attempt; the destructor sees
            // m_loopRunning after its join and ends the thread.
            const int loop = mosquitto_loop_start(m_client);
            if (loop != MOSQ_ERR_SUCCESS)
                m_loopRunning = false;
            if (loop != MOSQ_ERR_SUCCESS)
                qCWarning(lcMqttLink).noquote()
                    << "the MQTT client's thread did not start:" << errorText(loop);
            return;
        }
        // True for the first failure only, since the wait grows afterwards; later failures reach
        // the handler but not the log.
        if (waitS == kFirstRetryS)
            qCInfo(lcMqttLink).noquote() << QStringLiteral("MQTT broker %1:%2 not reached (%3); "
                                                           "retrying")
                                                .arg(QString::fromUtf8(host))
                                                .arg(port)
                                                .arg(errorText(rc));
        // Called on the connector thread with m_stopMutex held, so the handler must return soon
        // and must not destroy this object.
        if (m_handlers.notReached)
            m_handlers.notReached(errorText(rc), waitS);
        // The predicate ends the wait at once on a stop and ignores spurious wake-ups. The waits
        // run 1, 2, 4, 8, 16 and then 30 s, as 32 is capped.
        m_stopWake.wait_for(lock, std::chrono::seconds(waitS), [this] { return m_stopping; });
        waitS = std::min(waitS * 2, kLastRetryS);
    }
}

void MqttConnection::stopConnecting() {
    {
        // Changing the flag under the mutex keeps the connector from missing the notification
        // between its check and its wait.
        std::lock_guard lock(m_stopMutex);
        m_stopping = true;
    }
    m_stopWake.notify_all();
    if (m_connector.joinable())
        m_connector.join();
}

int MqttConnection::publish(const QString& topic, const QByteArray& payload, int qos, bool retain) {
    if (!m_loopRunning)
        return -1;
    int messageId = -1;
    const int rc = mosquitto_publish(m_client, &messageId, topic.toUtf8().constData(),
                                     int(payload.size()), payload.constData(), qos, retain);
    // A QoS 1 message the client could not send yet stays in its queue and goes out after the
    // next connection; a QoS 0 message is gone.
    if (rc == MOSQ_ERR_SUCCESS || (rc == MOSQ_ERR_NO_CONN && qos > 0))
        return messageId;
    return -1;
}

// Has to be called before destruction, as the destructor itself sends no status. After an orderly
// disconnect the broker does not publish the will, so the same retained text is sent here as an
// ordinary message.
void MqttConnection::sayGoodbye() {
    if (!m_loopRunning)
        return;
    const QByteArray offline(mqtt_messages::kOffline);
    mosquitto_publish(m_client, nullptr, m_willTopic.constData(), int(offline.size()),
                      offline.constData(), 1, true);
}

QString MqttConnection::refusalText(int rc) {
    return QString::fromUtf8(mosquitto_connack_string(rc));
}

void MqttConnection::onConnect(mosquitto*, void* self, int rc) {
    auto* connection = static_cast<MqttConnection*>(self);
    if (connection->m_handlers.connected)
        connection->m_handlers.connected(rc);
}

void MqttConnection::onDisconnect(mosquitto*, void* self, int rc) {
    auto* connection = static_cast<MqttConnection*>(self);
    // The library reports 0 only when the client itself asked to disconnect.
    if (connection->m_handlers.disconnected)
        connection->m_handlers.disconnected(rc == 0);
}

void MqttConnection::onPublish(mosquitto*, void* self, int messageId) {
    auto* connection = static_cast<MqttConnection*>(self);
    if (connection->m_handlers.delivered)
        connection->m_handlers.delivered(messageId);
}
