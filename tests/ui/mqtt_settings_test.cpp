// The device screen's MQTT section: each saved change applies at once, and the line under the
// fields follows the broker's news.
#include "screens/device_info.h"
#include "screens/mqtt_settings.h"
#include "settings_keys.h"
#include "settings_screens_fixture.h"
#include "widgets/rounded_button.h"

#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>

namespace uitest {
namespace {

// Drives the MQTT section of the device screen by clicks and keys and checks both ends of it: what
// reaches the settings store and what the fake switch is told. In the other direction, the fake's
// show() hands the panel a status, and the tests read the resulting line. The fake's applied
// counter is cumulative within a test, so it reveals a change applied twice as well as one not
// applied.
class MqttSettingsScreen : public SettingsScreensFixture {
protected:
    // Each call goes through showDeviceInfo(), so the tests call this once and keep the reference.
    MqttSettingsPanel& panel() { return *showDeviceInfo().mqttSettings(); }
    // Bound to the inherited program, which is constructed before this member.
    FakeMqttSwitch& publishing = program.mqttSwitch;
};

TEST_F(MqttSettingsScreen, SavedChangesApplyAtOnce) {
    MqttSettingsPanel& section = panel();
    section.publishButton()->click();
    EXPECT_EQ(program.store.read(settings::kMqttEnabled), QStringLiteral("true"));
    // One click gives exactly one apply, in addition to the stored value.
    EXPECT_EQ(publishing.applied, 1);

    QLineEdit* host = section.field(MqttSettingsPanel::HostField);
    host->setFocus();
    // Ten key presses and a Return raise the counter by one, from 1 to 2: the text is applied when
    // the edit is finished, not at each key.
    QTest::keyClicks(host, QStringLiteral("broker.lab"));
    QTest::keyClick(host, Qt::Key_Return);
    EXPECT_EQ(program.store.read(settings::kMqttHost), QStringLiteral("broker.lab"));
    EXPECT_EQ(publishing.applied, 2);
    // Enter again, or leaving the field, with nothing changed: nothing to apply.
    QTest::keyClick(host, Qt::Key_Return);
    // QLineEdit can report a finished edit both on Return and on losing focus, so the panel has to
    // compare with what is saved or one change would be applied again.
    section.tlsButton()->setFocus();
    EXPECT_EQ(publishing.applied, 2);
}

TEST_F(MqttSettingsScreen, PrefixIntervalAndDiscoveryAreSavedAndABadPrefixIsNot) {
    MqttSettingsPanel& section = panel();
    auto type = [&](MqttSettingsPanel::Field which, const QString& text) {
        QLineEdit* field = section.field(which);
        field->setFocus();
        // Without clearing, a second text would mix with the first in the prefix field. With an
        // empty text no key is typed, and Return submits the emptied field.
        field->clear();
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
    };
    type(MqttSettingsPanel::PrefixField, QStringLiteral("lab/bench-2"));
    EXPECT_EQ(program.store.read(settings::kMqttPrefix), QStringLiteral("lab/bench-2"));
    type(MqttSettingsPanel::IntervalField, QStringLiteral("2.5"));
    EXPECT_EQ(program.store.read(settings::kMqttInterval), QStringLiteral("2.5"));
    section.discoveryButton()->click();
    EXPECT_EQ(program.store.read(settings::kMqttDiscovery), QStringLiteral("true"));
    // Checked from the switch's side too, as that is the choice publishing works with.
    EXPECT_TRUE(publishing.choice().discovery);

    // A wildcard in the prefix is not saved; emptied, the prefix is the usual one again.
    type(MqttSettingsPanel::PrefixField, QStringLiteral("lab/+"));
    // MQTT reserves + for subscriptions and forbids it in the topic of a published message. The
    // refused text leaves the earlier prefix in the store.
    EXPECT_EQ(program.store.read(settings::kMqttPrefix), QStringLiteral("lab/bench-2"));
    type(MqttSettingsPanel::PrefixField, QString());
    // The key must be gone, not stored as an empty text, which would still have a value. The usual
    // prefix then comes from choice().
    EXPECT_FALSE(program.store.read(settings::kMqttPrefix).has_value());
    EXPECT_EQ(publishing.choice().prefix, QStringLiteral("korva"));
}

TEST_F(MqttSettingsScreen, TheLineFollowsTheBroker) {
    MqttSettingsPanel& section = panel();
    EXPECT_TRUE(section.statusLabel()->isHidden());
    // The line has to change on the news alone; refresh() is not called here.
    publishing.show(
        {.publishing = true, .brokerUp = false, .broker = QStringLiteral("h:1883"), .problem = {}});
    EXPECT_EQ(section.statusLabel()->text(), QStringLiteral("Connecting to h:1883..."));
    EXPECT_FALSE(section.statusLabel()->isHidden());
    publishing.show(
        {.publishing = true, .brokerUp = true, .broker = QStringLiteral("h:1883"), .problem = {}});
    EXPECT_EQ(section.statusLabel()->text(), QStringLiteral("Publishing to h:1883"));
    S::load(QStringLiteral("zh"));
    // No news arrives after the language change, so refresh() must word the last status anew.
    section.refresh();
    EXPECT_EQ(section.statusLabel()->text(), QStringLiteral("正在发布到 h:1883"));
    // A default status has neither publishing nor a problem, so there is nothing to say and the
    // line hides.
    publishing.show({});
    EXPECT_TRUE(section.statusLabel()->isHidden());
}

TEST_F(MqttSettingsScreen, WhyPublishingDoesNotWorkIsSaid) {
    MqttSettingsPanel& section = panel();
    const QString problem = QStringLiteral("127.0.0.1:1883 not reached (Connection refused), "
                                           "retrying in 4 s");
    // Publishing on and the broker down would otherwise read "Connecting to ..."; a problem text
    // takes its place, word for word.
    publishing.show({.publishing = true,
                     .brokerUp = false,
                     .broker = QStringLiteral("127.0.0.1:1883"),
                     .problem = problem});
    EXPECT_EQ(section.statusLabel()->text(), problem);
    EXPECT_FALSE(section.statusLabel()->isHidden());
}

// At the smallest window the section lies below the fold: switching it shows its status.
TEST_F(MqttSettingsScreen, SwitchingScrollsTheStatusIntoView) {
    DeviceInfo& device = showDeviceInfoInWindow();
    window->resize(800, 600);
    // The new size has to be laid out before the scroll position is set.
    QApplication::processEvents();
    MqttSettingsPanel& section = *device.mqttSettings();
    auto* area = device.findChild<QScrollArea*>();
    ASSERT_NE(area, nullptr);
    // Starts from the top, so that a status in view at the end was brought there by the click.
    area->verticalScrollBar()->setValue(0);
    // Set directly instead of through show(), so the panel learns of the problem from the click
    // itself.
    publishing.current = {.publishing = false,
                          .brokerUp = false,
                          .broker = {},
                          .problem = QStringLiteral("On, but no broker is set")};
    section.publishButton()->click();
    QApplication::processEvents();
    QLabel* status = section.statusLabel();
    // A hidden label's position would say nothing about what the user sees.
    ASSERT_FALSE(status->isHidden());
    // In viewport coordinates, the whole label has to fit. In a viewport 500 high, a label 40 high
    // starting at 480 would end at 519, past the last row 499, and fail.
    const QRect shown(status->mapTo(area->viewport(), QPoint(0, 0)), status->size());
    EXPECT_TRUE(area->viewport()->rect().contains(shown))
        << shown.top() << ".." << shown.bottom() << " in " << area->viewport()->height();
}

} // namespace
} // namespace uitest
