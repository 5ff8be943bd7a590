#pragma once
#include "mqtt_options.h"

#include <QByteArray>
#include <QString>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

struct mosquitto;

// One libmosquitto client with a thread of its own that connects to the broker (retrying with
// growing waits, 1, 2, 4 ... 30 s, while it is away) and hands it the messages given to send():
// the caller's thread never waits on the network nor on libmosquitto's lock. With a will topic
// the broker says "offline" there (retained) when the program dies without saying goodbye.
// The handlers run on the client's threads.
class MqttConnection {
public:
    struct Message {
        QByteArray topic;
        QByteArray payload;
        int qos = 0;
        bool retain = false;
    };

    // Why an attempt did not get as far as MQTT.
    enum class Failure { Unreachable, UnknownHost, Tls };

    struct Handlers {
        // The broker accepted the connection (rc 0) or refused it (its CONNACK code).
        std::function<void(int rc)> connected;
        // The connection ended; `expected` when we asked for it, `answered` when the broker had
        // answered MQTT on it (a connection that ends unanswered is a TLS or protocol mismatch).
        std::function<void(bool expected, bool answered)> disconnected;
        // Messages left (QoS 0) or were confirmed (QoS 1), while the news was asked for
        // (wantDeliveryNews); told once until delivered() is read.
        std::function<void()> delivered;
        // An attempt to reach the broker failed (`why`, the system's words); the next comes in
        // `retryS` seconds.
        std::function<void(const QString& why, Failure failure, unsigned retryS)> notReached;
        // The broker took the TCP connection (`tcp`; else the connection never came about) but
        // did not answer MQTT's CONNECT within the options' time.
        std::function<void(bool tcp)> noAnswer;
    };

    // An empty `willTopic`: no last will (the meter's id is not known yet).
    MqttConnection(const MqttOptions& options, const QByteArray& willTopic, Handlers handlers);
    // Sends what is still to send when connected, says goodbye and frees the client.
    ~MqttConnection();
    MqttConnection(const MqttConnection&) = delete;
    MqttConnection& operator=(const MqttConnection&) = delete;

    // False, with a console line, when the client could not be set up at all.
    [[nodiscard]] bool started() const { return m_started; }
    // Hands messages to the client's thread, in order; they go out while connected.
    void send(std::vector<Message> batch);
    // Messages delivered so far (sent at QoS 0, confirmed at QoS 1): read when convenient, so
    // the caller's thread is not woken for each.
    [[nodiscard]] quint64 delivered();
    // Whether the next delivery is to be told by the handler (when the caller waits for room).
    void wantDeliveryNews(bool want) { m_wantDeliveryNews = want; }
    // "offline" on the will topic, then a clean goodbye when this connection is destroyed, so
    // the broker keeps the will's word.
    void sayGoodbye();

    // What the broker's refusal code means ("not authorised").
    [[nodiscard]] static QString refusalText(int rc);

    static constexpr int kKeepAliveS = 30;
    static constexpr unsigned kFirstRetryS = 1;
    static constexpr unsigned kLastRetryS = 30;
    // Broker-confirmed messages on their way at one time (libmosquitto's own bound).
    static constexpr int kMaxInflight = 100;
    // How long the goodbye waits for the broker to confirm the last words.
    static constexpr int kGoodbyeWaitMs = 2000;

private:
    using Clock = std::chrono::steady_clock;
    bool setUp(const MqttOptions& options);
    void run(QByteArray host, int port);
    // Until the first attempt is under way (libmosquitto's thread retries only after one
    // was), attempts are made here with the same waits; false when told to stop.
    bool connectUntilUnderWay(const QByteArray& host, int port, std::unique_lock<std::mutex>& lock);
    void publishOutbox(std::unique_lock<std::mutex>& lock);
    void checkAnswerDeadline();

    static void onConnect(mosquitto*, void* self, int rc);
    static void onDisconnect(mosquitto*, void* self, int rc);
    static void onPublish(mosquitto*, void* self, int messageId);
    static void onLog(mosquitto*, void* self, int level, const char* text);

    mosquitto* m_client = nullptr;
    QByteArray m_willTopic;
    Handlers m_handlers;
    std::chrono::milliseconds m_answerTimeout;
    bool m_started = false;
    std::thread m_worker;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    // Guarded by m_mutex:
    bool m_stopping = false;
    bool m_connected = false;
    bool m_answered = false;
    std::optional<Clock::time_point> m_answerDeadline;
    std::vector<Message> m_outbox;
    // The id of the last message handed to the client, and of the last it was done with: at
    // the goodbye the thread waits (a little) for the broker to have the last words.
    int m_lastSentId = 0;
    std::atomic<int> m_lastDoneId = 0;
    std::atomic<bool> m_sayingGoodbye = false;
    std::atomic<bool> m_loopRunning = false;
    std::atomic<quint64> m_delivered = 0;
    std::atomic<bool> m_deliveryTold = false;
    std::atomic<bool> m_wantDeliveryNews = false;
};
