// The publisher against Debian's mosquitto broker on a free local port.
#include "console_capture.h"
#include "mqtt_connection.h"
#include "mqtt_messages.h"
#include "mqtt_publisher.h"
#include "program_on_fakes.h"
#include "test_broker.h"
#include "test_subscriber.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QTimer>
#include <csignal>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
// Runs the publisher against a real broker process while a subscriber of the test's own records
// what arrives. Readings enter through Data::update as meter text, and link events are emitted
// straight from the BLE manager, so no meter is involved. The sequence number in each payload
// shows loss, repetition and wrong order. Network results come later, so the tests wait with a
// time limit before they compare. The serial holds only characters that a topic level keeps, so it
// appears unchanged in the two topics.
const QString kSerial = QStringLiteral("KP-0042");
const QString kPowerTopic = QStringLiteral("korva/KP-0042/power");
const QString kStatusTopic = QStringLiteral("korva/KP-0042/status");

// Gives 0 for a payload that isn't JSON or has no sequence. Readings are numbered from 1, so such
// a message can't pass as one.
qint64 sequenceOf(const TestSubscriber::Message& message) {
    return QJsonDocument::fromJson(message.payload)
        .object()
        .value(QStringLiteral("sequence"))
        .toInteger();
}

// True when `messages` carry the sequence numbers first, first + 1, ... without a gap.
::testing::AssertionResult consecutive(const QList<TestSubscriber::Message>& messages,
                                       qint64 first) {
    // A lost, repeated or swapped message shifts the numbers and fails at that index. An empty
    // list passes, so callers wait for messages first.
    for (qsizetype i = 0; i < messages.size(); ++i) {
        if (sequenceOf(messages[i]) != first + i)
            return ::testing::AssertionFailure()
                   << "message " << i << " has sequence " << sequenceOf(messages[i])
                   << ", expected " << first + i;
    }
    return ::testing::AssertionSuccess();
}
} // namespace

// Each test gets a fresh program and broker object, but starts the broker itself, since one test
// needs the publisher to exist before it. A publisher is a local of the test, so it is destroyed
// before the program whose data and manager it was given.
class MqttPublisherTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Skipping in SetUp also keeps the test body from running.
        if (!TestBroker::available())
            GTEST_SKIP() << "no mosquitto broker at " KORVA_MOSQUITTO " (scripts/setup --dev)";
        program.data->serialNumber = kSerial;
        options.enabled = true;
        options.host = QStringLiteral("127.0.0.1");
        // The port is known before the broker runs, so a publisher can already be trying to reach
        // it.
        options.port = broker.port();
    }

    // Connecting begins with construction; there is no separate start call. Change the options
    // before calling this.
    std::unique_ptr<MqttPublisher> makePublisher() {
        return std::make_unique<MqttPublisher>(*program.data, *program.bleManager, options);
    }
    // Readings as the meter sends them, `count` power lines.
    void feedReadings(int count) {
        // Values run from 100 to 149 and repeat, starting at 100 again on each call, while the
        // sequence numbers go on counting. The line ending completes each reading within its own
        // update.
        for (int i = 0; i < count; ++i)
            program.data->update(QByteArray("PO") + QByteArray::number(100 + i % 50) + "\r\n");
    }

    ConsoleCapture console;
    ProgramOnFakes program;
    TestBroker broker;
    MqttOptions options;
};

TEST_F(MqttPublisherTest, ReadingsArriveInOrderAsJson) {
    ASSERT_TRUE(broker.start());
    TestSubscriber subscriber(broker.port(), QStringLiteral("korva/#"));
    // The broker passes a message that isn't retained only to those already subscribed, so
    // readings sent earlier would be missed.
    ASSERT_TRUE(subscriber.waitSubscribed());
    auto publisher = makePublisher();
    ASSERT_TRUE(QTest::qWaitFor([&] { return publisher->brokerConnected(); }, 5000));

    feedReadings(200);
    ASSERT_TRUE(subscriber.waitFor(kPowerTopic, 200));
    const auto readings = subscriber.messagesOn(kPowerTopic);
    // The wait ends once 200 are there; this also rules out extra ones.
    EXPECT_EQ(readings.size(), 200);
    EXPECT_TRUE(consecutive(readings, 1));
    const QJsonObject first = QJsonDocument::fromJson(readings.first().payload).object();
    EXPECT_DOUBLE_EQ(first.value(QStringLiteral("power_mW")).toDouble(), 100.0);
    for (const char* key : {"time_utc", "elapsed_s", "range", "wavelength_nm", "run"})
        EXPECT_TRUE(first.contains(QString::fromUtf8(key))) << key;
    EXPECT_FALSE(readings.first().retained);
}

