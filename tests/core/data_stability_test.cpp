// The stability figures in the measurement record: fed by the power lines, reset by Clear, and
// their window a saved setting.
#include "data_fixture.h"
#include "settings_keys.h"

#include <string>

namespace {
using DataStability = DataFixture;

// The readings fall at 0, 30 and 70 s on the manual clock. The run covers all three, while the
// window drops those that have become too old.
TEST_F(DataStability, PowerLinesReachTheFiguresAndClearResetsThem) {
    feed("PO150\r\n");
    clock.advance(30'000);
    feed("PO250\r\nPOabc\r\n"); // the bad line is dropped before the statistics
    clock.advance(40'000);      // 150 is now 70 s old: out of the 60 s window
    feed("PO350\r\n");

    const StabilitySummary run = program.figures->stability().run();
    // Mean (150 + 250 + 350) / 3 = 250. The deviations -100, 0 and 100 give sqrt(20000 / 2) = 100,
    // so the divisor is the count less one; dividing by 3 would give about 81.6. Relative to the
    // mean that is 40 %.
    EXPECT_EQ(run.count, 3);
    EXPECT_DOUBLE_EQ(run.mean, 250);
    EXPECT_DOUBLE_EQ(run.standardDeviation, 100);
    // The relative deviation is optional and is dereferenced below, so the test has to stop here
    // if it is absent.
    ASSERT_TRUE(run.rsdPercent);
    EXPECT_DOUBLE_EQ(*run.rsdPercent, 40);
    EXPECT_EQ(run.peakToPeak, 200);
    const StabilitySummary window = program.figures->stability().window();
    // 250 is 40 s old and 350 is new: their mean is 300.
    EXPECT_EQ(window.count, 2);
    EXPECT_DOUBLE_EQ(window.mean, 300);
    EXPECT_EQ(window.minimum, 250);

    program.controls->clearStatistics(); // what the Clear buttons do
    EXPECT_EQ(program.figures->stability().run().count, 0);
    EXPECT_EQ(program.figures->stability().window().count, 0);
    feed("PO500\r\n");
    EXPECT_EQ(program.figures->stability().run().count, 1);
    // A minimum of 500 shows that the 150 from before Clear no longer counts.
    EXPECT_EQ(program.figures->stability().run().minimum, 500);
}

TEST_F(DataStability, TheWindowChoiceIsSavedAndAppliedAtTheNextStart) {
    EXPECT_EQ(program.figures->stability().windowLength(), StabilityWindow::Seconds60);
    EXPECT_TRUE(program.figures->setStabilityWindow(StabilityWindow::Seconds10));
    EXPECT_EQ(program.figures->stability().windowLength(), StabilityWindow::Seconds10);
    // The choice is saved as its number of seconds in plain text, the same form the saved-value
    // cases below write.
    EXPECT_EQ(store.read(settings::kStabilityWindow), std::optional<QString>("10"));
    Global::reset();
    program.restart();
    EXPECT_EQ(program.figures->stability().windowLength(), StabilityWindow::Seconds10);
}

struct SavedWindowCase {
    const char* name;
    const char* saved;
    StabilityWindow expected;
    // Whether the console must mention the saved value; a value that is accepted has to load
    // without that message.
    bool warns;
};

void PrintTo(const SavedWindowCase& c, std::ostream* os) {
    *os << c.name;
}

class SavedStabilityWindow : public DataFixture,
                             public ::testing::WithParamInterface<SavedWindowCase> {};

TEST_P(SavedStabilityWindow, ReadsTheSavedSeconds) {
    const SavedWindowCase& c = GetParam();
    // Written straight to the store, past setStabilityWindow, since that takes only the enum's
    // values. The restart then makes the program read it.
    store.write(settings::kStabilityWindow, QString::fromUtf8(c.saved));
    Global::reset();
    program.restart();
    EXPECT_EQ(program.figures->stability().windowLength(), c.expected);
    EXPECT_EQ(console.contains(QStringLiteral("saved stabilityWindow")), c.warns);
}

// A number alone is not enough: 30 parses but is no offered window, so it falls back to 60 s with
// a warning, just as "ten" does.
INSTANTIATE_TEST_SUITE_P(
    Values, SavedStabilityWindow,
    ::testing::Values(SavedWindowCase{"Ten", "10", StabilityWindow::Seconds10, false},
                      SavedWindowCase{"Sixty", "60", StabilityWindow::Seconds60, false},
                      SavedWindowCase{"TenMinutes", "600", StabilityWindow::Seconds600, false},
                      SavedWindowCase{"OtherNumber", "30", StabilityWindow::Seconds60, true},
                      SavedWindowCase{"NotANumber", "ten", StabilityWindow::Seconds60, true},
                      SavedWindowCase{"Empty", "", StabilityWindow::Seconds60, true}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
