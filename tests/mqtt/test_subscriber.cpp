/*
 * Runs a mosquitto client on the library's own network thread and lets the test thread look at
 * what it received. The constructor starts the connection; once it is accepted the filter is
 * subscribed, and the callbacks record answers and messages under m_mutex. The wait methods poll
 * that state while processing Qt events, so the code under test keeps running meanwhile.
 */
#include "test_subscriber.h"

#include <QTest>
#include <mosquitto.h>

TestSubscriber::TestSubscriber(quint16 port, const QString& filter) : m_filter(filter.toUtf8()) {
    mosquitto_lib_init();
    // No id and a clean session: the broker keeps nothing between connections. The last argument
    // comes back to the callbacks as self.
    m_client = mosquitto_new(nullptr, true, this);
    mosquitto_connect_callback_set(m_client, &TestSubscriber::onConnect);
    mosquitto_subscribe_callback_set(m_client, &TestSubscriber::onSubscribe);
    mosquitto_message_callback_set(m_client, &TestSubscriber::onMessage);
    mosquitto_reconnect_delay_set(m_client, 1, 1, false);
    // Returns before the connection is made; waitSubscribed tells whether it succeeded.
    mosquitto_connect_async(m_client, "127.0.0.1", port, 30);
    mosquitto_loop_start(m_client);
}

TestSubscriber::~TestSubscriber() {
    // The order matters: without force, loop_stop waits for the thread, which ends only after a
    // disconnect, and destroy needs the thread gone.
    mosquitto_disconnect(m_client);
    mosquitto_loop_stop(m_client, false);
    mosquitto_destroy(m_client);
}

bool TestSubscriber::waitSubscribed() {
    return QTest::qWaitFor(
        [this] {
            std::lock_guard lock(m_mutex);
            return m_subscribed;
        },
        5000);
}

QList<TestSubscriber::Message> TestSubscriber::messages() const {
    std::lock_guard lock(m_mutex);
    return m_messages;
}

QList<TestSubscriber::Message> TestSubscriber::messagesOn(const QString& topic) const {
    QList<Message> on;
    // messages() locks and returns a copy; holding m_mutex here as well would deadlock.
    for (const Message& message : messages()) {
        if (message.topic == topic)
            on.append(message);
    }
    return on;
}

bool TestSubscriber::roundTrip() {
    int before = 0;
    {
        std::lock_guard lock(m_mutex);
        // Read before subscribing, or a quick answer would already be counted and the wait would
        // run out.
        before = m_answers;
    }
    if (mosquitto_subscribe(m_client, nullptr, "korva-test/round-trip", 0) != MOSQ_ERR_SUCCESS)
        return false;
    return QTest::qWaitFor(
        [&] {
            std::lock_guard lock(m_mutex);
            return m_answers > before;
        },
        5000);
}

bool TestSubscriber::waitFor(const QString& topic, qsizetype count, int milliseconds) {
    return QTest::qWaitFor([&] { return messagesOn(topic).size() >= count; }, milliseconds);
}

void TestSubscriber::onConnect(mosquitto* client, void* self, int rc) {
    if (rc == 0)
        mosquitto_subscribe(client, nullptr,
                            static_cast<TestSubscriber*>(self)->m_filter.constData(), 1);
}

void TestSubscriber::onSubscribe(mosquitto*, void* self, int, int, const int*) {
    auto* subscriber = static_cast<TestSubscriber*>(self);
    std::lock_guard lock(subscriber->m_mutex);
    subscriber->m_subscribed = true;
    ++subscriber->m_answers;
}

void TestSubscriber::onMessage(mosquitto*, void* self, const mosquitto_message* message) {
    auto* subscriber = static_cast<TestSubscriber*>(self);
    std::lock_guard lock(subscriber->m_mutex);
    // Topic and payload are copied because the library frees the message after the callback.
    subscriber->m_messages.append(
        {QString::fromUtf8(message->topic),
         QByteArray(static_cast<const char*>(message->payload), message->payloadlen),
         message->retain});
}
