// The delivered energy on the home and tuning screens: off until the Device screen's "Show
// energy" switches it on (saved), then the run's energy and the energy since Reset energy in the
// statistics line's style; off again, each screen is as it was, pixel for pixel.
#include "reading_figures.h"
#include "screens/energy_setting.h"
#include "screens/tuning_page.h"
#include "settings_keys.h"
#include "settings_screens_fixture.h"
#include "widgets/energy_line.h"

#include <QImage>

namespace uitest {
namespace {

class EnergyLineTest : public SettingsScreensFixture {
protected:
    [[nodiscard]] EnergyLine* lineOf(ScreenFrame& frame) const {
        if (auto* home = qobject_cast<HomePage*>(&frame))
            return home->energyLine();
        return qobject_cast<TuningPage*>(&frame)->energyLine();
    }
    // 500 mW every 100 ms for `seconds`: 0.5 J a second.
    void feedHalfAWatt(int seconds) {
        for (int i = 0; i < seconds * 10; ++i) {
            feedMeter("PO500.00\r\n");
            clock.advance(100 - 2 * kScreenFrameMilliseconds);
        }
    }
    // As the Device screen's switch does it; the window lays the screen out again.
    void setShown(bool on) {
        program.controls->showEnergy(on);
        endFrames();
        QApplication::processEvents();
    }
    // The line hidden, shown with the figures as of now, and hidden again: the screen as at first.
    void expectShownOnlyWhenOn(ScreenFrame& frame) {
        endFrames();
        EnergyLine* line = lineOf(frame);
        EXPECT_FALSE(line->isVisible());
        const QImage off = frame.grab().toImage();

        setShown(true);
        ASSERT_TRUE(line->isVisible());
        EXPECT_EQ(line->runValue()->text(), QStringLiteral("950.00 mJ"));
        EXPECT_EQ(line->sinceResetValue()->text(), QStringLiteral("950.00 mJ"));
        EXPECT_NE(frame.grab().toImage(), off);

        setShown(false);
        EXPECT_FALSE(line->isVisible());
        EXPECT_EQ(frame.grab().toImage(), off);
    }
};

class EnergyOnScreens : public EnergyLineTest, public ::testing::WithParamInterface<int> {};

TEST_P(EnergyOnScreens, ShowsOnlyWhenSwitchedOnAndLeavesTheScreenAsItWasWhenOff) {
    feedMeter("RA1\r\n");
    feedHalfAWatt(2); // 20 readings: 1.9 s
    for (const QSize size : {QSize(1152, 864), QSize(800, 600)}) {
        SCOPED_TRACE(size.width());
        expectShownOnlyWhenOn(showPage(GetParam(), size));
    }
}

TEST_P(EnergyOnScreens, ResetEnergyZeroesTheSumSinceTheResetAndKeepsTheRuns) {
    setShown(true);
    // The home screen shows the figures as often as its readout: here at every reading.
    ASSERT_TRUE(program.controls->setRefreshDivider(1).done());
    ScreenFrame& frame = showPage(GetParam());
    feedMeter("RA1\r\n");
    feedHalfAWatt(1);
    feedMeter("PO500.00\r\n");
    EnergyLine* line = lineOf(frame);
    ASSERT_EQ(line->runValue()->text(), QStringLiteral("500.00 mJ"));
    line->resetButton()->click();
    endFrames();
    EXPECT_EQ(line->sinceResetValue()->text(), QStringLiteral("0.00 mJ"));
    EXPECT_EQ(line->runValue()->text(), QStringLiteral("500.00 mJ"));
    EXPECT_EQ(program.figures->energy().sinceResetJoules(), 0.0);
}

TEST_P(EnergyOnScreens, SpeaksTheLanguageOfTheWindow) {
    S::load(QStringLiteral("zh"));
    setShown(true);
    ScreenFrame& frame = showPage(GetParam());
    EnergyLine* line = lineOf(frame);
    EXPECT_EQ(line->findChild<QLabel*>()->text(), QStringLiteral("能量: "));
    EXPECT_EQ(line->resetButton()->text(), QStringLiteral("能量复位"));
    EXPECT_EQ(line->resetButton()->accessibleName(), QStringLiteral("能量复位"));
}

INSTANTIATE_TEST_SUITE_P(Screens, EnergyOnScreens,
                         ::testing::Values(int(HomePageIndex), int(TuningPageIndex)),
                         [](const auto& info) { return pageName(info.param); });

// The Device screen's switch: off at first, saved at once, shown after a restart, and removed
// by Restore Default.
TEST_F(EnergyLineTest, TheDeviceScreensSwitchSavesTheChoiceAndRestoreDefaultRemovesIt) {
    DeviceInfo& info = showDeviceInfo();
    RoundedButton* button = info.energySetting()->switchButton();
    EXPECT_EQ(info.energySetting()->label()->text(), QStringLiteral("     Show energy:"));
    EXPECT_EQ(button->text(), QStringLiteral("Off"));
    EXPECT_FALSE(store.read(settings::kShowEnergy).has_value());

    button->click();
    EXPECT_EQ(button->text(), QStringLiteral("On"));
    EXPECT_TRUE(button->isChecked());
    EXPECT_EQ(store.read(settings::kShowEnergy), QStringLiteral("true"));
    EXPECT_TRUE(program.figures->energyShown());

    info.restoreButton()->click();
    EXPECT_FALSE(store.read(settings::kShowEnergy).has_value());
    EXPECT_FALSE(program.figures->energyShown());
    EXPECT_EQ(button->text(), QStringLiteral("Off"));
    EXPECT_FALSE(showHome().energyLine()->isVisible());

    // Switched on, the next start shows it on the home screen.
    showDeviceInfo().energySetting()->switchButton()->click();
    screen.reset();
    program.restart();
    EXPECT_TRUE(showHome().energyLine()->isVisible());
}

} // namespace
} // namespace uitest
