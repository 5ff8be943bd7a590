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
// The topics are written out and not built with mqtt_messages::topics, so a change in how topics
// are named fails here.
const QString kSerial = QStringLiteral("KP-0042");
const QString kPowerTopic = QStringLiteral("korva/KP-0042/power");
const QString kAvailabilityTopic = QStringLiteral("korva/KP-0042/availability");
const QString kLinkTopic = QStringLiteral("korva/KP-0042/link");
const QString kAddress = QStringLiteral("AA:BB:CC:00:11:22");

// A payload without a number gives 0, which does not match any expected sequence, since those
// start at 1.
qint64 sequenceOf(const TestSubscriber::Message& message) {
    return QJsonDocument::fromJson(message.payload)
        .object()
        .value(QStringLiteral("sequence"))
        .toInteger();
}

// True when `messages` carry the sequence numbers first, first + 1, ... without a gap.
::testing::AssertionResult consecutive(const QList<TestSubscriber::Message>& messages,
                                       qint64 first) {
    // With first = 11, the message at index 2 must carry 13. A gap, a repeated message and a wrong
    // order all fail. An empty list passes, so a caller must first wait for the messages it
    // expects.
    for (qsizetype i = 0; i < messages.size(); ++i) {
        if (sequenceOf(messages[i]) != first + i)
            return ::testing::AssertionFailure()
                   << "message " << i << " has sequence " << sequenceOf(messages[i])
                   << ", expected " << first + i;
    }
    return ::testing::AssertionSuccess();
}

// The retained messages a new subscriber gets for `filter`: what stays on the broker.
QList<TestSubscriber::Message> retainedOn(quint16 port, const QString& filter) {
    // A fresh subscriber for each call, because a broker sends its retained messages when a
    // subscription is made. The function returns a value, so it uses EXPECT and not ASSERT.
    TestSubscriber late(port, filter);
    EXPECT_TRUE(late.waitSubscribed());
    // The retained messages come right after the subscription is answered; a second round
    // trip on the same connection comes back after them.
    EXPECT_TRUE(late.roundTrip());
    return late.messages();
}
} // namespace

// The publisher is made in each test and not here, so a test can first change the options, the
// serial or the state of the broker. As a local variable it is also destroyed before the fixture's
// members it refers to.
class MqttPublisherTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!TestBroker::available())
            GTEST_SKIP() << "no mosquitto broker at " KORVA_MOSQUITTO " (scripts/setup --dev)";
        // The serial is known from the start, so the publisher has its id at once; tests about a
        // late serial clear it before they call makePublisher().
        program.data->serialNumber = kSerial;
        options.enabled = true;
        options.host = QStringLiteral("127.0.0.1");
        // The port is already fixed before start(). That lets a publisher be made while no broker
        // runs yet, and find the broker again after a restart.
        options.port = broker.port();
    }

    // The options are taken as they are at this call; a later change needs reconfigure().
    std::unique_ptr<MqttPublisher> makePublisher() {
        return std::make_unique<MqttPublisher>(*program.data, *program.bleManager, program.clock,
                                               options);
    }
    // Readings as the meter sends them, `count` power lines.
    void feedReadings(int count) {
        // The power runs from 100 to 149 mW and then starts again (i = 50 gives 100 once more), so
        // values repeat and the tests identify a reading by its sequence number.
        for (int i = 0; i < count; ++i)
            program.data->update(QByteArray("PO") + QByteArray::number(100 + i % 50) + "\r\n");
    }
    // The meter's link is ready before it has said its serial.
    void linkReadyWithoutSerial() { emit program.bleManager->linkReady(kAddress); }

    ConsoleCapture console;
    ProgramOnFakes program;
    TestBroker broker;
    MqttOptions options;
};

