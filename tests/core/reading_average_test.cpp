// The readout's mean: hand-computed windows of readings, with the events that start it afresh.
#include "reading_average.h"

#include <QString>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <optional>
#include <vector>

namespace {

struct Step {
    double milliwatts;
    qint64 elapsedMs;
    bool overRange = false;
    bool restartBefore = false; // a Hold, a lost link or a new run came before it
};

// `count` readings `intervalMs` apart from `startMs`, of `first`, `first + rise`, ...
std::vector<Step> steady(int count, qint64 startMs, qint64 intervalMs, double first,
                         double rise = 0.0) {
    std::vector<Step> steps;
    for (int i = 0; i < count; ++i)
        steps.push_back({first + rise * i, startMs + intervalMs * i});
    return steps;
}

std::vector<Step> operator+(std::vector<Step> a, const std::vector<Step>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct MeanCase {
    const char* name;
    AveragingWindow window;
    std::vector<Step> steps;
    std::optional<double> mean;
    std::size_t size;
    friend void PrintTo(const MeanCase& c, std::ostream* out) { *out << c.name; }
};

class ReadingMean : public ::testing::TestWithParam<MeanCase> {};

TEST_P(ReadingMean, IsTheMeanOfTheWindow) {
    const MeanCase& c = GetParam();
    ReadingAverage average;
    average.setWindow(c.window);
    for (const Step& step : c.steps) {
        if (step.restartBefore)
            average.restart();
        average.add(step.milliwatts, step.elapsedMs, step.overRange);
    }
    ASSERT_EQ(average.mean().has_value(), c.mean.has_value());
    if (c.mean) {
        EXPECT_DOUBLE_EQ(*average.mean(), *c.mean);
    }
    EXPECT_EQ(average.size(), c.size);
}

const auto kLast3 = AveragingWindow::lastReadings(3);
const auto kLast10 = AveragingWindow::lastReadings(10);

INSTANTIATE_TEST_SUITE_P(
    Windows, ReadingMean,
    ::testing::Values(
        MeanCase{"SingleReadingIsItsOwnMean", kLast10, {{12.3, 0}}, 12.3, 1},
        MeanCase{"FewerReadingsThanTheCount", kLast10, steady(3, 0, 100, 1, 1), 2.0, 3},
        MeanCase{"LastThreeOfFour", kLast3, steady(4, 0, 100, 1, 1), 3.0, 3},
        MeanCase{"CountOfOneFollowsEveryReading", AveragingWindow::lastReadings(1),
                 steady(2, 0, 100, 5, 2), 7.0, 1},
        // 10 readings/s for 1.4 s: the last second holds the readings at 0.5 .. 1.4 s.
        MeanCase{"LastSecond", AveragingWindow::lastSeconds(1), steady(15, 0, 100, 0, 1), 9.5, 10},
        // (now - T, now]: the reading exactly T old has left.
        MeanCase{"AReadingExactlyTOldHasLeft", AveragingWindow::lastSeconds(0.2),
                 steady(3, 0, 100, 1, 1), 2.5, 2},
        // Six readings 0.1 s apart, then one 1.5 s later: more than five usual intervals.
        MeanCase{"APauseStartsAfresh", kLast10, steady(6, 0, 100, 1) + steady(1, 2000, 100, 9), 9.0,
                 1},
        MeanCase{"APauseStartsATimeWindowAfresh", AveragingWindow::lastSeconds(10),
                 steady(6, 0, 100, 1) + steady(2, 1500, 100, 9), 9.0, 2},
        // 0.4 s is four usual intervals: a late reading, no pause.
        MeanCase{"ALateReadingIsNoPause", kLast10, steady(4, 0, 100, 1) + steady(1, 700, 100, 6),
                 2.0, 5},
        MeanCase{"AHoldStartsAfresh",
                 kLast10,
                 {{2, 0}, {4, 100}, {6, 5000, false, true}, {8, 5100}},
                 7.0,
                 2},
        MeanCase{"AnOverRangeReadingEmptiesTheWindow",
                 kLast10,
                 {{2, 0}, {4, 100}, {500, 200, true}},
                 std::nullopt,
                 0},
        MeanCase{"AfterAnOverRangeReadingANewMean",
                 kLast10,
                 {{2, 0}, {4, 100}, {500, 200, true}, {6, 300}, {8, 400}},
                 7.0,
                 2},
        MeanCase{"OffGivesNoMean", AveragingWindow::off(), steady(3, 0, 100, 1), std::nullopt, 0},
        MeanCase{"TheLargestCount", AveragingWindow::lastReadings(1000), steady(1500, 0, 10, 0, 1),
                 999.5, 1000},
        // An hour at 1000 readings/s would be 3.6 million: the window keeps the latest 65536.
        MeanCase{"ALongTimeWindowPastItsCap", AveragingWindow::lastSeconds(3600),
                 steady(70000, 0, 1, 0, 1), (4464.0 + 69999.0) / 2, ReadingAverage::kMaxKept},
        // A huge reading leaving the running sum would leave its rounding error behind, were
        // the sum not added up afresh as the window turns over.
        MeanCase{"NoRoundingErrorLeftByAHugeReading", kLast3,
                 steady(1, 0, 100, 1e17) + steady(9, 100, 100, 1, 1), 8.0, 3}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- The saved form -----------------------------------------------------------------------

struct TextCase {
    const char* text;
    std::optional<AveragingWindow> window;
    friend void PrintTo(const TextCase& c, std::ostream* out) { *out << '"' << c.text << '"'; }
};

class AveragingText : public ::testing::TestWithParam<TextCase> {};

TEST_P(AveragingText, ReadsOnlyWindowsWithinTheLimits) {
    const TextCase& c = GetParam();
    EXPECT_EQ(averagingFromText(QString::fromLatin1(c.text)), c.window) << c.text;
    if (c.window) {
        EXPECT_EQ(averagingFromText(averagingText(*c.window)), c.window) << c.text;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, AveragingText,
    ::testing::Values(TextCase{"off", AveragingWindow::off()},
                      TextCase{"count:10", AveragingWindow::lastReadings(10)},
                      TextCase{"count:1", AveragingWindow::lastReadings(1)},
                      TextCase{"count:1000", AveragingWindow::lastReadings(1000)},
                      TextCase{"seconds:2.5", AveragingWindow::lastSeconds(2.5)},
                      TextCase{"seconds:0.1", AveragingWindow::lastSeconds(0.1)},
                      TextCase{"seconds:3600", AveragingWindow::lastSeconds(3600)},
                      TextCase{"count:0", std::nullopt}, TextCase{"count:1001", std::nullopt},
                      TextCase{"count:2.5", std::nullopt}, TextCase{"seconds:0.05", std::nullopt},
                      TextCase{"seconds:3601", std::nullopt}, TextCase{"seconds:nan", std::nullopt},
                      TextCase{"10", std::nullopt}, TextCase{"", std::nullopt}));

TEST(AveragingWindowLimits, NanIsNoTime) {
    EXPECT_FALSE(AveragingWindow::lastSeconds(std::numeric_limits<double>::quiet_NaN()).isValid());
    EXPECT_TRUE(AveragingWindow::off().isValid());
}

} // namespace
