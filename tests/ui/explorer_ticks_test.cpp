// The explorable chart's time labels: seconds for short spans, min:s for long ones, with as
// many decimals as the tick step needs.
#include "chart/explorer_ticks.h"

#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

namespace {
struct LabelCase {
    const char* name;
    double seconds;
    double step;
    double span;
    const char* label;
    const char* unit;
    const char* precise;
};

void PrintTo(const LabelCase& c, std::ostream* os) {
    *os << c.name;
}

class ExplorerTimeLabel : public ::testing::TestWithParam<LabelCase> {};

TEST_P(ExplorerTimeLabel, ReadsAsExpected) {
    const LabelCase& c = GetParam();
    EXPECT_EQ(explorerticks::timeLabel(c.seconds, c.step, c.span).toStdString(), c.label);
    EXPECT_EQ(explorerticks::timeUnit(c.span).toStdString(), c.unit);
    EXPECT_EQ(explorerticks::preciseTime(c.seconds, c.span).toStdString(), c.precise);
}

const LabelCase kLabels[] = {
    {"WholeSeconds", 12.0, 2.0, 20.0, "12", "s", "12.000 s"},
    {"TenthsForTenthSteps", 1.5, 0.5, 4.0, "1.5", "s", "1.500 s"},
    {"MillisecondSteps", 0.012, 0.002, 0.02, "0.012", "s", "0.012 s"},
    {"MinutesForLongSpans", 185.0, 30.0, 600.0, "3:05", "min:s", "3:05.000"},
    {"HoursStayInMinutes", 3725.25, 600.0, 7200.0, "62:05", "min:s", "62:05.250"},
};

INSTANTIATE_TEST_SUITE_P(Time, ExplorerTimeLabel, ::testing::ValuesIn(kLabels),
                         [](const auto& info) { return std::string(info.param.name); });

struct WattCase {
    const char* name;
    std::vector<double> ticksMw;
    double stepMw;
    std::vector<const char*> labels;
    friend void PrintTo(const WattCase& c, std::ostream* os) { *os << c.name; }
};

class ExplorerWattLabels : public ::testing::TestWithParam<WattCase> {};

TEST_P(ExplorerWattLabels, OneUnitAndTheDecimalsOfTheStep) {
    const WattCase& c = GetParam();
    const std::vector<QString> labels = explorerticks::wattLabels({c.ticksMw, c.stepMw});
    ASSERT_EQ(labels.size(), c.labels.size());
    for (std::size_t i = 0; i < labels.size(); ++i)
        EXPECT_EQ(labels[i].toStdString(), c.labels[i]) << i;
}

INSTANTIATE_TEST_SUITE_P(
    Power, ExplorerWattLabels,
    ::testing::Values(
        // Across the readout's 2 W band: "2.000W" and "2.50W" before.
        WattCase{"AcrossTwoWatts", {1500, 2000, 2500, 3000}, 500, {"1.5W", "2.0W", "2.5W", "3.0W"}},
        WattCase{"FromZeroToWatts", {0, 500, 1000}, 500, {"0.0W", "0.5W", "1.0W"}},
        WattCase{"FineWattSteps", {1000, 1050, 1100}, 50, {"1.00W", "1.05W", "1.10W"}},
        WattCase{"BelowAWatt",
                 {0, 200, 400, 600, 800},
                 200,
                 {"0mW", "200mW", "400mW", "600mW", "800mW"}},
        WattCase{"SmallMilliwatts", {0.02, 0.04, 0.06}, 0.02, {"0.02mW", "0.04mW", "0.06mW"}},
        WattCase{"BelowZeroAfterZeroing", {-10, -1e-15, 10}, 10, {"-10mW", "0mW", "10mW"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ExplorerTicks, StepsReadWellAndStayInTheSpan) {
    const auto seconds = explorerticks::timeTicks(3.3, 17.9, 10);
    EXPECT_DOUBLE_EQ(seconds.step, 2.0);
    ASSERT_FALSE(seconds.values.empty());
    EXPECT_DOUBLE_EQ(seconds.values.front(), 4.0);
    EXPECT_DOUBLE_EQ(seconds.values.back(), 16.0);
    const auto minutes = explorerticks::timeTicks(0.0, 3600.0, 10);
    EXPECT_DOUBLE_EQ(minutes.step, 600.0);
    const auto power = explorerticks::powerTicks(-0.05, 0.95, 5);
    EXPECT_DOUBLE_EQ(power.step, 0.2);
    EXPECT_DOUBLE_EQ(power.values.front(), 0.0); // never "-0"
}
} // namespace