TEST_F(MqttPublisherTest, ReadingsArriveInOrderAsJsonWithTheirUnit) {
    ASSERT_TRUE(broker.start());
    TestSubscriber subscriber(broker.port(), QStringLiteral("korva/#"));
    // At the default quality of service a message sent before the subscription is answered would
    // be lost to this subscriber, so this wait comes before the publisher is made.
    ASSERT_TRUE(subscriber.waitSubscribed());
    auto publisher = makePublisher();
    ASSERT_TRUE(QTest::qWaitFor([&] { return publisher->brokerConnected(); }, 5000));

    feedReadings(200);
    ASSERT_TRUE(subscriber.waitFor(kPowerTopic, 200));
    const auto readings = subscriber.messagesOn(kPowerTopic);
    EXPECT_EQ(readings.size(), 200);
    EXPECT_TRUE(consecutive(readings, 1));
    const QJsonObject first = QJsonDocument::fromJson(readings.first().payload).object();
    // The first line fed has i = 0, which is 100 mW.
    EXPECT_DOUBLE_EQ(first.value(QStringLiteral("power_mW")).toDouble(), 100.0);
    EXPECT_EQ(first.value(QStringLiteral("unit")).toString(), QStringLiteral("mW"));
    for (const char* key : {"time_utc", "elapsed_s", "range", "wavelength_nm", "run"})
        EXPECT_TRUE(first.contains(QString::fromUtf8(key))) << key;
    // The flag is set on messages a broker sends from its store. A reading must arrive live and
    // not as one kept from before.
    EXPECT_FALSE(readings.first().retained);
}

TEST_F(MqttPublisherTest, AvailabilityAndLinkAreRetainedAndFollowTheLink) {
    ASSERT_TRUE(broker.start());
    auto publisher = makePublisher();
    ASSERT_TRUE(QTest::qWaitFor([&] { return publisher->brokerConnected(); }, 5000));
    emit program.bleManager->linkReady(kAddress);
    // The late subscriber comes once the broker keeps both: otherwise it may hear them live.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // The payload is compared and not just the presence of a message, since only the
            // connected state is the one awaited. Each poll asks the broker anew through new
            // subscribers.
            const auto link = retainedOn(broker.port(), kLinkTopic);
            return !retainedOn(broker.port(), kAvailabilityTopic).isEmpty() && !link.isEmpty() &&
                   link.last().payload == mqtt_messages::kLinkConnected;
        },
        5000));
    TestSubscriber late(broker.port(), QStringLiteral("korva/#"));
    ASSERT_TRUE(late.waitFor(kAvailabilityTopic, 1));
    ASSERT_TRUE(late.waitFor(kLinkTopic, 1));
    EXPECT_EQ(late.messagesOn(kAvailabilityTopic).last().payload, mqtt_messages::kOnline);
    // The flag proves that the message came from the broker's store: this subscriber joined after
    // it was published.
    EXPECT_TRUE(late.messagesOn(kAvailabilityTopic).last().retained);
    EXPECT_EQ(late.messagesOn(kLinkTopic).last().payload, mqtt_messages::kLinkConnected);
    EXPECT_TRUE(late.messagesOn(kLinkTopic).last().retained);

    // The argument tells the two ends apart: true is published as lost, false as closed. The
    // subscriber stays connected, so the count on the topic rises from 1 to 2 and then to 3.
    emit program.bleManager->linkClosed(true);
    ASSERT_TRUE(late.waitFor(kLinkTopic, 2));
    EXPECT_EQ(late.messagesOn(kLinkTopic).last().payload, mqtt_messages::kLinkLost);
    emit program.bleManager->linkClosed(false);
    ASSERT_TRUE(late.waitFor(kLinkTopic, 3));
    EXPECT_EQ(late.messagesOn(kLinkTopic).last().payload, mqtt_messages::kLinkClosed);

    publisher.reset(); // the program ends: it says so itself, and that stays for Home Assistant
    ASSERT_TRUE(late.waitFor(kAvailabilityTopic, 2));
    EXPECT_EQ(late.messagesOn(kAvailabilityTopic).last().payload, mqtt_messages::kOffline);
    // A broker keeps one retained message per topic, so offline has replaced online.
    const auto kept = retainedOn(broker.port(), kAvailabilityTopic);
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(kept.first().payload, mqtt_messages::kOffline);
}

