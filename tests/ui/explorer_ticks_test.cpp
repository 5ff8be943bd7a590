// The charts' tick steps and labels (chartaxes) and the crosshair's time on the explorable chart.
#include "chart/chart_axes.h"
#include "chart/explorer_ticks.h"

#include <gtest/gtest.h>
#include <ostream>
#include <string>

namespace {
// Runs two tables of cases against the chart's text functions. The first passes a time and the
// width of the shown span to explorerticks::preciseTime. The second rounds a rough step with
// chartaxes::niceStep, then formats a value with the expected step through chartaxes::tickText, so
// a wrong step does not also spoil the label check. PrintTo makes a failure show the case's name.
struct PreciseCase {
    const char* name;
    double seconds;
    double span;
    const char* precise;
    friend void PrintTo(const PreciseCase& c, std::ostream* os) { *os << c.name; }
};

class ExplorerPreciseTime : public ::testing::TestWithParam<PreciseCase> {};

TEST_P(ExplorerPreciseTime, ReadsAsExpected) {
    const PreciseCase& c = GetParam();
    EXPECT_EQ(explorerticks::preciseTime(c.seconds, c.span).toStdString(), c.precise);
}

// Minutes are not carried into hours: 3725.25 s is 62 * 60 + 5.25 and reads 62:05.250, the seconds
// padded to two digits.
INSTANTIATE_TEST_SUITE_P(
    Time, ExplorerPreciseTime,
    ::testing::Values(PreciseCase{"WholeSeconds", 12.0, 20.0, "12.000 s"},
                      PreciseCase{"Tenths", 1.5, 4.0, "1.500 s"},
                      PreciseCase{"Milliseconds", 0.012, 0.02, "0.012 s"},
                      PreciseCase{"MinutesForLongSpans", 185.0, 600.0, "3:05.000"},
                      PreciseCase{"HoursStayInMinutes", 3725.25, 7200.0, "62:05.250"}),
    [](const auto& info) { return std::string(info.param.name); });

struct TickCase {
    const char* name;
    double rough;
    double step;
    double value;
    int minDecimals;
    const char* text;
    friend void PrintTo(const TickCase& c, std::ostream* os) { *os << c.name; }
};

class ChartTicks : public ::testing::TestWithParam<TickCase> {};

// Steps are 1, 2 or 5 times a power of ten; labels have the decimals of the step, at least the
// range's own, and never read "-0".
TEST_P(ChartTicks, RoundStepsAndTheirLabels) {
    const TickCase& c = GetParam();
    // Rough steps go up to the next round one: 1.82 gives 2, 3.6 gives 5 and 0.013 gives 0.02,
    // while an exact 10 stays 10.
    EXPECT_DOUBLE_EQ(chartaxes::niceStep(c.rough), c.step);
    // Step 5 alone needs no decimals, but minDecimals 1 turns 40 into 40.0.
    EXPECT_EQ(chartaxes::tickText(c.value, c.step, c.minDecimals).toStdString(), c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, ChartTicks,
    ::testing::Values(TickCase{"TwoSeconds", 1.82, 2.0, 12.0, 0, "12"},
                      TickCase{"FiveWattsOnAWattRange", 3.6, 5.0, 40.0, 1, "40.0"},
                      TickCase{"TenthsOfAWatt", 0.18, 0.2, 1.4, 1, "1.4"},
                      TickCase{"FineMilliwatts", 0.013, 0.02, 0.04, 0, "0.04"},
                      TickCase{"ExactPowerOfTen", 10.0, 10.0, 30.0, 0, "30"},
                      TickCase{"ZeroFromAboveIsNotNegative", 4.5, 5.0, -1e-15, 0, "0"},
                      TickCase{"BrokenRangeFallsBackToOne", -3.0, 1.0, 2.0, 0, "2"}),
    [](const auto& info) { return std::string(info.param.name); });
} // namespace
