// A run of two meters and a channel derived from them, published to a real broker: each meter
// under its own id with its own availability and link, the channel under the first meter's id.
#include "console_capture.h"
#include "derived_channels.h"
#include "meter_set.h"
#include "mqtt_messages.h"
#include "mqtt_publisher.h"
#include "mqtt_publishing.h"
#include "program_on_fakes.h"
#include "test_broker.h"
#include "test_subscriber.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <gtest/gtest.h>

namespace {
// The first meter has index 0 and the second index 1, in MeterSet, in MqttPublishing::publisher()
// and in kSerials alike.
const QString kFirst = QStringLiteral("C8:47:8C:00:12:34");
const QString kSecond = QStringLiteral("C8:47:8C:00:00:02");
const QString kSerials[] = {QStringLiteral("KP-0042"), QStringLiteral("KP-0077")};

QJsonObject json(const TestSubscriber::Message& message) {
    return QJsonDocument::fromJson(message.payload).object();
}

class MqttMeters : public ::testing::Test {
protected:
    // The order matters: the broker runs and the subscriber listens before any publisher exists,
    // so no message is missed, and the meters and channels exist before the publishing follows
    // them.
    void SetUp() override {
        // GTEST_SKIP leaves SetUp and the test body is not run, but TearDown still is; resetting
        // its empty pointers does nothing.
        if (!TestBroker::available())
            GTEST_SKIP() << "no mosquitto broker at " KORVA_MOSQUITTO " (scripts/setup --dev)";
        ASSERT_TRUE(broker.start());
        subscriber = std::make_unique<TestSubscriber>(broker.port(), QStringLiteral("korva/#"));
        ASSERT_TRUE(subscriber->waitSubscribed());

        // Both meters must be known to the fake central before they are connected below.
        program.central.addDevice(FakeCentral::meter(kFirst));
        program.central.addDevice(FakeCentral::meter(kSecond));
        meters = std::make_unique<MeterSet>(
            *program.core,
            InstrumentPorts{program.clock, program.store, program.central, program.notifier},
            InstrumentCore::Places{program.dir.path(), QStringLiteral("test")});
        derived = std::make_unique<DerivedChannels>(*meters, program.clock, QStringLiteral("test"));
        MqttOptions options;
        options.enabled = true;
        options.host = QStringLiteral("127.0.0.1");
        options.port = broker.port();
        publishing = std::make_unique<MqttPublishing>(*program.data, *program.bleManager,
                                                      program.clock, program.store, options);
        publishing->follow(*meters, *derived);

        // The two meters take different ways in: the first is connected through the program's own
        // link manager, the second is added to the set, which gives it index 1.
        program.bleManager->connectDevice(kFirst);
        ASSERT_EQ(meters->add(kSecond), MeterSet::AddResult::Added);
        // The program's clock is moved by hand, while the waits for the broker below take real
        // time.
        program.clock.advance(400);
        for (int i = 0; i < 2; ++i) {
            ASSERT_TRUE(meters->display(i).isConnected) << "meter " << i;
            // The meter says its serial (its id in the topics) and its range.
            program.central.notify(meters->address(i), kMeterCharacteristicUuid,
                                   "XN" + kSerials[i].toUtf8() + "\r\nRA0\r\n");
        }
        // Checked before the wait, whose lambda uses the pointer without a test.
        ASSERT_NE(publishing->publisher(1), nullptr);
        // Each publisher has its own state of the broker connection, so both must be up before a
        // test feeds readings.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return publishing->publisher(0)->brokerConnected() &&
                       publishing->publisher(1)->brokerConnected();
            },
            5000));
    }
    // The reverse of the order in SetUp: the publishing follows the channels and the meters, and
    // the channels refer to the meters, so each goes before what it uses.
    void TearDown() override {
        publishing.reset();
        derived.reset();
        meters.reset();
    }

    // Readings of both meters at the same moments, 100 ms apart.
    void feed(int count, const QByteArray& first, const QByteArray& second) {
        // The clock moves only after both meters have spoken, so the two readings of a round share
        // one moment, which the derived channels combine. Three rounds fall at 0, 100 and 200 ms
        // from the start.
        for (int n = 0; n < count; ++n) {
            program.central.notify(kFirst, kMeterCharacteristicUuid, "PO" + first + "\r\n");
            program.central.notify(kSecond, kMeterCharacteristicUuid, "PO" + second + "\r\n");
            program.clock.advance(100);
        }
    }

    ConsoleCapture console;
    // Members are destroyed in reverse order, so the program and the broker declared here outlive
    // the subscriber and the objects below that refer to them.
    ProgramOnFakes program;
    TestBroker broker;
    std::unique_ptr<TestSubscriber> subscriber;
    std::unique_ptr<MeterSet> meters;
    std::unique_ptr<DerivedChannels> derived;
    std::unique_ptr<MqttPublishing> publishing;
};

// The index of the meter, which also picks its serial from kSerials, and the power in mW that
// feed() gives it.
struct MeterCase {
    int meter;
    double power;
};

// MqttMeters is already a ::testing::Test, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class MqttEveryMeter : public MqttMeters, public ::testing::WithParamInterface<MeterCase> {};

