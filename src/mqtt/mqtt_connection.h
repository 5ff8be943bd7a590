#pragma once
#include "mqtt_options.h"

#include <QByteArray>
#include <QString>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

struct mosquitto;

// One libmosquitto client with its own network thread: connects to the broker in the
// background, retries with growing waits (1, 2, 4 ... 30 s) while the broker is away, and
// leaves `willTopic` "offline" (retained) when the program dies without saying goodbye.
// publish() never waits on the network. The handlers run on the client's thread.
class MqttConnection {
public:
    struct Handlers {
        // The broker accepted the connection (rc 0) or refused it (its CONNACK code).
        std::function<void(int rc)> connected;
        // The connection ended; `expected` when we asked for it.
        std::function<void(bool expected)> disconnected;
        // A message left (QoS 0) or the broker confirmed it (QoS 1).
        std::function<void(int messageId)> delivered;
        // An attempt to reach the broker failed (`why`, the system's words); the next comes in
        // `retryS` seconds.
        std::function<void(const QString& why, unsigned retryS)> notReached;
    };

    MqttConnection(const MqttOptions& options, const QString& willTopic, Handlers handlers);
    // Stops the client's thread (quickly: it is told to stop) and frees the client.
    ~MqttConnection();
    MqttConnection(const MqttConnection&) = delete;
    MqttConnection& operator=(const MqttConnection&) = delete;

    // False, with a console line, when the client could not be set up at all.
    [[nodiscard]] bool started() const { return m_started; }
    // Hands a message to the client's queue; the message id, or -1 when it was refused (no
    // connection: QoS 0 messages are not queued by the client).
    int publish(const QString& topic, const QByteArray& payload, int qos, bool retain);
    // Sends "offline" to the will topic and a clean goodbye, so the broker keeps the will.
    void sayGoodbye();

    // What the broker's refusal code means ("not authorised").
    [[nodiscard]] static QString refusalText(int rc);

    static constexpr int kKeepAliveS = 30;
    static constexpr unsigned kFirstRetryS = 1;
    static constexpr unsigned kLastRetryS = 30;
    // Broker-confirmed messages on their way at one time (libmosquitto's own bound).
    static constexpr int kMaxInflight = 100;

private:
    bool setUp(const MqttOptions& options);
    // Until the first connection attempt is under way (libmosquitto's thread only retries once
    // one was), the attempts are made here, off the caller's thread, with the same waits.
    void connectUntilUnderWay(const QByteArray& host, int port);
    void stopConnecting();

    static void onConnect(mosquitto*, void* self, int rc);
    static void onDisconnect(mosquitto*, void* self, int rc);
    static void onPublish(mosquitto*, void* self, int messageId);

    mosquitto* m_client = nullptr;
    QByteArray m_willTopic;
    Handlers m_handlers;
    bool m_started = false;
    std::thread m_connector;
    std::mutex m_stopMutex;
    std::condition_variable m_stopWake;
    bool m_stopping = false;
    std::atomic<bool> m_loopRunning = false;
};
