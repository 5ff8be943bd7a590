// Publishing switched and moved while the program runs, as the Device screen does it, against
// two real brokers.
#include "console_capture.h"
#include "mqtt_messages.h"
#include "mqtt_publisher.h"
#include "mqtt_publishing.h"
#include "program_on_fakes.h"
#include "settings_keys.h"
#include "test_broker.h"
#include "test_subscriber.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {
const QString kPowerTopic = QStringLiteral("korva/KP-0042/power");
const QString kStatusTopic = QStringLiteral("korva/KP-0042/status");

class MqttPublishingTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!TestBroker::available())
            GTEST_SKIP() << "no mosquitto broker at " KORVA_MOSQUITTO " (scripts/setup --dev)";
        program.data->serialNumber = QStringLiteral("KP-0042");
        ASSERT_TRUE(first.start());
        ASSERT_TRUE(second.start());
    }

    // What the Device screen saves when the user switches publishing on with this broker.
    void save(bool on, const TestBroker& broker) {
        if (on)
            program.store.write(settings::kMqttEnabled, QStringLiteral("true"));
        else
            program.store.remove(settings::kMqttEnabled);
        program.store.write(settings::kMqttHost, QStringLiteral("127.0.0.1"));
        program.store.write(settings::kMqttPort, QString::number(broker.port()));
    }
    void feedReadings(int count, int firstPower = 100) {
        for (int i = 0; i < count; ++i)
            program.data->update(QByteArray("PO") + QByteArray::number(firstPower + i) + "\r\n");
    }
    [[nodiscard]] static double powerOf(const TestSubscriber::Message& message) {
        return QJsonDocument::fromJson(message.payload)
            .object()
            .value(QStringLiteral("power_mW"))
            .toDouble();
    }
    [[nodiscard]] static bool waitBrokerUp(const MqttPublishing& publishing) {
        return QTest::qWaitFor([&] { return publishing.state().brokerUp; }, 5000);
    }

    ConsoleCapture console;
    ProgramOnFakes program;
    TestBroker first;
    TestBroker second;
};

TEST_F(MqttPublishingTest, SwitchedOnMovedAndOffWhileRunning) {
    TestSubscriber atFirst(first.port(), QStringLiteral("korva/#"));
    TestSubscriber atSecond(second.port(), QStringLiteral("korva/#"));
    ASSERT_TRUE(atFirst.waitSubscribed());
    ASSERT_TRUE(atSecond.waitSubscribed());

    MqttPublishing publishing(*program.data, *program.bleManager, program.store, std::nullopt);
    EXPECT_FALSE(publishing.state().publishing);
    EXPECT_EQ(publishing.publisher(), nullptr);
    QSignalSpy changes(&publishing, &MqttSwitch::changed);

    save(true, first);
    publishing.applySaved();
    EXPECT_TRUE(publishing.state().publishing);
    EXPECT_EQ(publishing.state().broker, QStringLiteral("127.0.0.1:%1").arg(first.port()));
    ASSERT_TRUE(waitBrokerUp(publishing));
    EXPECT_GE(changes.count(), 2); // applied, then the broker took it
    feedReadings(5);
    ASSERT_TRUE(atFirst.waitFor(kPowerTopic, 5));

    // Another broker: the first is told "offline", the readings go on at the second.
    save(true, second);
    publishing.applySaved();
    ASSERT_TRUE(waitBrokerUp(publishing));
    feedReadings(5);
    ASSERT_TRUE(atSecond.waitFor(kPowerTopic, 5));
    ASSERT_TRUE(atFirst.waitFor(kStatusTopic, 1));
    EXPECT_EQ(atFirst.messagesOn(kStatusTopic).last().payload, mqtt_messages::kOffline);
    EXPECT_EQ(atFirst.messagesOn(kPowerTopic).size(), 5);

    save(false, second);
    publishing.applySaved();
    EXPECT_FALSE(publishing.state().publishing);
    EXPECT_TRUE(publishing.state().broker.isEmpty());
    ASSERT_TRUE(atSecond.waitFor(kStatusTopic, 2));
    EXPECT_EQ(atSecond.messagesOn(kStatusTopic).last().payload, mqtt_messages::kOffline);
    feedReadings(5, 500);
    // Switched on again: only readings from then on are published.
    save(true, second);
    publishing.applySaved();
    ASSERT_TRUE(waitBrokerUp(publishing));
    feedReadings(1, 900);
    ASSERT_TRUE(atSecond.waitFor(kPowerTopic, 6));
    EXPECT_DOUBLE_EQ(powerOf(atSecond.messagesOn(kPowerTopic).at(5)), 900.0);
}

TEST_F(MqttPublishingTest, TheCommandLineBrokerWinsAtStart) {
    save(true, first);
    MqttOptions commandLine;
    commandLine.enabled = true;
    commandLine.host = QStringLiteral("127.0.0.1");
    commandLine.port = second.port();
    MqttPublishing publishing(*program.data, *program.bleManager, program.store, commandLine);
    EXPECT_EQ(publishing.state().broker, QStringLiteral("127.0.0.1:%1").arg(second.port()));
    EXPECT_TRUE(waitBrokerUp(publishing));
}

TEST_F(MqttPublishingTest, ChangesWhileOffMakeNoClient) {
    MqttPublishing publishing(*program.data, *program.bleManager, program.store, std::nullopt);
    save(false, first);
    publishing.applySaved();
    EXPECT_EQ(publishing.publisher(), nullptr);
    EXPECT_FALSE(publishing.state().publishing);
}

} // namespace