TEST_P(MqttEveryMeter, PublishesUnderItsOwnId) {
    const MeterCase& c = GetParam();
    feed(3, "30.00", "10.00");
    const QString base = QStringLiteral("korva/%1/").arg(kSerials[c.meter]);
    ASSERT_TRUE(subscriber->waitFor(base + "power", 3));
    const QList<TestSubscriber::Message> power = subscriber->messagesOn(base + "power");
    // The wait is over once three readings are there; the exact size then catches one that was
    // published twice or belongs to the other meter.
    EXPECT_EQ(power.size(), 3);
    for (qsizetype i = 0; i < power.size(); ++i) {
        const QJsonObject reading = json(power.at(i));
        EXPECT_DOUBLE_EQ(reading.value("power_mW").toDouble(), c.power);
        // Each meter counts for itself from 1. A counter shared by both would leave gaps here.
        EXPECT_EQ(reading.value("sequence").toInteger(), i + 1);
        EXPECT_EQ(reading.value("unit").toString(), QStringLiteral("mW"));
    }
    EXPECT_EQ(publishing->publisher(c.meter)->id(), kSerials[c.meter]);
    ASSERT_TRUE(subscriber->waitFor(base + "availability", 1));
    EXPECT_EQ(subscriber->messagesOn(base + "availability").last().payload,
              QByteArray(mqtt_messages::kOnline));
    ASSERT_TRUE(subscriber->waitFor(base + "link", 1));
    EXPECT_EQ(subscriber->messagesOn(base + "link").last().payload,
              QByteArray(mqtt_messages::kLinkConnected));
}

// The two powers differ, so a reading sent under the wrong meter's id is noticed by its value.
INSTANTIATE_TEST_SUITE_P(FirstAndAdded, MqttEveryMeter,
                         ::testing::Values(MeterCase{0, 30.0}, MeterCase{1, 10.0}));

TEST_F(MqttMeters, ADerivedChannelPublishesUnderTheFirstMetersId) {
    // The position in the order of adding becomes the last level of the topic: the ratio is
    // derived/0 and the difference derived/1.
    ASSERT_EQ(derived->add({DerivedKind::Ratio, 0, 1, std::nullopt}),
              DerivedChannels::AddResult::Added);
    ASSERT_EQ(derived->add({DerivedKind::Difference, 0, 1, std::nullopt}),
              DerivedChannels::AddResult::Added);
    feed(5, "30.00", "10.00");
    const QString ratioTopic = QStringLiteral("korva/KP-0042/derived/0");
    const QString differenceTopic = QStringLiteral("korva/KP-0042/derived/1");
    // Five rounds are fed but three values are enough; the inputs stay the same, so the last
    // message holds 30 / 10 = 3 and 30 - 10 = 20 whichever round it comes from.
    ASSERT_TRUE(subscriber->waitFor(ratioTopic, 3));
    ASSERT_TRUE(subscriber->waitFor(differenceTopic, 3));
    const QJsonObject ratio = json(subscriber->messagesOn(ratioTopic).last());
    EXPECT_EQ(ratio.value("channel").toString(), derived->name(0));
    EXPECT_EQ(ratio.value("kind").toString(), QStringLiteral("ratio"));
    // A missing or null unit would come back as "?", so the key must be there and hold a string
    // even though a ratio has no unit.
    EXPECT_EQ(ratio.value("unit").toString(QStringLiteral("?")), QString());
    EXPECT_DOUBLE_EQ(ratio.value("value").toDouble(), 3.0);
    EXPECT_TRUE(ratio.value("time_utc").toString().endsWith(u'Z'));
    const QJsonObject difference = json(subscriber->messagesOn(differenceTopic).last());
    EXPECT_EQ(difference.value("kind").toString(), QStringLiteral("difference"));
    EXPECT_EQ(difference.value("unit").toString(), QStringLiteral("mW"));
    EXPECT_DOUBLE_EQ(difference.value("value").toDouble(), 20.0);
    // Nothing of the channels under the second meter's id.
    for (const TestSubscriber::Message& message : subscriber->messages())
        EXPECT_FALSE(message.topic.startsWith(QStringLiteral("korva/KP-0077/derived")))
            << message.topic.toStdString();
}

TEST_F(MqttMeters, ARemovedMeterSaysOfflineAndTheFirstGoesOn) {
    feed(1, "30.00", "10.00");
    const QString availability = QStringLiteral("korva/KP-0077/availability");
    // The first message must be in before the removal, so that the second one below is surely the
    // answer to it.
    ASSERT_TRUE(subscriber->waitFor(availability, 1));
    ASSERT_TRUE(meters->remove(1));
    // The publisher is gone as soon as remove() returns, while its last message still has to
    // travel through the broker.
    EXPECT_EQ(publishing->publisher(1), nullptr);
    ASSERT_TRUE(subscriber->waitFor(availability, 2));
    EXPECT_EQ(subscriber->messagesOn(availability).last().payload,
              QByteArray(mqtt_messages::kOffline));
    feed(2, "31.00", "11.00");
    // One reading before the removal and two after it make three. Waiting for them also gives a
    // stray reading of the removed meter time to arrive before the next check, which expects just
    // the one from before.
    ASSERT_TRUE(subscriber->waitFor(QStringLiteral("korva/KP-0042/power"), 3));
    EXPECT_EQ(subscriber->messagesOn(QStringLiteral("korva/KP-0077/power")).size(), 1);
}
} // namespace
