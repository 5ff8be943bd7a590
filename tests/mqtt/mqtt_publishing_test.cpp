// Publishing switched and moved while the program runs, as the Device screen does it, against
// two real brokers.
#include "console_capture.h"
#include "l10n.h"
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
// The middle level is the serial number SetUp gives the program; the two must stay equal, or the
// waits on these topics run out.
const QString kPowerTopic = QStringLiteral("korva/KP-0042/power");
const QString kStatusTopic = QStringLiteral("korva/KP-0042/availability");

// Each test builds its own MqttPublishing on the fixture's fakes as a local, so it is gone before
// the program and brokers it refers to.
class MqttPublishingTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!TestBroker::available())
            GTEST_SKIP() << "no mosquitto broker at " KORVA_MOSQUITTO " (scripts/setup --dev)";
        // Set before a test creates its MqttPublishing, since the expected topics carry this
        // serial.
        program.data->serialNumber = QStringLiteral("KP-0042");
        ASSERT_TRUE(first.start());
        ASSERT_TRUE(second.start());
    }

    // The Device screen's choice of `broker`, switched on or off.
    static MqttChoice choiceOf(bool on, const TestBroker& broker) {
        MqttChoice choice;
        choice.publishing = on;
        choice.host = QStringLiteral("127.0.0.1");
        choice.port = broker.port();
        return choice;
    }
    // Feeds consecutive power lines through the record's own parser: feedReadings(5, 500) gives
    // PO500 to PO504, each ended by CR LF.
    void feedReadings(int count, int firstPower = 100) {
        for (int i = 0; i < count; ++i)
            program.data->update(QByteArray("PO") + QByteArray::number(firstPower + i) + "\r\n");
    }
    // A payload that is not a JSON object, or has no number under the key, gives 0.0, so it fails
    // a comparison with a fed value instead of stopping the test.
    [[nodiscard]] static double powerOf(const TestSubscriber::Message& message) {
        return QJsonDocument::fromJson(message.payload)
            .object()
            .value(QStringLiteral("power_mW"))
            .toDouble();
    }
    // Polls while processing Qt events, so the publishing object can react during the wait; false
    // after 5 s.
    [[nodiscard]] static bool waitBrokerUp(const MqttPublishing& publishing) {
        return QTest::qWaitFor([&] { return publishing.state().brokerUp; }, 5000);
    }

    // Members are destroyed in reverse order: the brokers go first, then the program, and the
    // capture last.
    ConsoleCapture console;
    ProgramOnFakes program;
    TestBroker first;
    TestBroker second;
};

TEST_F(MqttPublishingTest, SwitchedOnMovedAndOffWhileRunning) {
    // Both subscriptions stand before anything is published, so the exact message counts below
    // miss nothing.
    TestSubscriber atFirst(first.port(), QStringLiteral("korva/#"));
    TestSubscriber atSecond(second.port(), QStringLiteral("korva/#"));
    ASSERT_TRUE(atFirst.waitSubscribed());
    ASSERT_TRUE(atSecond.waitSubscribed());

    // No command line options and nothing saved in the store: publishing starts switched off,
    // without a publisher.
    MqttPublishing publishing(*program.data, *program.bleManager, program.clock, program.store,
                              std::nullopt);
    EXPECT_FALSE(publishing.state().publishing);
    EXPECT_EQ(publishing.publisher(), nullptr);
    QSignalSpy changes(&publishing, &MqttSwitch::changed);

    ASSERT_TRUE(publishing.setChoice(choiceOf(true, first)));
    EXPECT_TRUE(publishing.state().publishing);
    EXPECT_EQ(publishing.state().broker, QStringLiteral("127.0.0.1:%1").arg(first.port()));
    ASSERT_TRUE(waitBrokerUp(publishing));
    EXPECT_GE(changes.count(), 2); // applied, then the broker took it
    // Fed only once the broker is up, so all five can be expected to arrive.
    feedReadings(5);
    ASSERT_TRUE(atFirst.waitFor(kPowerTopic, 5));

    // Another broker: the first is told "offline", the readings go on at the second.
    ASSERT_TRUE(publishing.setChoice(choiceOf(true, second)));
    ASSERT_TRUE(waitBrokerUp(publishing));
    feedReadings(5);
    ASSERT_TRUE(atSecond.waitFor(kPowerTopic, 5));
    ASSERT_TRUE(atFirst.waitFor(kStatusTopic, 1));
    EXPECT_EQ(atFirst.messagesOn(kStatusTopic).last().payload, mqtt_messages::kOffline);
    // Still the five from before the move; a sixth would mean that a reading of the second batch
    // went to the old broker.
    EXPECT_EQ(atFirst.messagesOn(kPowerTopic).size(), 5);

    ASSERT_TRUE(publishing.setChoice(choiceOf(false, second)));
    EXPECT_FALSE(publishing.state().publishing);
    EXPECT_TRUE(publishing.state().broker.isEmpty());
    // Two, because a status message sent while publishing was on comes before the offline one.
    ASSERT_TRUE(atSecond.waitFor(kStatusTopic, 2));
    EXPECT_EQ(atSecond.messagesOn(kStatusTopic).last().payload, mqtt_messages::kOffline);
    // Values 500 to 504 are fed while publishing is off and differ from all others, so one that
    // was held back and sent later would show.
    feedReadings(5, 500);
    // Switched on again: only readings from then on are published.
    ASSERT_TRUE(publishing.setChoice(choiceOf(true, second)));
    ASSERT_TRUE(waitBrokerUp(publishing));
    feedReadings(1, 900);
    // Five readings from before the switch-off plus the new one. Index 5 is the sixth message: 900
    // if the readings fed while off were dropped, 500 if they were queued.
    ASSERT_TRUE(atSecond.waitFor(kPowerTopic, 6));
    EXPECT_DOUBLE_EQ(powerOf(atSecond.messagesOn(kPowerTopic).at(5)), 900.0);
}