TEST_F(MqttPublisherTest, ALateSerialHoldsTheReadingsAndLosesNone) {
    ASSERT_TRUE(broker.start());
    // The filter takes in all topics of the program, so a message under a wrong or empty id would
    // be seen as well. Topics starting with $, the broker's own, are not matched by it.
    TestSubscriber subscriber(broker.port(), QStringLiteral("#"));
    ASSERT_TRUE(subscriber.waitSubscribed());
    program.data->serialNumber.clear(); // the program starts before the meter has said it
    auto publisher = makePublisher();
    ASSERT_TRUE(QTest::qWaitFor([&] { return publisher->brokerConnected(); }, 5000));
    linkReadyWithoutSerial();
    feedReadings(30);
    // One millisecond before the limit is the last moment at which the readings must still be
    // held; the next test goes to the limit itself.
    program.clock.advance(MqttPublisher::kSerialWaitMs - 1);
    // A round trip through the broker: anything published before it has arrived.
    ASSERT_TRUE(retainedOn(broker.port(), QStringLiteral("#")).isEmpty());
    // The same on this subscriber's own connection, so that what the broker sent it before the
    // answer has been taken in when messages() is read.
    ASSERT_TRUE(subscriber.roundTrip());
    EXPECT_TRUE(subscriber.messages().isEmpty());
    EXPECT_TRUE(publisher->id().isEmpty());

    program.data->update("XNKP-0042\r\n"); // the meter says its serial
    feedReadings(5);
    // The 30 held readings come first and the 5 new ones after them, 1 to 35 without a gap.
    ASSERT_TRUE(subscriber.waitFor(kPowerTopic, 35));
    EXPECT_TRUE(consecutive(subscriber.messagesOn(kPowerTopic), 1));
    EXPECT_EQ(publisher->id(), kSerial);
    // With no serial in time the address would have been used; here no topic may show it.
    for (const TestSubscriber::Message& message : subscriber.messages())
        EXPECT_TRUE(message.topic.startsWith(QStringLiteral("korva/KP-0042/")))
            << message.topic.toStdString();
    // The link came up before the serial was known, so its state has to be held back like the
    // readings and published once the id is there.
    ASSERT_TRUE(subscriber.waitFor(kLinkTopic, 1));
    EXPECT_EQ(subscriber.messagesOn(kLinkTopic).last().payload, mqtt_messages::kLinkConnected);
}

TEST_F(MqttPublisherTest, AMeterWithoutSerialIsPublishedUnderItsAddressUntilItSaysIt) {
    // Discovery adds a retained config under the address, one more message that must be cleared
    // when the serial arrives.
    options.discovery = true;
    ASSERT_TRUE(broker.start());
    TestSubscriber subscriber(broker.port(), QStringLiteral("#"));
    ASSERT_TRUE(subscriber.waitSubscribed());
    program.data->serialNumber.clear(); // the program starts before the meter has said it
    auto publisher = makePublisher();
    ASSERT_TRUE(QTest::qWaitFor([&] { return publisher->brokerConnected(); }, 5000));
    linkReadyWithoutSerial();
    feedReadings(3);
    // Exactly the limit: from here on the address serves as the id and the three held readings go
    // out under it.
    program.clock.advance(MqttPublisher::kSerialWaitMs);
    const QString byAddress = QStringLiteral("korva/AA:BB:CC:00:11:22/power");
    ASSERT_TRUE(subscriber.waitFor(byAddress, 3));
    EXPECT_TRUE(consecutive(subscriber.messagesOn(byAddress), 1));
    EXPECT_EQ(console.count(QStringLiteral("did not say its serial")), 1);
    const QString addressDiscovery =
        QStringLiteral("homeassistant/sensor/AA_BB_CC_00_11_22_power/config");
    ASSERT_TRUE(subscriber.waitFor(addressDiscovery, 1));

    // The serial comes after all: the address leaves nothing retained behind.
    program.data->update("XNKP-0042\r\n");
    feedReadings(2);
    ASSERT_TRUE(subscriber.waitFor(kPowerTopic, 2));
    // The numbering goes on at 4. Readings 1 to 3 are already out under the address and are not
    // sent again under the serial.
    EXPECT_TRUE(consecutive(subscriber.messagesOn(kPowerTopic), 4));
    QStringList topics;
    // The list lives outside the lambda, so the failure message below can show what the last poll
    // found. It is cleared at each call because the wait calls this again and again.
    auto keptTopics = [&] {
        topics.clear();
        for (const auto& message : retainedOn(broker.port(), QStringLiteral("#")))
            topics << message.topic + QStringLiteral(" ") + QString::fromUtf8(message.payload);
        topics.sort();
        return topics;
    };
    // Clearing takes time on the broker, hence the polling. A retained message goes away when an
    // empty one is retained on its topic; what stays are the config, the availability and the link
    // under the serial.
    ASSERT_TRUE(QTest::qWaitFor([&] { return keptTopics().size() == 3; }, 5000))
        << topics.join(u'\n').toStdString();
    // Cuts off the payload that keptTopics appended for the failure message; the topics of this
    // test contain no space. The list is already sorted, which the comparison below relies on.
    for (QString& topic : topics)
        topic = topic.section(u' ', 0, 0);
    EXPECT_EQ(topics, (QStringList{QStringLiteral("homeassistant/sensor/KP-0042_power/config"),
                                   kAvailabilityTopic, kLinkTopic}));
}

