// Esc backs out of the colour page and of the calibration forms as their Back does: nothing is
// saved, sent or unlocked, and the focus leaves the entry.
#include "keyboard_fixture.h"

#include <QLineEdit>
#include <QPromise>
#include <functional>

namespace uitest {
namespace {

using EscapeKey = KeyboardFixture;

// Picks a colour, moves to Confirm and presses Esc there, the control where a key taken for a
// press would save the pick.
TEST_F(EscapeKey, LeavesTheColourPageFromAnyControlAndSavesNothing) {
    const std::uint32_t before = Global::powerProgressColor;
    DeviceInfo& info = showDeviceInfoInWindow();
    ASSERT_TRUE(activate(*window));
    tabTo(info.changeButton(DeviceInfo::ProgressRow));
    press(Qt::Key_Return);
    ChangeColor* page = colorPage();
    ASSERT_NE(page, nullptr);
    pressWheel(page->wheel(), {150, 10});
    // If the pick equalled the old colour, the unchanged global below would prove nothing.
    ASSERT_NE(page->currentColor(), before);
    page->confirmButton()->setFocus();

    press(Qt::Key_Escape);
    EXPECT_EQ(colorPage(), nullptr);
    EXPECT_EQ(Global::powerProgressColor, before);
    EXPECT_TRUE(store.isEmpty());
    // As after Back: the focus is on the control that opened the page.
    EXPECT_EQ(QApplication::focusWidget(), info.changeButton(DeviceInfo::ProgressRow));
}

// One entry of the calibration screen. The table is built before any screen exists, so `entry`
// finds the control on the screen it is given and `field` reads the stored text at the moment of
// the call.
struct EntryCase {
    const char* name;
    friend void PrintTo(const EntryCase& c, std::ostream* out) { *out << c.name; }
    // Chooses the form: the password entry is on the locked one, the ST and SF entries on the
    // unlocked one.
    bool unlocked;
    std::function<QLineEdit*(Calibrate&)> entry;
    std::function<QString()> field; // the program-wide text behind the entry
    QString before;
};

const EntryCase kEntries[] = {
    {"Password", false, [](Calibrate& s) { return s.passwordEdit(); },
     [] { return calibrationFields().password; }, QString()},
    {"StValue", true, [](Calibrate& s) { return s.stEdit(2); },
     [] { return calibrationFields().st[2]; }, QStringLiteral("2.000")},
    {"SfValue", true, [](Calibrate& s) { return s.sfEdit(6); },
     [] { return calibrationFields().sf[6]; }, QString()},
};

class EscapeInCalibrationEntry : public KeyboardFixture,
                                 public ::testing::WithParamInterface<EntryCase> {};

TEST_P(EscapeInCalibrationEntry, PutsTheTextBackSendsNothingAndLeavesTheEntry) {
    const EntryCase& c = GetParam();
    // Set before the screen is shown, because the entry under test has to be on the form that
    // appears.
    calibrationUnlocked = c.unlocked;
    Calibrate& shown = showCalibrate();
    ASSERT_TRUE(activate(shown));
    QLineEdit* entry = c.entry(shown);
    tabTo(entry);
    ASSERT_EQ(QApplication::focusWidget(), entry);
    ASSERT_EQ(entry->text(), c.before);
    // Tabbing into a line edit selects its text. End drops the selection, so the digits are
    // appended and do not replace it: 2.000 becomes 2.00099.
    QTest::keyClick(entry, Qt::Key_End);
    QTest::keyClicks(entry, QStringLiteral("99"));
    // The stored text follows each keystroke, so Esc has to put back both the entry and the field
    // behind it.
    ASSERT_EQ(c.field(), c.before + QStringLiteral("99"));

    press(Qt::Key_Escape);
    EXPECT_EQ(entry->text(), c.before);
    EXPECT_EQ(c.field(), c.before);
    EXPECT_EQ(QApplication::focusWidget(), shown.focusHolder());
    EXPECT_EQ(calibrationUnlocked, c.unlocked);
    // No check may have started: Esc must not submit the typed password.
    EXPECT_EQ(checker.checks, 0);
    EXPECT_TRUE(sentCommands().isEmpty()) << sentCommands().join(' ').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Entries, EscapeInCalibrationEntry, ::testing::ValuesIn(kEntries),
                         [](const auto& info) { return std::string(info.param.name); });

// Answers only when the test says so, on the UI thread.
class HeldPasswordChecker final : public PasswordChecker {
public:
    // Judges the text at once but withholds the result until answer(). start() makes the future
    // count as running, which the test relies on. Each call replaces the promise, so one check is
    // held at a time.
    [[nodiscard]] QFuture<bool> check(const QString& typed) const override {
        m_right = typed == QStringLiteral("Bench-Key-77");
        m_promise = std::make_unique<QPromise<bool>>();
        m_promise->start();
        return m_promise->future();
    }
    // Needs an earlier check(), which creates the promise. The result goes in before finish(),
    // because a finished future takes no more results.
    void answer() const {
        m_promise->addResult(m_right);
        m_promise->finish();
    }

private:
    mutable std::unique_ptr<QPromise<bool>> m_promise;
    mutable bool m_right = false;
};

TEST_F(EscapeKey, DropsTheAnswerOfARunningPasswordCheck) {
    HeldPasswordChecker held;
    program.passwordChecker = &held;
    Calibrate& shown = showCalibrate();
    ASSERT_TRUE(activate(shown));
    tabTo(shown.passwordEdit());
    QTest::keyClicks(shown.passwordEdit(), QStringLiteral("Bench-Key-77"));
    press(Qt::Key_Return);
    // Makes sure that Esc meets a check still under way.
    ASSERT_TRUE(shown.passwordCheck()->isRunning());

    press(Qt::Key_Escape);
    // The promise is still open here, so it is Esc and not an answer that ended the check.
    EXPECT_FALSE(shown.passwordCheck()->isRunning());
    EXPECT_TRUE(shown.confirmButton()->isEnabled());
    // The right password's answer arrives after Esc: it unlocks nothing and tells nothing.
    held.answer();
    // Lets queued notifications of the finished future arrive; without this the checks below could
    // pass before the answer had a chance to act.
    QApplication::processEvents();
    EXPECT_FALSE(calibrationUnlocked);
    EXPECT_TRUE(toasts().isEmpty());
    EXPECT_FALSE(shown.passwordCheck()->isRunning());
    program.passwordChecker = &checker;
}

} // namespace
} // namespace uitest