TEST_F(MqttPublishingTest, TheCommandLineBrokerWinsAtStart) {
    // The saved choice names the first broker and the command line the second, so the address in
    // the state tells which of them was used.
    ASSERT_TRUE(mqtt_choice::save(program.store, choiceOf(true, first)));
    MqttOptions commandLine;
    commandLine.enabled = true;
    commandLine.host = QStringLiteral("127.0.0.1");
    commandLine.port = second.port();
    // No setChoice follows: the constructor alone has to start publishing.
    MqttPublishing publishing(*program.data, *program.bleManager, program.clock, program.store,
                              commandLine);
    EXPECT_EQ(publishing.state().broker, QStringLiteral("127.0.0.1:%1").arg(second.port()));
    EXPECT_TRUE(waitBrokerUp(publishing));
}

TEST_F(MqttPublishingTest, ChangesWhileOffMakeNoClient) {
    MqttPublishing publishing(*program.data, *program.bleManager, program.clock, program.store,
                              std::nullopt);
    // The choice carries a complete broker address, so only its publishing flag keeps a client
    // from being made.
    ASSERT_TRUE(publishing.setChoice(choiceOf(false, first)));
    EXPECT_EQ(publishing.publisher(), nullptr);
    EXPECT_FALSE(publishing.state().publishing);
}

TEST_F(MqttPublishingTest, TheStatusSaysWhyNothingIsPublishedAndWhatComesNext) {
    MqttPublishing publishing(*program.data, *program.bleManager, program.clock, program.store,
                              std::nullopt);
    // Host left unset: the choice is accepted, and the missing broker is reported through the
    // state's problem text.
    MqttChoice noBroker;
    noBroker.publishing = true;
    ASSERT_TRUE(publishing.setChoice(noBroker));
    EXPECT_EQ(publishing.state().problem, S::current().mqttNoBroker());

    // A port nobody listens on: refused at once, retried with growing waits.
    first.stop();
    ASSERT_TRUE(publishing.setChoice(choiceOf(true, first)));
    // Kept as text so that the restarted broker can be checked against the same address.
    const QString where = QStringLiteral("127.0.0.1:%1").arg(first.port());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !publishing.state().problem.isEmpty(); }, 5000));
    const QString problem = publishing.state().problem;
    // Only the fixed words are compared, as the reason in brackets and the length of the wait can
    // vary.
    EXPECT_TRUE(problem.startsWith(where + QStringLiteral(" not reached (")))
        << problem.toStdString();
    EXPECT_TRUE(problem.contains(QStringLiteral("retrying in "))) << problem.toStdString();
    EXPECT_FALSE(publishing.state().brokerUp);

    // The broker comes: the problem goes.
    ASSERT_TRUE(first.start());
    // The publisher retries the address it was given, so a broker back on another port would never
    // be found.
    ASSERT_EQ(QStringLiteral("127.0.0.1:%1").arg(first.port()), where);
    // Longer than the 5 s of waitBrokerUp, because the waits between attempts have grown and the
    // next attempt may come well after the broker is back.
    EXPECT_TRUE(QTest::qWaitFor([&] { return publishing.state().brokerUp; }, 40000));
    EXPECT_TRUE(publishing.state().problem.isEmpty());
}

} // namespace