TEST_F(MqttPublisherTest, BrokerSaysOfflineWhenThePublisherDies) {
    ASSERT_TRUE(broker.start());
    // The child reports through this pipe that it is connected; the two processes share no memory
    // after fork.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    // A child of fork has only the calling thread, so the connection is made inside the child and
    // not before.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child never leaves this block. Otherwise it would run the rest of the test, and the
    // tests after it, a second time.
    if (child == 0) {
        // A program that connects, says it is online and then dies without a goodbye.
        MqttConnection* connection = nullptr;
        MqttConnection::Handlers handlers;
        // The handlers are needed to build the connection and this one uses it, so it goes through
        // a pointer captured by reference.
        handlers.connected = [&](int rc) {
            connection->send({{kAvailabilityTopic.toUtf8(), "online", 1, true}});
            // The byte's value does not matter: the parent only waits until the pipe can be read.
            [[maybe_unused]] auto n = write(ready[1], &rc, 1);
        };
        // The topic goes in when the connection is made, since MQTT takes the last will, the
        // message a broker sends for a client that vanishes, as part of connecting.
        MqttConnection made(options, kAvailabilityTopic.toUtf8(), handlers);
        connection = &made;
        for (;;)
            pause();
    }
    // The limit of 5 s makes a child that never connects a failed test and not one that hangs.
    pollfd wait{ready[0], POLLIN, 0};
    ASSERT_EQ(poll(&wait, 1, 5000), 1);
    TestSubscriber subscriber(broker.port(), kAvailabilityTopic);
    ASSERT_TRUE(subscriber.waitFor(kAvailabilityTopic, 1));
    EXPECT_EQ(subscriber.messagesOn(kAvailabilityTopic).last().payload, "online");

    // SIGKILL cannot be caught, so the child runs no destructor and sends no MQTT disconnect. The
    // offline message that follows can only come from the broker.
    kill(child, SIGKILL);
    // Collects the ended child, which would otherwise stay as a zombie until the test program
    // ends.
    waitpid(child, nullptr, 0);
    ASSERT_TRUE(subscriber.waitFor(kAvailabilityTopic, 2));
    EXPECT_EQ(subscriber.messagesOn(kAvailabilityTopic).last().payload, mqtt_messages::kOffline);
    // The last will must be retained too, or a subscriber that comes later would still find the
    // old online.
    const auto kept = retainedOn(broker.port(), kAvailabilityTopic);
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(kept.first().payload, mqtt_messages::kOffline);
    close(ready[0]);
    close(ready[1]);
}

