// The device screen's triggered logging: typed values applied and saved, values out of their
// limits refused with the limits shown, and the home screen's badge while armed.
#include "data_process.h"
#include "screens/device_info.h"
#include "screens/home_page.h"
#include "screens/trigger_settings.h"
#include "settings_keys.h"
#include "settings_screens_fixture.h"
#include "theme.h"
#include "widgets/trigger_badge.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QTest>

namespace uitest {
namespace {

// Types values into the Device screen's trigger fields and follows each one to the settings store,
// the running data processing, the panel's status line and the home screen's badge. A refused
// value must leave the one in force untouched and say why. The parameterized suite at the end arms
// the same settings directly through the controls and saves pictures of both screens. Showing a
// page replaces the one before it, so widgets are fetched again after each change of screen.
class TriggerSettingsScreen : public SettingsScreensFixture {
protected:
    TriggerSettingsPanel& panel() { return *showDeviceInfo().triggerSettings(); }
    static void type(QLineEdit* field, const QString& text) {
        // setText() alone does not finish an edit; the Return key does, and that is when the panel
        // takes the value.
        field->setText(text);
        QTest::keyClick(field, Qt::Key_Return);
    }
};

TEST_F(TriggerSettingsScreen, AThresholdArmsItAndTheHomeScreenShowsIt) {
    TriggerSettingsPanel& trigger = panel();
    QLineEdit* threshold = trigger.field(TriggerSettingsPanel::ThresholdField);
    EXPECT_TRUE(threshold->text().isEmpty()) << "off by default";
    EXPECT_EQ(threshold->placeholderText(), QStringLiteral("Off"));
    // Hysteresis and hold show their defaults even while the empty threshold keeps the trigger
    // off.
    EXPECT_EQ(trigger.field(TriggerSettingsPanel::HysteresisField)->text(), QStringLiteral("10"));
    EXPECT_EQ(trigger.field(TriggerSettingsPanel::HoldField)->text(), QStringLiteral("5"));
    EXPECT_FALSE(trigger.status()->isVisible());

    type(threshold, QStringLiteral("10"));
    EXPECT_EQ(store.read(settings::kTriggerThreshold), QStringLiteral("10"));
    // No reading has been fed, so the trigger is armed and waiting.
    EXPECT_EQ(program.data->triggerState(), TriggeredRows::State::Armed);
    EXPECT_EQ(trigger.status()->text(), QStringLiteral("Trigger armed: > 10 mW"));
    // A second, independent filter: the badge below has to name both, joined by a dot.
    type(trigger.field(TriggerSettingsPanel::ChangesField), QStringLiteral("5"));
    EXPECT_EQ(program.data->changesOnly(), 5.0);

    HomePage& home = showHome();
    ASSERT_NE(home.triggerBadge(), nullptr);
    EXPECT_TRUE(home.triggerBadge()->isVisible());
    EXPECT_EQ(home.triggerBadge()->text(),
              QStringLiteral("Trigger armed: > 10 mW · Changes only: > 5 %"));

    // Emptied, both are off and the badge goes.
    type(panel().field(TriggerSettingsPanel::ThresholdField), QString());
    type(panel().field(TriggerSettingsPanel::ChangesField), QString());
    // An empty field means off, not zero and not a refused value.
    EXPECT_EQ(program.data->triggerState(), TriggeredRows::State::Off);
    EXPECT_FALSE(showHome().triggerBadge()->isVisible());
}

TEST_F(TriggerSettingsScreen, AValueOutOfItsLimitsIsRefusedAndTheLimitsShown) {
    TriggerSettingsPanel& trigger = panel();
    QLineEdit* hysteresis = trigger.field(TriggerSettingsPanel::HysteresisField);
    // 95 is a number but beyond the limit, so the field falls back to 10 and the data keeps 10.0.
    type(hysteresis, QStringLiteral("95"));
    EXPECT_EQ(hysteresis->text(), QStringLiteral("10")) << "back to the value in force";
    EXPECT_EQ(program.data->trigger().hysteresisPercent, 10.0);
    // The status line is hidden while the trigger is off, yet a refusal still has to be seen.
    EXPECT_TRUE(trigger.status()->isVisible());
    EXPECT_TRUE(trigger.status()->text().startsWith(QStringLiteral("Not applied:")));
    // Text that is no number is refused in the same way, and the hold time stays at 5 s.
    type(trigger.field(TriggerSettingsPanel::HoldField), QStringLiteral("x"));
    EXPECT_EQ(program.data->trigger().holdS, 5.0);
    // An accepted value also clears the refusal, which hides the status line again.
    type(trigger.field(TriggerSettingsPanel::HoldField), QStringLiteral("2.5"));
    EXPECT_EQ(program.data->trigger().holdS, 2.5);
    EXPECT_FALSE(trigger.status()->isVisible()) << "the trigger is still off";
}

// The section and the home screen's badge at 800 x 600 in both languages, for a visual check;
// only when KORVA_SCREENSHOT_DIR names the folder to write to.
class TriggerScreenshot : public TriggerSettingsScreen,
                          public ::testing::WithParamInterface<const char*> {};

TEST_P(TriggerScreenshot, Renders) {
    const QString folder = qEnvironmentVariable("KORVA_SCREENSHOT_DIR");
    // Without a folder the test is skipped, not failed, so ordinary runs write no files.
    if (folder.isEmpty())
        GTEST_SKIP() << "KORVA_SCREENSHOT_DIR is not set";
    Theme::apply(*qobject_cast<QApplication*>(QCoreApplication::instance()));
    // The language must be loaded before the screens are built; the fixture's TearDown puts
    // English back.
    S::load(QString::fromLatin1(GetParam()));
    // Both filters are on, so the badge is drawn at its longest, the harder case for a narrow
    // window.
    ASSERT_TRUE(program.controls->setTrigger({10.0, 10.0, 5.0}));
    ASSERT_TRUE(program.controls->setChangesOnly(5.0));
    auto& info = *qobject_cast<DeviceInfo*>(&showPage(DeviceInfoPageIndex, QSize(800, 600)));
    info.triggerSettings()->refresh();
    QScrollArea* area = info.findChild<QScrollArea*>();
    ASSERT_NE(area, nullptr);
    // Lets the layout settle first, since scrolling to the section needs its final position.
    QApplication::processEvents();
    area->ensureWidgetVisible(info.triggerSettings(), 0, 0);
    // The scrolled position has to be in place before the grab.
    QApplication::processEvents();
    const QString lang = QString::fromLatin1(GetParam());
    EXPECT_TRUE(info.grab().save(QDir(folder).filePath("trigger_device_" + lang + ".png")));
    // This destroys the Device screen, so its picture must be saved before this point.
    HomePage& home = showHome(QSize(800, 600));
    home.triggerBadge()->refresh();
    QApplication::processEvents();
    EXPECT_TRUE(home.grab().save(QDir(folder).filePath("trigger_home_" + lang + ".png")));
}

// Each value is both the language to load and the end of the file name, as in trigger_home_zh.png.
INSTANTIATE_TEST_SUITE_P(Languages, TriggerScreenshot, ::testing::Values("en", "zh"));

} // namespace
} // namespace uitest
