#pragma once
#include <QByteArray>
#include <QList>
#include <QString>
#include <mutex>

struct mosquitto;

// A libmosquitto client that subscribes to one topic filter at QoS 1 (again after every
// reconnection) and keeps what arrives.
class TestSubscriber {
public:
    struct Message {
        QString topic;
        QByteArray payload;
        bool retained = false;
    };

    TestSubscriber(quint16 port, const QString& filter);
    ~TestSubscriber();
    TestSubscriber(const TestSubscriber&) = delete;
    TestSubscriber& operator=(const TestSubscriber&) = delete;

    // True once the subscription stands (within 5 s, events processed meanwhile).
    [[nodiscard]] bool waitSubscribed();
    [[nodiscard]] QList<Message> messages() const;
    [[nodiscard]] QList<Message> messagesOn(const QString& topic) const;
    // A round trip to the broker (a subscription of nothing, answered after whatever the
    // broker sent before it: the retained messages of the filter, say); true when it came back.
    [[nodiscard]] bool roundTrip();
    // Waits (processing events) until `topic` has at least `count` messages.
    [[nodiscard]] bool waitFor(const QString& topic, qsizetype count, int milliseconds = 10000);

private:
    static void onConnect(mosquitto* client, void* self, int rc);
    static void onSubscribe(mosquitto*, void* self, int, int, const int*);
    static void onMessage(mosquitto*, void* self, const struct mosquitto_message* message);

    mosquitto* m_client = nullptr;
    QByteArray m_filter;
    mutable std::mutex m_mutex;
    QList<Message> m_messages;
    bool m_subscribed = false;
    int m_answers = 0;
};
