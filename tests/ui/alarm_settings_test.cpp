// The alarm settings on the device screen: threshold fields, the near-full switch, restore.
#include "power_alarms.h"
#include "screens/alarm_settings.h"
#include "screens/readout_settings.h"
#include "settings_keys.h"
#include "settings_screens_fixture.h"

#include <QFocusEvent>
#include <QLineEdit>

namespace uitest {
namespace {

// panel() shows the device screen on each call, so alarm settings that the fields should start
// with must be made before it. inForce() reads what the alarms really use, apart from what the
// fields show and what the store keeps.
class AlarmSettingsScreen : public SettingsScreensFixture {
protected:
    AlarmSettingsPanel& panel() { return *showDeviceInfo().alarmSettings(); }
    const AlarmSettings& inForce() const { return program.figures->alarms().settings(); }
};

// What the user left in the high field, pressing Enter or leaving it, over a high alarm of 1.5 W.
struct Typed {
    // Becomes the test name's suffix, so it must be unique in the list and made of letters, digits
    // or underscores.
    const char* name;
    const char* text;
    bool leaveInsteadOfEnter;
    // The high alarm expected afterwards, in watts; no value means that it is off.
    std::optional<double> watts;
    // The text expected in the field afterwards, in milliwatts: the accepted number without
    // spaces, or the old one after a refusal.
    const char* shown;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Typed.
// Without it a failure would print the raw bytes of the struct.
void PrintTo(const Typed& t, std::ostream* os) {
    *os << t.name;
}

class ThresholdField : public AlarmSettingsScreen, public ::testing::WithParamInterface<Typed> {};

TEST_P(ThresholdField, AppliesAValidPowerAndRevertsAnythingElse) {
    ASSERT_TRUE(program.figures->setAlarmSettings(AlarmSettings{std::nullopt, 1.5, false}));
    QLineEdit* field = panel().highField();
    // The field works in milliwatts and the setting in watts, so 1.5 W appears as 1500.
    EXPECT_EQ(field->text(), QStringLiteral("1500"));
    // setText() does not consult the validator, so texts that could not be typed key by key still
    // reach the code that applies the field.
    field->setText(QString::fromUtf8(GetParam().text));
    if (GetParam().leaveInsteadOfEnter) {
        // Sent straight to the field, so this case does not depend on the window being active or
        // on another widget taking the focus.
        QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(field, &leave);
    } else {
        QTest::keyClick(field, Qt::Key_Return);
    }
    EXPECT_EQ(inForce().highWatts, GetParam().watts);
    EXPECT_EQ(field->text(), QString::fromUtf8(GetParam().shown));
    // A threshold is stored exactly when it is on: a refused text leaves the stored 1.5 W alone,
    // while an empty field removes the key.
    EXPECT_EQ(store.read(settings::kAlarmHigh).has_value(), GetParam().watts.has_value());
}

// Empty turns the alarm off, but zero does not: it is refused like a negative number. 750.5 mW
// becomes 0.7505 W, 200000 mW (200 W) is too large, and a decimal comma does not make a number.
INSTANTIATE_TEST_SUITE_P(Texts, ThresholdField,
                         ::testing::Values(Typed{"NewValueOnEnter", "2000", false, 2.0, "2000"},
                                           Typed{"NewValueOnLeaving", "750.5", true, 0.7505,
                                                 "750.5"},
                                           Typed{"SpacesAround", " 12.5 ", false, 0.0125, "12.5"},
                                           Typed{"EmptyIsOff", "", false, std::nullopt, ""},
                                           Typed{"ZeroReverts", "0", false, 1.5, "1500"},
                                           Typed{"NegativeReverts", "-5", true, 1.5, "1500"},
                                           Typed{"TooLargeReverts", "200000", false, 1.5, "1500"},
                                           Typed{"NoNumberReverts", "1,5", false, 1.5, "1500"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AlarmSettingsScreen, TheLowFieldSetsTheLowAlarm) {
    QLineEdit* field = panel().lowField();
    EXPECT_TRUE(field->text().isEmpty());
    EXPECT_EQ(field->placeholderText(), QStringLiteral("Off"));
    // Real key presses, which pass through the validator, unlike the setText() of the threshold
    // cases.
    QTest::keyClicks(field, QStringLiteral("12.5"));
    // Key_Enter is the keypad's key and Key_Return, used above, the main one; both must apply the
    // field.
    QTest::keyClick(field, Qt::Key_Enter);
    EXPECT_EQ(inForce().lowWatts, 0.0125);
    // Stored in watts, as the setting is held: 12.5 mW is written as 0.0125.
    EXPECT_EQ(store.read(settings::kAlarmLow), QStringLiteral("0.0125"));
}

TEST_F(AlarmSettingsScreen, TheValidatorKeepsLettersOut) {
    QLineEdit* field = panel().lowField();
    // The validator drops the x alone and the keys around it still arrive, so 1, x, 5 leaves 15.
    QTest::keyClicks(field, QStringLiteral("1x5"));
    EXPECT_EQ(field->text(), QStringLiteral("15"));
}

TEST_F(AlarmSettingsScreen, NearFullScaleSwitchesOnAndOff) {
    RoundedButton* button = panel().nearFullButton();
    EXPECT_EQ(button->text(), QStringLiteral("Off"));
    button->click();
    EXPECT_TRUE(inForce().nearFullScale);
    EXPECT_EQ(button->text(), QStringLiteral("On"));
    EXPECT_EQ(store.read(settings::kAlarmNearFullScale), QStringLiteral("true"));
    button->click();
    EXPECT_FALSE(inForce().nearFullScale);
    EXPECT_EQ(button->text(), QStringLiteral("Off"));
    // Switching off removes the key instead of storing "false", so off and never set look the same
    // in the store.
    EXPECT_FALSE(store.read(settings::kAlarmNearFullScale).has_value());
}

TEST_F(AlarmSettingsScreen, RestoreDefaultTurnsEveryAlarmOff) {
    // All three alarms are set first, so that a restore which forgets one of them is noticed.
    ASSERT_TRUE(program.figures->setAlarmSettings(AlarmSettings{0.0125, 1.5, true}));
    DeviceInfo& info = showDeviceInfo();
    info.restoreButton()->click();
    EXPECT_EQ(inForce(), AlarmSettings{});
    // Restoring must also remove the stored keys; otherwise the old alarms would come back at the
    // next start.
    for (const QString& key :
         {settings::kAlarmLow, settings::kAlarmHigh, settings::kAlarmNearFullScale})
        EXPECT_FALSE(store.read(key).has_value()) << key.toStdString();
    EXPECT_TRUE(info.alarmSettings()->lowField()->text().isEmpty());
    EXPECT_TRUE(info.alarmSettings()->highField()->text().isEmpty());
    EXPECT_EQ(info.alarmSettings()->nearFullButton()->text(), QStringLiteral("Off"));
}

TEST_F(AlarmSettingsScreen, ARebuildLeavesAFieldBeingEditedAlone) {
    ASSERT_TRUE(program.figures->setAlarmSettings(AlarmSettings{std::nullopt, 1.5, false}));
    DeviceInfo& info = showDeviceInfo();
    info.activateWindow();
    // A widget gets the keyboard focus only in an active window, and the focus is what marks the
    // field as being edited.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&info));
    QLineEdit* field = info.alarmSettings()->highField();
    field->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([field] { return field->hasFocus(); }, 1000));
    // Not yet confirmed, so the alarm in force is still 1.5 W. A rebuild that refreshed this field
    // would put 1500 back under the user's hands.
    field->setText(QStringLiteral("17"));
    info.outerSetState(); // the device screen rebuilds at every reading
    EXPECT_EQ(field->text(), QStringLiteral("17"));
}

TEST_F(AlarmSettingsScreen, RowsSitUnderTheReadoutRightOfTheSettingsAndSpeakChinese) {
    DeviceInfo& info = showDeviceInfo();
    AlarmSettingsPanel* alarms = info.alarmSettings();
    EXPECT_EQ(alarms->rowLabel(AlarmSettingsPanel::LowRow)->text(),
              QStringLiteral("     Low alarm:"));
    EXPECT_EQ(alarms->rowLabel(AlarmSettingsPanel::HighRow)->text(),
              QStringLiteral("     High alarm:"));
    EXPECT_EQ(alarms->rowLabel(AlarmSettingsPanel::NearFullRow)->text(),
              QStringLiteral("     Near full scale:"));
    // The widgets compared have different parents, so their corners are all mapped to the screen
    // before their positions are compared.
    const auto topIn = [&info](QWidget* widget) { return widget->mapTo(&info, QPoint(0, 0)); };
    // Under the readout settings, in the column right of the settings.
    QWidget* readoutHeading = info.readoutSettings()->heading();
    EXPECT_EQ(topIn(alarms->heading()).x(), topIn(readoutHeading).x());
    // The top plus the height less one is the panel's last pixel row. With a top of 40 and a
    // height of 100 that is 139, so the heading may start at 140 but not above.
    EXPECT_GT(topIn(alarms->heading()).y(),
              topIn(info.readoutSettings()).y() + info.readoutSettings()->height() - 1);
    RoundedButton* change = info.changeButton(DeviceInfo::ChartRow);
    EXPECT_GT(topIn(alarms).x(), topIn(change).x() + change->width());

    // The panel and its labels are read through the pointers taken before the click, so the change
    // of language must relabel them in place.
    info.chineseButton()->click();
    EXPECT_EQ(alarms->heading()->text(), QStringLiteral("报警"));
    EXPECT_EQ(alarms->rowLabel(AlarmSettingsPanel::HighRow)->text(),
              QStringLiteral("     高功率报警:"));
    EXPECT_EQ(alarms->nearFullButton()->text(), QStringLiteral("关"));
}

} // namespace
} // namespace uitest
