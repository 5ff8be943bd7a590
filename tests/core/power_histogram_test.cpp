// The histogram of the readings in view: bins from the data, counts per bin.
#include "power_histogram.h"
#include "power_series.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numeric>
#include <ostream>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Multiplies the index instead of adding up the step, so rounding errors do not build up along the
// ramp and push readings into a neighbouring bin.
std::vector<double> ramp(int count, double step = 1.0) {
    std::vector<double> values(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        values[std::size_t(i)] = i * step;
    return values;
}

std::vector<double> withOutlier() {
    // 1000 readings within 1 mW, one at 1000 mW: Freedman-Diaconis asks for ~10000 bins.
    std::vector<double> values = ramp(1000, 0.001);
    values.push_back(1000.0);
    return values;
}

std::vector<double> flatQuartiles() {
    // 20 readings, 18 of them equal: a zero interquartile range.
    std::vector<double> values(18, 4.0);
    values.push_back(0.0);
    values.push_back(10.0);
    return values;
}

struct BinCase {
    const char* name;
    std::vector<double> powers;
    double low;
    // Zero when there is nothing to spread out: no finite reading, or all readings equal, which
    // still gives one bin that holds them.
    double width;
    std::vector<qsizetype> counts;
    friend void PrintTo(const BinCase& c, std::ostream* out) { *out << c.name; }
};

class HistogramBins : public ::testing::TestWithParam<BinCase> {};

TEST_P(HistogramBins, ChooseTheBinsFromTheData) {
    const BinCase& c = GetParam();
    const PowerHistogram histogram = PowerHistogram::of(c.powers);
    EXPECT_DOUBLE_EQ(histogram.lowMw, c.low);
    // Compared with a tolerance because widths such as 10/6 and 1999/13 have no exact binary form.
    EXPECT_NEAR(histogram.binWidthMw, c.width, 1e-12);
    EXPECT_EQ(histogram.counts, c.counts);
    // The expected total is the sum of the expected counts, so readings that are skipped, such as
    // NaN, must be missing from both.
    EXPECT_EQ(histogram.total, std::accumulate(c.counts.begin(), c.counts.end(), qsizetype(0)));
}

// The largest reading lies on the upper edge of the last bin and belongs to it. In the ramp of
// ten, bins of 1.8 mW split 0 to 9 into pairs, and 9 joins 8 in the bin from 7.2. With flat
// quartiles the 18 readings of 4 fall in the third bin, which runs from 3.33 to 5.
INSTANTIATE_TEST_SUITE_P(
    Cases, HistogramBins,
    ::testing::Values(
        BinCase{"NoReading", {}, 0.0, 0.0, {}},
        BinCase{"OnlyNaNAndInfinities", {kNaN, kInf, -kInf}, 0.0, 0.0, {}},
        BinCase{"OneReading", {3.5}, 3.5, 0.0, {1}},
        BinCase{"AllEqual", {2.0, 2.0, 2.0}, 2.0, 0.0, {3}},
        // Sturges gives ceil(log2 5) + 1 = 4 bins, raised to the least of 5.
        BinCase{"NaNAndInfinitiesNeverCounted",
                {1.0, kNaN, 2.0, kInf, -kInf, 3.0, 4.0, 5.0},
                1.0,
                0.8,
                {1, 1, 1, 1, 1}},
        // Ten readings: Sturges' ceil(log2 10) + 1 = 5 bins of 1.8 mW.
        BinCase{"FewReadingsTakeSturges", ramp(10), 0.0, 1.8, {2, 2, 2, 2, 2}},
        // Zero IQR: Sturges' ceil(log2 20) + 1 = 6 bins of 10/6 mW.
        BinCase{"ZeroIqrTakesSturges", flatQuartiles(), 0.0, 10.0 / 6.0, {1, 0, 18, 0, 0, 1}},
        // IQR 999.5, width 2 * 999.5 / cbrt(2000) = 158.66: 1999 / 158.66 -> 13 bins.
        BinCase{"UniformTakesFreedmanDiaconis",
                ramp(2000),
                0.0,
                1999.0 / 13.0,
                {154, 154, 154, 154, 153, 154, 154, 154, 153, 154, 154, 154, 154}},
        BinCase{"BinCountBoundedAbove", withOutlier(), 0.0, 10.0,
                [] {
                    // Bounded at 100, the bins are 10 mW wide: the thousand readings below 1 mW
                    // share the first and the outlier sits alone in the last.
                    std::vector<qsizetype> counts(100, 0);
                    counts.front() = 1000;
                    counts.back() = 1;
                    return counts;
                }()}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HistogramBins, TallestIsTheLargestCount) {
    EXPECT_EQ(PowerHistogram::of(flatQuartiles()).tallest(), 18);
    // A histogram without bins must give 0 instead of looking for a largest count in an empty
    // list.
    EXPECT_EQ(PowerHistogram{}.tallest(), 0);
    const PowerHistogram histogram = PowerHistogram::of(ramp(10));
    // Five bins of 1.8 mW from 0 end at the largest reading.
    EXPECT_DOUBLE_EQ(histogram.highMw(), 9.0);
}

TEST(SpanHistogram, CountsTheRowsTheStatisticsCount) {
    PowerSeries series;
    const double powers[] = {2, 4, 4, 4, 5, 5, 7, 9};
    for (int row = 0; row < 8; ++row)
        series.append(row, powers[row], 3, 650);
    // 1 .. 5 s: 4, 4, 4, 5, 5; the end an ulp short of row 5 still holds it.
    const SpanHistogram view = spanHistogram(series, 1.0, std::nextafter(5.0, 0.0));
    EXPECT_EQ(view.statistics.count, 5);
    EXPECT_EQ(view.histogram.total, 5);
    EXPECT_DOUBLE_EQ(view.statistics.meanMw, 4.4);
    // Five readings take the least count of 5 bins, each 0.2 mW wide between 4 and 5, so the
    // values fill only the first and the last.
    EXPECT_EQ(view.histogram.counts, (std::vector<qsizetype>{3, 0, 0, 0, 2}));
    // The rows end at 7 s, so this span holds none and yields no bins.
    EXPECT_EQ(spanHistogram(series, 20.0, 30.0).histogram.bins(), 0);
}

} // namespace