TEST_F(MqttPublisherTest, StatusIsRetainedAndFollowsTheLink) {
    ASSERT_TRUE(broker.start());
    auto publisher = makePublisher();
    ASSERT_TRUE(QTest::qWaitFor([&] { return publisher->brokerConnected(); }, 5000));
    emit program.bleManager->linkReady(QStringLiteral("AA:BB"));
    feedReadings(1); // the status went out before this reading
    // This subscriber comes after the status was published, so it depends on the broker's retained
    // copy.
    TestSubscriber late(broker.port(), kStatusTopic);
    ASSERT_TRUE(late.waitFor(kStatusTopic, 1));
    EXPECT_EQ(late.messagesOn(kStatusTopic).last().payload, mqtt_messages::kMeterConnected);
    EXPECT_TRUE(late.messagesOn(kStatusTopic).last().retained);

    emit program.bleManager->linkClosed(true);
    // The count includes earlier messages on the topic: the retained one was the first, this is
    // the second.
    ASSERT_TRUE(late.waitFor(kStatusTopic, 2));
    EXPECT_EQ(late.messagesOn(kStatusTopic).last().payload, mqtt_messages::kMeterLost);

    publisher.reset(); // the program ends: it says so itself
    ASSERT_TRUE(late.waitFor(kStatusTopic, 3));
    EXPECT_EQ(late.messagesOn(kStatusTopic).last().payload, mqtt_messages::kOffline);
}

TEST_F(MqttPublisherTest, NewSerialMovesTheTopicsAndTheOldStatusSaysOffline) {
    // With no serial the topics use the level "unknown".
    program.data->serialNumber.clear();
    ASSERT_TRUE(broker.start());
    TestSubscriber subscriber(broker.port(), QStringLiteral("korva/#"));
    ASSERT_TRUE(subscriber.waitSubscribed());
    auto publisher = makePublisher();
    ASSERT_TRUE(QTest::qWaitFor([&] { return publisher->brokerConnected(); }, 5000));
    feedReadings(3);
    ASSERT_TRUE(subscriber.waitFor(QStringLiteral("korva/unknown/power"), 3));

    // The slash would split the topic into another level, so it becomes an underscore in the
    // topics below.
    program.data->serialNumber = QStringLiteral("NEW/7"); // the meter answered its serial
    feedReadings(2);
    const QString power = QStringLiteral("korva/NEW_7/power");
    ASSERT_TRUE(subscriber.waitFor(power, 2));
    // The new topic continues the numbering: readings 1 to 3 went to the old one, 4 and 5 come
    // here.
    EXPECT_TRUE(consecutive(subscriber.messagesOn(power), 4));
    // The old status is retained, so without this second message later subscribers would go on
    // seeing the old topic as online.
    ASSERT_TRUE(subscriber.waitFor(QStringLiteral("korva/unknown/status"), 2));
    EXPECT_EQ(subscriber.messagesOn(QStringLiteral("korva/unknown/status")).last().payload,
              mqtt_messages::kOffline);
    ASSERT_TRUE(subscriber.waitFor(QStringLiteral("korva/NEW_7/status"), 1));
    EXPECT_EQ(subscriber.messagesOn(QStringLiteral("korva/NEW_7/status")).last().payload,
              mqtt_messages::kOnline);
}

TEST_F(MqttPublisherTest, BrokerSaysOfflineWhenThePublisherDies) {
    ASSERT_TRUE(broker.start());
    int ready[2];
    // The child uses the pipe to tell the parent that it has connected and published.
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // A program that connects, says it is online and then dies without a goodbye.
        MqttConnection connection(options, kStatusTopic,
                                  {[&](int rc) {
                                       connection.publish(kStatusTopic, "online", 1, true);
                                       // One byte is enough as a signal; its value isn't read.
                                       [[maybe_unused]] auto n = write(ready[1], &rc, 1);
                                   },
                                   {},
                                   {},
                                   {}});
        // The child must never leave this block, or it would run the parent's half of the test. It
        // only sleeps here, so the callback above has to run on another thread.
        for (;;)
            pause();
    }
    pollfd wait{ready[0], POLLIN, 0};
    // The parent holds the write end open too, so a child that dies early leads to a timeout and
    // not to a false signal.
    ASSERT_EQ(poll(&wait, 1, 5000), 1);
    TestSubscriber subscriber(broker.port(), kStatusTopic);
    ASSERT_TRUE(subscriber.waitFor(kStatusTopic, 1));
    EXPECT_EQ(subscriber.messagesOn(kStatusTopic).last().payload, "online");

    // SIGKILL can't be caught, so no MQTT disconnect is sent and the broker publishes the
    // connection's will.
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    ASSERT_TRUE(subscriber.waitFor(kStatusTopic, 2));
    EXPECT_EQ(subscriber.messagesOn(kStatusTopic).last().payload, mqtt_messages::kOffline);
    // A new subscriber sees the will only if it was retained in place of "online".
    TestSubscriber late(broker.port(), kStatusTopic);
    ASSERT_TRUE(late.waitFor(kStatusTopic, 1));
    EXPECT_EQ(late.messagesOn(kStatusTopic).last().payload, mqtt_messages::kOffline);
    EXPECT_TRUE(late.messagesOn(kStatusTopic).last().retained);
    close(ready[0]);
    close(ready[1]);
}

