// The stability figures as a table: one unit per column in its head, the readout's bands and
// units, and "----" for what cannot be shown.
#include "l10n.h"
#include "stability_texts.h"

#include <gtest/gtest.h>
#include <limits>
#include <ostream>
#include <string>

namespace {

// Checks how stability summaries become the strings of a table. Each table case fills
// StabilitySummary values by hand in milliwatts, passes one for the run and one for the window to
// stabilityTable with a ReadoutChoice, and compares the text. The run comes back in rows[0] and
// the window in rows[1], while units holds the column heads both rows share. The window names
// depend on the language loaded into the global S, so that test loads one before it asks for text.
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(StabilityTable, NoReadingShowsOnlyTheCount) {
    // Two default summaries stand for no reading in the run or in the window. The count is still a
    // true figure, so it reads 0 where the others read dashes.
    const StabilityTable table = stabilityTable({}, {}, ReadoutChoice{}, WattBands{});
    for (const StabilityTexts& texts : table.rows) {
        EXPECT_EQ(texts.count, "0");
        for (const QString& figure : {texts.mean, texts.deviation, texts.rsd, texts.peakToPeak,
                                      texts.minimum, texts.maximum})
            EXPECT_EQ(figure, "----");
    }
}

TEST(StabilityTable, AnAbsurdButFinitePowerFitsItsPlace) {
    // 306 digits before the point would push every other figure out of the table.
    StabilitySummary summary;
    // A count above zero is needed, as an empty row shows dashes whatever its figures hold.
    summary.count = 1;
    // -1e308 mW is still a finite double and becomes -1e305 W, written with an exponent. The head
    // reads W although the power is negative, so its size picks the band.
    summary.mean = summary.minimum = summary.maximum = -1e308;
    const StabilityTable table = stabilityTable(summary, {}, ReadoutChoice{}, WattBands{});
    EXPECT_EQ(table.units[1], "W");
    EXPECT_EQ(table.rows[0].mean, QStringLiteral("-1.00e305"));
}

TEST(StabilityTable, AnRsdOfAZeroMeanOrAnOverflowedSpreadIsNoFigure) {
    StabilitySummary summary;
    // With two readings the dashes below come from the figures themselves and not from an empty
    // row.
    summary.count = 2;
    summary.standardDeviation = kInf;
    EXPECT_EQ(stabilityTable(summary, {}, ReadoutChoice{}, WattBands{}).rows[0].rsd, "----");
    EXPECT_EQ(stabilityTable(summary, {}, ReadoutChoice{}, WattBands{}).rows[0].deviation, "----");
    // Before this line rsdPercent held its default beside an unset mean. Now the percentage itself
    // is infinite, and both ways must end in dashes.
    summary.rsdPercent = kInf;
    EXPECT_EQ(stabilityTable(summary, {}, ReadoutChoice{}, WattBands{}).rows[0].rsd, "----");
}

TEST(StabilityWindowTexts, StepThroughTheWindowsInBothLanguages) {
    S::resetForTests();
    S::load(QStringLiteral("en"));
    EXPECT_EQ(stabilityWindowText(StabilityWindow::Seconds10), "10 s");
    EXPECT_EQ(stabilityWindowText(StabilityWindow::Seconds600), "10 min");
    S::load(QStringLiteral("zh"));
    EXPECT_EQ(stabilityWindowText(StabilityWindow::Seconds60), QStringLiteral("60 秒"));
    EXPECT_EQ(stabilityWindowText(StabilityWindow::Seconds600), QStringLiteral("10 分钟"));
    // S is shared by the whole process, so Chinese left loaded would reach the tests that run
    // after this one.
    S::load(QStringLiteral("en"));

    StabilityWindow window = StabilityWindow::Seconds10;
    window = nextStabilityWindow(window);
    EXPECT_EQ(window, StabilityWindow::Seconds60);
    window = nextStabilityWindow(window);
    EXPECT_EQ(window, StabilityWindow::Seconds600);
    // The last window wraps round to the first, so repeated steps go 10 s, 60 s, 600 s, 10 s.
    EXPECT_EQ(nextStabilityWindow(window), StabilityWindow::Seconds10);
}

// ---- The table: one unit per column, in its head --------------------------------------------

StabilitySummary summaryOf(double mean, double sd, double minimum, double maximum) {
    StabilitySummary s;
    s.count = 4;
    s.mean = mean;
    s.standardDeviation = sd;
    // The mean must not be zero here, or the division gives infinity or NaN. For example, a
    // deviation of 2.5 on a mean of 150 gives about 1.67 %.
    s.rsdPercent = sd / mean * 100.0;
    s.minimum = minimum;
    s.maximum = maximum;
    s.peakToPeak = maximum - minimum;
    return s;
}

struct TableCase {
    // Also the suffix of the test's name, so it must be unique and hold only letters and digits.
    const char* name;
    ReadoutChoice choice;
    StabilitySummary run;
    StabilitySummary window;
    const char* meanUnit;
    const char* spreadUnit;
    const char* runMean;
    const char* runDeviation;
    const char* runPeakToPeak;
    // One figure of the second row is enough to show that the window is written in the unit the
    // two rows share.
    const char* windowMinimum;
    // GoogleTest finds this through the argument's type and prints the name in place of the
    // object's raw bytes.
    friend void PrintTo(const TableCase& c, std::ostream* os) { *os << c.name; }
};

class StabilityTableTest : public ::testing::TestWithParam<TableCase> {};

TEST_P(StabilityTableTest, WritesEveryPowerInTheUnitOfItsColumnHead) {
    const TableCase& c = GetParam();
    const StabilityTable table = stabilityTable(c.run, c.window, c.choice, WattBands{});
    // The count has no unit. Levels and spreads are compared apart because in dBm a level reads
    // dBm but a spread reads dB.
    EXPECT_EQ(table.units[0], "");
    EXPECT_EQ(table.units[1], QString::fromUtf8(c.meanUnit));
    EXPECT_EQ(table.units[2], QString::fromUtf8(c.spreadUnit));
    EXPECT_EQ(table.units[3], "%");
    EXPECT_EQ(table.units[5], QString::fromUtf8(c.meanUnit));
    EXPECT_EQ(table.rows[0].mean, c.runMean);
    EXPECT_EQ(table.rows[0].deviation, c.runDeviation);
    EXPECT_EQ(table.rows[0].peakToPeak, c.runPeakToPeak);
    EXPECT_EQ(table.rows[1].minimum, c.windowMinimum);
    EXPECT_EQ(table.rows[0].count, "4");
}

const ReadoutChoice kWatts{};
const ReadoutChoice kDbm{ReadoutUnit::Dbm, 1.0, std::nullopt};
// The last member is the power in mW that counts as 100 %: against 50 mW, a mean of 100 reads
// 200.00 and a deviation of 5 reads 10.00.
const ReadoutChoice kPercentOf50{ReadoutUnit::Percent, 1.0, 50.0};
const ReadoutChoice kPercentWithout{ReadoutUnit::Percent, 1.0, std::nullopt};

// Band ends belong to the lower band: a maximum of 200 stays in mW, and one of 2000 keeps three
// decimals in W. Above that two remain, so 27438 mW reads 27.44 and the window's 0.6 mW reads
// 0.00. In dBm the deviation is 10*log10((10+10)/10) = 3.01 dB and the peak-to-peak
// 10*log10(100/1) = 20 dB. Against 5 mW, 12000 mW is 240000 %, and even the window's 500 loses its
// decimals.
INSTANTIATE_TEST_SUITE_P(
    Units, StabilityTableTest,
    ::testing::Values(
        // The largest figure of either row picks the band for both: the window's 0.6 mW
        // minimum is written in W beside a run of watts. Bands end at 200 mW and 2 W.
        TableCase{"WattsByTheLargestFigure", kWatts, summaryOf(1500, 2.6, 1000, 2000),
                  summaryOf(1, 0.1, 0.6, 2), "W", "W", "1.500", "0.003", "1.000", "0.001"},
        TableCase{"Milliwatts", kWatts, summaryOf(150, 2.5, 100, 200), summaryOf(1, 0.1, 0.5, 2),
                  "mW", "mW", "150.00", "2.50", "100.00", "0.50"},
        TableCase{"SmallPowersInMilliwatts", kWatts, summaryOf(0.5, 0.01, 0.25, 0.75),
                  summaryOf(0.5, 0.01, 0.25, 0.75), "mW", "mW", "0.50", "0.01", "0.50", "0.25"},
        TableCase{"AboveTheSecondScaleWithTwoDecimals", kWatts, summaryOf(27438, 10, 20000, 30000),
                  summaryOf(1, 0.1, 0.6, 2), "W", "W", "27.44", "0.01", "10.00", "0.00"},
        // Levels in dBm, spreads as ratios in dB.
        TableCase{"Dbm", kDbm, summaryOf(10, 10, 1, 100), summaryOf(10, 1, 1, 10), "dBm", "dB",
                  "10.00", "3.01", "20.00", "0.00"},
        TableCase{"PercentOfTheReference", kPercentOf50, summaryOf(100, 5, 50, 150),
                  summaryOf(100, 5, 25, 150), "%", "%", "200.00", "10.00", "200.00", "50.00"},
        // Far beyond a small reference the shares give up their decimals to keep their width.
        TableCase{"PercentFarBeyondTheReference", ReadoutChoice{ReadoutUnit::Percent, 1.0, 5.0},
                  summaryOf(12000, 50, 1000, 24000), summaryOf(100, 5, 25, 150), "%", "%", "240000",
                  "1000", "460000", "500"},
        TableCase{"PercentWithoutAReference", kPercentWithout, summaryOf(100, 5, 50, 150),
                  summaryOf(100, 5, 25, 150), "%", "%", "----", "----", "----", "----"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StabilityTable, ALevelOfZeroOrBelowHasNoDbmFigure) {
    const StabilityTable table =
        stabilityTable(summaryOf(0.5, 1, -0.5, 1.5), {}, kDbm, WattBands{});
    // -0.5 mW has no logarithm, and the peak-to-peak is a ratio to that minimum, so it has no
    // figure either.
    EXPECT_EQ(table.rows[0].minimum, "----");
    EXPECT_EQ(table.rows[0].peakToPeak, "----");
    EXPECT_EQ(table.rows[1].count, "0");
    EXPECT_EQ(table.rows[1].mean, "----");
}

} // namespace