TEST_F(MqttPublisherTest, ABrokerThatRestartsGetsTheReadingsAndTheAvailabilityAgain) {
    ASSERT_TRUE(broker.start());
    TestSubscriber subscriber(broker.port(), QStringLiteral("korva/#"));
    ASSERT_TRUE(subscriber.waitSubscribed());
    auto publisher = makePublisher();
    ASSERT_TRUE(QTest::qWaitFor([&] { return publisher->brokerConnected(); }, 5000));
    feedReadings(10);
    // Readings 1 to 10 must be delivered before the broker stops; the numbers expected after the
    // outage build on that.
    ASSERT_TRUE(subscriber.waitFor(kPowerTopic, 10));

    broker.stop(); // the broker keeps nothing (no persistence): all retained is gone
    // The publisher notices the loss only through its connection, some time after the broker has
    // gone.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !publisher->brokerConnected(); }, 5000));
    EXPECT_EQ(publisher->trouble().kind, MqttPublisher::Trouble::Kind::Lost);
    // While the broker is away the main thread keeps its pace: a 10 ms timer keeps ticking and
    // handing over a reading takes no network time. The limits leave room for a busy machine;
    // a wait on the broker would take a retry's second or more.
    QElapsedTimer sinceTick;
    qint64 longestGap = 0;
    qint64 slowestReading = 0;
    QTimer ticker;
    ticker.setInterval(10);
    // restart() returns the time since the last tick and starts anew, so longestGap holds the
    // longest stretch in which the event loop did not run. The inner timer measures the handing
    // over of one reading alone.
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        longestGap = std::max(longestGap, sinceTick.restart());
        QElapsedTimer reading;
        reading.start();
        feedReadings(1);
        slowestReading = std::max(slowestReading, reading.elapsed());
    });
    sinceTick.start();
    ticker.start();
    // qWait keeps the event loop running, which the ticker needs; a plain sleep would stop it.
    QTest::qWait(2500); // two of the publisher's retries fail meanwhile
    ticker.stop();
    EXPECT_LT(longestGap, 500);
    EXPECT_LT(slowestReading, 200);
    // Readings fed during the outage wait in the queue. At one per 10 ms, 2500 ms give about 250,
    // so the bound of 100 leaves room for a slow machine. The count is kept because the final
    // sequence number depends on it.
    const auto waiting = qint64(publisher->waitingCount());
    EXPECT_GT(waiting, 100);

    ASSERT_TRUE(broker.start());
    // The publisher decides itself when to try again, so the limit is far longer than for a first
    // connection.
    ASSERT_TRUE(QTest::qWaitFor([&] { return publisher->brokerConnected(); }, 40000));
    // The subscriber lost the same broker and has to be subscribed again before the new readings
    // are fed.
    ASSERT_TRUE(subscriber.waitSubscribed());
    feedReadings(5);
    // The readings of the outage follow those before it, then the new ones.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const auto readings = subscriber.messagesOn(kPowerTopic);
            // With 240 readings waiting, the last number would be 10 + 240 + 5 = 255.
            return !readings.isEmpty() && sequenceOf(readings.last()) == 10 + waiting + 5;
        },
        10000));
    // The ten messages from before the outage are skipped, so the rest must start at 11.
    EXPECT_TRUE(consecutive(subscriber.messagesOn(kPowerTopic).mid(10), 11));
    // The restarted broker had nothing stored, so online is there only because the publisher sent
    // it again after reconnecting.
    const auto kept = retainedOn(broker.port(), kAvailabilityTopic);
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(kept.first().payload, mqtt_messages::kOnline);
    // The loss is reported once, not again for each retry that fails.
    EXPECT_EQ(console.count(QStringLiteral("lost the MQTT broker")), 1);
}

TEST_F(MqttPublisherTest, QosOneLosesNoneOfAThousandReadings) {
    options.qos = 1;
    ASSERT_TRUE(broker.start());
    TestSubscriber subscriber(broker.port(), kPowerTopic);
    ASSERT_TRUE(subscriber.waitSubscribed());
    auto publisher = makePublisher();
    ASSERT_TRUE(QTest::qWaitFor([&] { return publisher->brokerConnected(); }, 5000));

    feedReadings(1000);
    ASSERT_TRUE(subscriber.waitFor(kPowerTopic, 1000, 20000));
    // At quality of service 1 a message may be delivered more than once; this check asks for each
    // number exactly once and in order.
    EXPECT_TRUE(consecutive(subscriber.messagesOn(kPowerTopic), 1));
    // The broker's acknowledgements reach the publisher independently of the messages reaching the
    // subscriber, so the count may lag behind and is waited for.
    ASSERT_TRUE(QTest::qWaitFor([&] { return publisher->deliveredCount() == 1000; }, 5000));
    EXPECT_EQ(publisher->droppedCount(), 0u);
}

TEST_F(MqttPublisherTest, TheIntervalPublishesAtMostOneReadingPerPeriod) {
    options.intervalS = 1.0;
    ASSERT_TRUE(broker.start());
    TestSubscriber subscriber(broker.port(), kPowerTopic);
    ASSERT_TRUE(subscriber.waitSubscribed());
    auto publisher = makePublisher();
    ASSERT_TRUE(QTest::qWaitFor([&] { return publisher->brokerConnected(); }, 5000));
    // 10 readings a second for 3 s of the run: the first and then one per second.
    for (int i = 0; i < 30; ++i) {
        // Reading i + 1 is taken at i x 100 ms. Numbers 1, 11 and 21 fall at 0, 1 and 2 s and are
        // published; those between are left out but still use up their sequence numbers.
        feedReadings(1);
        program.clock.advance(100);
    }
    ASSERT_TRUE(subscriber.waitFor(kPowerTopic, 3));
    // The loop has moved the clock to 3.0 s, so this 31st reading opens the fourth period.
    feedReadings(1); // the run's 3.0 s: the fourth
    ASSERT_TRUE(subscriber.waitFor(kPowerTopic, 4));
    const auto readings = subscriber.messagesOn(kPowerTopic);
    // ASSERT and not EXPECT, because the lines below index into the list.
    ASSERT_EQ(readings.size(), 4);
    EXPECT_EQ(sequenceOf(readings[0]), 1);
    EXPECT_EQ(sequenceOf(readings[1]), 11);
    EXPECT_EQ(sequenceOf(readings[3]), 31);
}