TEST_F(MqttPublisherTest, ReconnectsAfterTheBrokerCameBackWithoutHoldingTheWindow) {
    ASSERT_TRUE(broker.start());
    TestSubscriber subscriber(broker.port(), QStringLiteral("korva/#"));
    ASSERT_TRUE(subscriber.waitSubscribed());
    auto publisher = makePublisher();
    ASSERT_TRUE(QTest::qWaitFor([&] { return publisher->brokerConnected(); }, 5000));
    feedReadings(10);
    ASSERT_TRUE(subscriber.waitFor(kPowerTopic, 10));

    broker.stop();
    // Readings are fed only once the loss is noticed, so they have to wait in the queue.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !publisher->brokerConnected(); }, 5000));
    // While the broker is away the main thread keeps its pace: a 10 ms timer keeps ticking and
    // handing over a reading takes no network time. The limits leave room for a busy machine;
    // a wait on the broker would take a retry's second or more.
    QElapsedTimer sinceTick;
    qint64 longestGap = 0;
    qint64 slowestReading = 0;
    QTimer ticker;
    ticker.setInterval(10);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        // Restarting before the reading is fed makes the time spent feeding it count towards the
        // next gap.
        longestGap = std::max(longestGap, sinceTick.restart());
        QElapsedTimer reading;
        reading.start();
        feedReadings(1);
        slowestReading = std::max(slowestReading, reading.elapsed());
    });
    sinceTick.start();
    ticker.start();
    QTest::qWait(2500); // two of the publisher's retries fail meanwhile
    ticker.stop();
    EXPECT_LT(longestGap, 500);
    EXPECT_LT(slowestReading, 200);
    // Read after the ticker has stopped, so the number is final. At most about 250 ticks fit into
    // 2500 ms; the limit of 100 allows for a slow machine.
    const auto waiting = qint64(publisher->waitingCount());
    EXPECT_GT(waiting, 100);

    ASSERT_TRUE(broker.start());
    // The same publisher object has to find the broker again by its own retries, hence the long
    // limit.
    ASSERT_TRUE(QTest::qWaitFor([&] { return publisher->brokerConnected(); }, 40000));
    ASSERT_TRUE(subscriber.waitSubscribed());
    feedReadings(5);
    // The readings of the outage follow those before it, then the new ones.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // Ten readings came before the outage and five after it. With 240 waiting, the last
            // sequence is 10 + 240 + 5 = 255.
            const auto readings = subscriber.messagesOn(kPowerTopic);
            return !readings.isEmpty() && sequenceOf(readings.last()) == 10 + waiting + 5;
        },
        10000));
    // Skips the ten from before the outage; the next must be number 11.
    EXPECT_TRUE(consecutive(subscriber.messagesOn(kPowerTopic).mid(10), 11));
}

TEST_F(MqttPublisherTest, QosOneLosesNoneOfAThousandReadings) {
    options.qos = 1;
    ASSERT_TRUE(broker.start());
    TestSubscriber subscriber(broker.port(), kPowerTopic);
    ASSERT_TRUE(subscriber.waitSubscribed());
    auto publisher = makePublisher();
    ASSERT_TRUE(QTest::qWaitFor([&] { return publisher->brokerConnected(); }, 5000));

    // All thousand are handed over without a return to the event loop in between.
    feedReadings(1000);
    ASSERT_TRUE(subscriber.waitFor(kPowerTopic, 1000, 20000));
    EXPECT_TRUE(consecutive(subscriber.messagesOn(kPowerTopic), 1));
    // Delivery is counted separately from arrival at the subscriber, so it gets a wait of its own.
    ASSERT_TRUE(QTest::qWaitFor([&] { return publisher->deliveredCount() == 1000; }, 5000));
    EXPECT_EQ(publisher->droppedCount(), 0u);
}

TEST_F(MqttPublisherTest, FullQueueDropsTheOldestAndSaysHowManyOnce) {
    auto publisher = makePublisher(); // no broker yet
    const int extra = 7;
    // Seven more than the queue holds, so readings 1 to 7 make room for the newest.
    feedReadings(int(MqttPublisher::kMaxWaiting) + extra);
    EXPECT_EQ(publisher->waitingCount(), MqttPublisher::kMaxWaiting);
    EXPECT_EQ(publisher->droppedCount(), quint64(extra));

    ASSERT_TRUE(broker.start());
    TestSubscriber subscriber(broker.port(), kPowerTopic);
    ASSERT_TRUE(subscriber.waitSubscribed());
    ASSERT_TRUE(QTest::qWaitFor([&] { return publisher->brokerConnected(); }, 10000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return publisher->waitingCount() == 0; }, 20000));
    // One message gives the total, not one for each lost reading.
    EXPECT_EQ(console.count(QStringLiteral("%1 readings were not published").arg(extra)), 1);
    ASSERT_TRUE(subscriber.waitFor(kPowerTopic, 1));
    // With seven dropped, the first reading to arrive is number 8.
    EXPECT_EQ(sequenceOf(subscriber.messagesOn(kPowerTopic).first()), extra + 1);
}
