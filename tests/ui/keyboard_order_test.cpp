// Tab walks every screen's controls as they stand on the screen, top to bottom and left to
// right, and only those: labels, swatches and disabled buttons take no focus.
#include "keyboard_fixture.h"
#include "widgets/connect_button.h"
#include "widgets/wavelength_selector.h"
#include "widgets/wheel_list.h"

#include <QLineEdit>
#include <QPushButton>
#include <algorithm>

namespace uitest {
namespace {

// Walks the focus round each screen with Tab and compares the visited controls, written as class
// and accessible name, with a list kept here. A case holds only the controls peculiar to its
// screen; the fixture puts the connect button before them and this shared tail after them. The
// same list, turned round, serves for Shift+Tab. Separate tests cover a disabled button, the
// wavelength pop-up and the colour page, where the focus must also return to the button that
// opened it.
const QStringList kRangeAndNavigation = {
    "IconButton:Auto",      "IconButton:200mW",   "IconButton:2 W",
    "IconButton:20 W",      "IconButton:Digital", "IconButton:Chart",
    "IconButton:Calibrate", "IconButton:Device",  "IconButton:Tuning"};

// Gives 30 entries: six ST pairs, Zero and Clear, seven SF pairs, then the two data buttons. In
// each pair the edit field comes before its button, and both carry the same name.
QStringList stAndSfControls() {
    QStringList controls;
    for (const char* name : {"STA", "STB", "STC", "STD", "STE", "STF"})
        controls << QStringLiteral("QLineEdit:%1").arg(name)
                 << QStringLiteral("RoundedButton:%1").arg(name);
    controls << "IconButton:Zero"
             << "IconButton:Clear";
    for (const char* name : {"SFA", "SFB", "SFC", "SFD", "SFE", "SFF", "SFG"})
        controls << QStringLiteral("QLineEdit:%1").arg(name)
                 << QStringLiteral("RoundedButton:%1").arg(name);
    return controls << "RoundedButton:Read data"
                    << "RoundedButton:Write data";
}

// The body leaves out the connect button and the range and navigation buttons, which expected()
// adds.
struct OrderCase {
    const char* name;
    friend void PrintTo(const OrderCase& c, std::ostream* out) { *out << c.name; }
    int page;
    bool unlocked; // the calibration screen's unlocked form
    QStringList body;
    bool rangeButtons = true;
    bool energyShown = false; // the Device screen's "Show energy"
};

// The strings must match the accessible names exactly, or the button's text where it has none.
// Device is the longest round at 57 stops (47 here and 10 shared), which stays under tabCycle's
// default limit of 80 steps; a longer screen would need a higher limit.
const OrderCase kOrders[] = {
    {"Home",
     HomePageIndex,
     false,
     {"RoundedButton:Last 60 s", "IconButton:Medium", "IconButton:Zero", "IconButton:Clear",
      "IconButton:Hold", "QPushButton:Wavelength"}},
    {"Chart",
     ChartPageIndex,
     false,
     {"IconButton:Open", "IconButton:Freeze", "IconButton:Mark", "IconButton:Accmulate",
      "RoundedButton:Last 60 s", "IconButton:Medium", "IconButton:Zero", "IconButton:Clear",
      "IconButton:Hold", "QPushButton:Wavelength"}},
    {"CalibrateLocked",
     CalibratePageIndex,
     false,
     {"QLineEdit:Calibration Password", "RoundedButton:Confirm"}},
    {"CalibrateUnlocked", CalibratePageIndex, true, stAndSfControls()},
    {"Device",
     DeviceInfoPageIndex,
     false,
     {"RoundedButton:简体中文", "RoundedButton:English", "RoundedButton:Power Digital Change",
      "RoundedButton:Power Progress Change", "RoundedButton:Power Curves Change",
      "RoundedButton:Session logs Choose", "RoundedButton:Session logs Open",
      "RoundedButton:Logging interval Every reading", "RoundedButton:Logging interval 1 s",
      "RoundedButton:Logging interval 10 s", "RoundedButton:Logging interval 1 min",
      "RoundedButton:Logging interval 10 min", "RoundedButton:Logging interval 1 h",
      "RoundedButton:Stability test Run a test", "RoundedButton:Restore Default",
      "RoundedButton:Unit W/mW", "RoundedButton:Unit dBm", "RoundedButton:Unit dB",
      "RoundedButton:Unit %", "RoundedButton:Set reference", "QLineEdit:Correction factor",
      "RoundedButton:Averaging Off", "RoundedButton:Averaging Readings",
      "RoundedButton:Averaging Seconds",
      // The averaging field is greyed out while averaging is off.
      "RoundedButton:Show energy", "QLineEdit:Low alarm (mW)", "QLineEdit:High alarm (mW)",
      "RoundedButton:Near full scale", "QLineEdit:Start above (mW)", "QLineEdit:Hysteresis (%)",
      "QLineEdit:Hold time (s)", "QLineEdit:Changes only (%)",
      "RoundedButton:Reconnect automatically", "RoundedButton:Local API Listen",
      "QLineEdit:Local API Port",
      // Clear is greyed out until a token is set.
      "QLineEdit:Local API Token", "RoundedButton:SCPI (VISA) Listen", "QLineEdit:SCPI (VISA) Port",
      "RoundedButton:MQTT Publish", "RoundedButton:MQTT TLS", "QLineEdit:MQTT Broker",
      "QLineEdit:MQTT port", "QLineEdit:MQTT User", "QLineEdit:MQTT Password file",
      "QLineEdit:MQTT Topic prefix", "QLineEdit:MQTT Interval (s)",
      "RoundedButton:MQTT Home Assistant"},
     false},
    {"Tuning", TuningPageIndex, false, {"IconButton:Reset peak"}},
    // The energy's reset comes first: it is in the reading's box, above the buttons.
    {"HomeWithEnergy",
     HomePageIndex,
     false,
     {"RoundedButton:Reset energy", "RoundedButton:Last 60 s", "IconButton:Medium",
      "IconButton:Zero", "IconButton:Clear", "IconButton:Hold", "QPushButton:Wavelength"},
     true,
     true},
    {"TuningWithEnergy",
     TuningPageIndex,
     false,
     {"RoundedButton:Reset energy", "IconButton:Reset peak"},
     true,
     true},
};

class TabOrder : public KeyboardFixture, public ::testing::WithParamInterface<OrderCase> {
protected:
    [[nodiscard]] QStringList expected() const {
        const OrderCase& c = GetParam();
        QStringList order{"ConnectButton:Connect"};
        order += c.body;
        // mid(4) drops the four range buttons at the head of the list and leaves the five
        // navigation items, so those four must stay first.
        order += c.rangeButtons ? kRangeAndNavigation : kRangeAndNavigation.mid(4);
        return order;
    }
    // Sets the lock and energy states before showing the page, then puts the focus on the connect
    // button, since tabCycle starts its list with the control that has the focus.
    ScreenFrame& showCase() {
        calibrationUnlocked = GetParam().unlocked;
        program.controls->showEnergy(GetParam().energyShown);
        ScreenFrame& shown = showPage(GetParam().page);
        // EXPECT rather than ASSERT, because GoogleTest's ASSERT macros return without a value and
        // this function returns a reference.
        EXPECT_TRUE(activate(shown));
        shown.connectButton()->setFocus();
        return shown;
    }
};

TEST_P(TabOrder, TabVisitsTheControlsInScreenOrderAndComesBackToTheFirst) {
    showCase();
    // tabCycle stops when the focus is back at its start, so a missing, extra or misplaced control
    // changes the joined text.
    EXPECT_EQ(joined(tabCycle()), joined(expected()));
}

TEST_P(TabOrder, ShiftTabVisitsThemBackwards) {
    showCase();
    QStringList backwards = expected();
    // The first entry stays in place because the backward walk also starts at the connect button:
    // A, B, C becomes A, C, B.
    std::reverse(backwards.begin() + 1, backwards.end());
    EXPECT_EQ(joined(tabCycle(false)), joined(backwards));
}

INSTANTIATE_TEST_SUITE_P(Screens, TabOrder, ::testing::ValuesIn(kOrders),
                         [](const auto& info) { return std::string(info.param.name); });

using KeyboardOrder = KeyboardFixture;

TEST_F(KeyboardOrder, ADisabledButtonIsSkipped) {
    Calibrate& screen = showCalibrate();
    ASSERT_TRUE(activate(screen));
    screen.confirmButton()->setEnabled(false); // as while the password is checked
    screen.passwordEdit()->setFocus();
    press(Qt::Key_Tab);
    // With Confirm enabled it would be the next stop, as in the CalibrateLocked case; disabled,
    // the focus passes on to the first range button.
    EXPECT_EQ(describe(QApplication::focusWidget()), QStringLiteral("IconButton:Auto"));
}

TEST_F(KeyboardOrder, TheWavelengthPopUpCyclesThroughWheelConfirmAndCancel) {
    HomePage& home = showHome();
    ASSERT_TRUE(activate(home));
    tabTo(home.wavelengthSelector()->button());
    press(Qt::Key_Return);
    WavelengthDialog* dialog = home.wavelengthSelector()->dialog();
    ASSERT_NE(dialog, nullptr);
    // The pop-up is a window of its own and must be active before the focus inside it can be
    // checked.
    ASSERT_TRUE(activate(*dialog));
    EXPECT_EQ(QApplication::focusWidget(), dialog->wheel());
    // Three stops and then the wheel again: Tab doesn't leave the pop-up for the screen behind it.
    EXPECT_EQ(joined(tabCycle()),
              joined({"WheelList:Wavelength list", "QPushButton:Confirm", "QPushButton:Cancel"}));
    dialog->reject();
}

TEST_F(KeyboardOrder, TheColourPageTakesTheFocusAndGivesItBackToItsChangeButton) {
    // Shown inside the main window, which is also the window activated for the key presses.
    DeviceInfo& info = showDeviceInfoInWindow();
    ASSERT_TRUE(activate(*window));
    tabTo(info.changeButton(DeviceInfo::ProgressRow));
    press(Qt::Key_Return);
    ASSERT_NE(colorPage(), nullptr);
    // The swatch only shows the colour.
    EXPECT_EQ(joined(tabCycle()),
              joined({"IconButton:Back", "ColorSelectView:Colour wheel", "RoundedButton:Confirm"}));

    // The full round has just brought the focus back to its start, the Back button, so Space
    // presses that one.
    press(Qt::Key_Space); // Back
    EXPECT_EQ(colorPage(), nullptr);
    // The focus must land on the same row's button, so that a keyboard user carries on from where
    // the page was opened.
    EXPECT_EQ(QApplication::focusWidget(), info.changeButton(DeviceInfo::ProgressRow));
}

} // namespace
} // namespace uitest
