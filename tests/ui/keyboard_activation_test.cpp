// Enter and Space press the focused control as a click does, on every kind of button; Enter in
// the calibration password entry confirms; the navigation bar changes the page from the keyboard
// and keeps the focus on its new page's item.
#include "keyboard_fixture.h"
#include "screens/averaging_setting.h"
#include "screens/chart_reading_row.h"
#include "screens/readout_settings.h"
#include "settings_keys.h"
#include "widgets/connect_button.h"
#include "widgets/navigation_bar.h"
#include "widgets/range_buttons.h"
#include "widgets/wavelength_selector.h"

#include <QLineEdit>
#include <QPushButton>
#include <functional>
#include <tuple>

namespace uitest {
namespace {

// Drives real key events at focused controls and checks their effect on the meter state, the
// commands sent or the page shown. The press table supplies, for each control, a preparation step,
// a way to find the control and a predicate, and one test body runs them in that order for three
// keys. The navigation test needs a whole main window, because the page changes under the key; the
// password test waits for a check that finishes later. This declaration comes first because the
// table's function types name the fixture, while the fixture's base class names the table's row
// type.
class KeyPress;

// The test calls prepare before the page exists, control once it is shown, and acted twice: it
// must be false before the key and true after it. A new row therefore has to prepare a state in
// which acted is still false.
struct PressCase {
    const char* name;
    // GoogleTest finds this friend through its argument type and prints the case's name instead of
    // the object's raw bytes.
    friend void PrintTo(const PressCase& c, std::ostream* out) { *out << c.name; }
    int page;
    std::function<void(KeyPress&)> prepare;
    std::function<QWidget*(ScreenFrame&)> control;
    // Whether the press did what a click does.
    std::function<bool(KeyPress&, ScreenFrame&)> acted;
    bool unlocked = false; // the calibration screen's unlocked form
};

// The table's lambdas stand outside the class, so whatever they use of the fixture has to be
// reachable through public members here.
class KeyPress : public KeyboardFixture,
                 public ::testing::WithParamInterface<std::tuple<PressCase, Qt::Key>> {
public:
    // What the cases prepare and look at.
    Data& record() { return *data; }
    [[nodiscard]] QStringList sent() const { return sentCommands(); }
    [[nodiscard]] int scans() const { return central->startScanCalls; }
};

// Only for rows that show ChartPageIndex: on another screen the cast gives null, which is
// dereferenced here.
Chart& chartOf(ScreenFrame& frame) {
    return *qobject_cast<Chart*>(&frame);
}

// Command lists and the scan count are compared exactly, so a key that triggers its button twice
// fails as surely as one that does nothing.
const PressCase kPresses[] = {
    {"ConnectButton", HomePageIndex, [](KeyPress&) {},
     [](ScreenFrame& s) { return s.connectButton(); },
     [](KeyPress& t, ScreenFrame&) { return t.scans() == 1; }},
    {"RangeAuto", HomePageIndex, [](KeyPress&) { Global::meter().isConnected = true; },
     [](ScreenFrame& s) { return s.rangeButtons()->button(0); },
     [](KeyPress& t, ScreenFrame&) { return t.sent() == QStringList{"SRA3"}; }},
    {"ClearResetsTheStatistics", HomePageIndex,
     [](KeyPress& t) { t.record().update("PO12.50\r\nPO13.50\r\n"); },
     [](ScreenFrame& s) { return actionsOf(s)->button(ActionButtons::Clear); },
     [](KeyPress& t, ScreenFrame&) {
         // Two readings are fed in beforehand; with nothing to clear, zero count and sum would
         // prove nothing about the key.
         return t.record().avgCount == 0 && t.record().sumPower == 0.0;
     }},
    {"Hold", ChartPageIndex, [](KeyPress&) {},
     [](ScreenFrame& s) { return actionsOf(s)->button(ActionButtons::Hold); },
     [](KeyPress&, ScreenFrame&) { return Global::meter().isHold; }},
    {"Accumulate", ChartPageIndex, [](KeyPress&) {},
     [](ScreenFrame& s) { return chartOf(s).readingRow()->accumulateButton(); },
     [](KeyPress&, ScreenFrame&) { return Global::meter().isAccumulate; }},
    {"WavelengthOpensThePopUp", HomePageIndex, [](KeyPress&) {},
     [](ScreenFrame& s) { return qobject_cast<HomePage*>(&s)->wavelengthSelector()->button(); },
     [](KeyPress&, ScreenFrame& s) {
         // Called before the key too, when there must be no dialog yet. After the key it also
         // closes the pop-up, so that it doesn't stay open beyond the case.
         WavelengthDialog* dialog = qobject_cast<HomePage*>(&s)->wavelengthSelector()->dialog();
         if (dialog)
             dialog->reject();
         return dialog != nullptr;
     }},
    {"ReadCalibrationTable", CalibratePageIndex,
     [](KeyPress&) { Global::meter().isConnected = true; },
     [](ScreenFrame& s) { return qobject_cast<Calibrate*>(&s)->readButton(); },
     [](KeyPress& t, ScreenFrame&) { return t.sent() == QStringList{"CCC"}; }, true},
    {"RestoreDefaultColours", DeviceInfoPageIndex,
     [](KeyPress&) { Global::powerDigitalColor = 0xFF123456; },
     [](ScreenFrame& s) { return qobject_cast<DeviceInfo*>(&s)->restoreButton(); },
     [](KeyPress&, ScreenFrame&) {
         // The preparation sets another colour, so only a restore can make the two equal.
         return Global::powerDigitalColor == settings::kDefaultDigitalColor;
     }},
    {"AveragingReadings", DeviceInfoPageIndex, [](KeyPress&) {},
     [](ScreenFrame& s) {
         return qobject_cast<DeviceInfo*>(&s)->readoutSettings()->averaging()->button(
             AveragingSetting::Readings);
     },
     [](KeyPress& t, ScreenFrame&) { return t.record().averaging().isOn(); }},
};

TEST_P(KeyPress, OnTheFocusedControlActsAsAClick) {
    const auto& [c, key] = GetParam();
    // Must precede showPage, so that the calibration screen comes up in the wanted form.
    calibrationUnlocked = c.unlocked;
    c.prepare(*this);
    ScreenFrame& shown = showPage(c.page);
    ASSERT_TRUE(activate(shown));
    QWidget* control = c.control(shown);
    tabTo(control);
    // press() sends the key to whichever widget has the focus, so a wrong focus here would test
    // another control.
    ASSERT_EQ(QApplication::focusWidget(), control);
    // Without this check, a row whose effect was already present would pass even if the key did
    // nothing.
    EXPECT_FALSE(c.acted(*this, shown)) << "acted before the key";

    press(key);
    EXPECT_TRUE(c.acted(*this, shown));
}

// Nine controls times three keys give 27 tests, with names such as Hold_Space. Qt reports the main
// Enter key as Key_Return and the keypad's as Key_Enter, hence both.
INSTANTIATE_TEST_SUITE_P(Controls, KeyPress,
                         ::testing::Combine(::testing::ValuesIn(kPresses),
                                            ::testing::Values(Qt::Key_Return, Qt::Key_Enter,
                                                              Qt::Key_Space)),
                         [](const auto& info) {
                             const Qt::Key key = std::get<1>(info.param);
                             return std::string(std::get<0>(info.param).name) +
                                    (key == Qt::Key_Return  ? "_Return"
                                     : key == Qt::Key_Enter ? "_Enter"
                                                            : "_Space");
                         });

class NavigationKey : public KeyboardFixture,
                      public ::testing::WithParamInterface<std::tuple<int, Qt::Key>> {};

TEST_P(NavigationKey, ChangesThePageAndKeepsTheFocusOnTheNewPagesItem) {
    const auto [page, key] = GetParam();
    window = std::make_unique<MainWindow>(screenFactory(), files);
    window->resize(1152, 864);
    window->show();
    window->showPage(HomePageIndex);
    ASSERT_TRUE(activate(*window));
    // This item belongs to the home screen's bar; the one checked after the key is looked up again
    // on the screen then shown.
    tabTo(window->currentScreen()->navigationBar()->item(page));

    press(key);
    ScreenFrame* shown = window->currentScreen();
    ASSERT_EQ(shown->pageIndex(), page);
    EXPECT_EQ(Global::currentPageIndex, page);
    EXPECT_EQ(QApplication::focusWidget(), shown->navigationBar()->item(page));
    // The frame stays: the page was changed from the keyboard.
    EXPECT_TRUE(window->testAttribute(Qt::WA_KeyboardFocusChange));
}

// The test starts on the home page, so each page listed is a real change of page.
INSTANTIATE_TEST_SUITE_P(Pages, NavigationKey,
                         ::testing::Combine(::testing::Values(ChartPageIndex, CalibratePageIndex,
                                                              DeviceInfoPageIndex),
                                            ::testing::Values(Qt::Key_Return, Qt::Key_Space)),
                         [](const auto& info) {
                             return "Page" + std::to_string(std::get<0>(info.param)) +
                                    (std::get<1>(info.param) == Qt::Key_Return ? "_Return"
                                                                               : "_Space");
                         });

struct PasswordCase {
    const char* name;
    friend void PrintTo(const PasswordCase& c, std::ostream* out) { *out << c.name; }
    QString typed;
    bool unlocks;
};

class PasswordEnter : public KeyboardFixture, public ::testing::WithParamInterface<PasswordCase> {};

// Success and failure share one body: the right entry must unlock without a toast, the wrong one
// must stay locked and raise exactly one.
TEST_P(PasswordEnter, ConfirmsAsTheConfirmButtonDoes) {
    Calibrate& screen = showCalibrate();
    ASSERT_TRUE(activate(screen));
    tabTo(screen.passwordEdit());
    QTest::keyClicks(screen.passwordEdit(), GetParam().typed);

    press(Qt::Key_Return);
    // The check runs on after the key press returns, so its results can be read only once it has
    // stopped; the wait gives up after 5 s.
    ASSERT_TRUE(QTest::qWaitFor([&screen] { return !screen.passwordCheck()->isRunning(); }, 5000));
    // Exactly one check shows that Enter doesn't submit the entry twice.
    EXPECT_EQ(checker.checks, 1);
    EXPECT_EQ(calibrationUnlocked, GetParam().unlocks);
    EXPECT_EQ(screen.unlockedForm()->isVisible(), GetParam().unlocks);
    EXPECT_EQ(toasts().size(), GetParam().unlocks ? 0 : 1);
}

// The two entries differ only in letter case, so the wrong one also shows that case matters.
INSTANTIATE_TEST_SUITE_P(Typed, PasswordEnter,
                         ::testing::Values(PasswordCase{"Right", "Bench-Key-77", true},
                                           PasswordCase{"Wrong", "bench-key-77", false}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace uitest