TEST_F(MqttPublisherTest, FullQueueDropsTheOldestAndSaysHowManyOnce) {
    auto publisher = makePublisher(); // no broker yet
    const int extra = 7;
    // Seven more than the queue holds: numbers 1 to 7 are pushed out and the newest kMaxWaiting
    // readings stay.
    feedReadings(int(MqttPublisher::kMaxWaiting) + extra);
    EXPECT_EQ(publisher->waitingCount(), MqttPublisher::kMaxWaiting);
    EXPECT_EQ(publisher->droppedCount(), quint64(extra));

    ASSERT_TRUE(broker.start());
    TestSubscriber subscriber(broker.port(), kPowerTopic);
    ASSERT_TRUE(subscriber.waitSubscribed());
    ASSERT_TRUE(QTest::qWaitFor([&] { return publisher->brokerConnected(); }, 10000));
    // The queue is emptied only once the broker is there; the check of the console comes after
    // that.
    ASSERT_TRUE(QTest::qWaitFor([&] { return publisher->waitingCount() == 0; }, 20000));
    // One message with the total, and not one for each reading dropped.
    EXPECT_EQ(console.count(QStringLiteral("%1 readings were not published").arg(extra)), 1);
    ASSERT_TRUE(subscriber.waitFor(kPowerTopic, 1));
    // The oldest reading still in the queue is number 7 + 1 = 8.
    EXPECT_EQ(sequenceOf(subscriber.messagesOn(kPowerTopic).first()), extra + 1);
}

TEST_F(MqttPublisherTest, DiscoverySwitchedOffRemovesTheSensorAndANewPrefixLeavesNothingBehind) {
    options.discovery = true;
    ASSERT_TRUE(broker.start());
    auto publisher = makePublisher();
    const QString config = QStringLiteral("homeassistant/sensor/KP-0042_power/config");
    TestSubscriber subscriber(broker.port(), QStringLiteral("#"));
    // The config must be on the broker first, otherwise its removal below would prove nothing.
    ASSERT_TRUE(subscriber.waitFor(config, 1));

    options.discovery = false;
    // The same publisher object goes on with the new options; the wait that follows covers a
    // connection that is made anew.
    publisher->reconfigure(options);
    ASSERT_TRUE(QTest::qWaitFor([&] { return publisher->brokerConnected(); }, 5000));
    // Asks the broker afresh at each call, sorted so that the result can be compared with a fixed
    // list.
    auto topicsKept = [&] {
        QStringList topics;
        for (const auto& message : retainedOn(broker.port(), QStringLiteral("#")))
            topics << message.topic;
        topics.sort();
        return topics;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return !topicsKept().contains(config); }, 5000));
    // The sensor's config was there until then, and was emptied (a retained empty message).
    EXPECT_TRUE(subscriber.messagesOn(config).last().payload.isEmpty());
    // Only the availability is left. No link signal is sent in this test, so there is no link
    // topic, and readings are not retained.
    EXPECT_EQ(topicsKept(), (QStringList{kAvailabilityTopic}));

    options.prefix = QStringLiteral("lab/bench-2");
    publisher->reconfigure(options);
    // Shows that readings go out under the new prefix; it leaves nothing on the broker and so does
    // not disturb the list below.
    feedReadings(1);
    ASSERT_TRUE(subscriber.waitFor(QStringLiteral("lab/bench-2/KP-0042/power"), 1));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // The availability under the old prefix has to be gone as well, or Home Assistant and
            // others would keep seeing a meter that no longer reports there.
            return topicsKept() == QStringList{QStringLiteral("lab/bench-2/KP-0042/availability")};
        },
        5000))
        << topicsKept().join(u' ').toStdString();
}
