// PowerSeries: the reduction per pixel column must be exactly what reading every row gives,
// whatever the span, and the series must stay compact.
#include "power_series.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <random>

namespace {
// Every row read one by one: what reduce() must give.
std::vector<ColumnExtent> reduceRowByRow(const PowerSeries& series, double fromS, double toS,
                                         int columns) {
    // A negative count is raised to 0 first, because converting it to an unsigned size would ask
    // for a huge vector.
    std::vector<ColumnExtent> out(std::size_t(std::max(columns, 0)));
    // Written as a negation so that NaN bounds are refused along with empty and reversed spans.
    // The columns then come back with no rows.
    if (columns <= 0 || !(toS > fromS))
        return out;
    const double perColumn = (toS - fromS) / columns;
    for (qsizetype row = 0; row < series.size(); ++row) {
        const double t = series.elapsedAt(row);
        // The span is half open: a row exactly at fromS counts, a row exactly at toS does not.
        if (t < fromS || t >= toS)
            continue;
        // Rounding in the division can lift a time just below toS to the index one past the end,
        // so the result is clamped to the last column.
        const int column = std::clamp(int(std::floor((t - fromS) / perColumn)), 0, columns - 1);
        ColumnExtent& extent = out[std::size_t(column)];
        const double power = series.powerAt(row);
        // The first row has to set the extremes itself; starting from a fixed value such as 0
        // would report a minimum that no row has.
        if (extent.rows == 0) {
            extent.minPowerMw = extent.maxPowerMw = extent.firstPowerMw = power;
        } else {
            extent.minPowerMw = std::min(extent.minPowerMw, power);
            extent.maxPowerMw = std::max(extent.maxPowerMw, power);
        }
        // Overwritten by each row, which gives the last power because rows are stored in time
        // order.
        extent.lastPowerMw = power;
        ++extent.rows;
    }
    return out;
}

void expectSameColumns(const std::vector<ColumnExtent>& got,
                       const std::vector<ColumnExtent>& expected, const std::string& what) {
    // The loop indexes both vectors, so a difference in size has to stop the comparison here.
    ASSERT_EQ(got.size(), expected.size()) << what;
    for (std::size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(what + ", column " + std::to_string(i));
        // Exact equality is right even for doubles, because a reduction only picks stored powers
        // and never computes new ones.
        ASSERT_EQ(got[i].rows, expected[i].rows);
        ASSERT_EQ(got[i].minPowerMw, expected[i].minPowerMw);
        ASSERT_EQ(got[i].maxPowerMw, expected[i].maxPowerMw);
        ASSERT_EQ(got[i].firstPowerMw, expected[i].firstPowerMw);
        ASSERT_EQ(got[i].lastPowerMw, expected[i].lastPowerMw);
    }
}

// Rows at uneven times (gaps, repeats) with noisy power and rare spikes either way.
PowerSeries randomSeries(std::mt19937& random, int rows) {
    std::uniform_real_distribution<double> step(0.0, 0.02);
    std::uniform_real_distribution<double> noise(-1.0, 1.0);
    // One draw decides both the time step and the spike: below 50 of 1000 the time repeats, 50 to
    // 54 leave a 3 s gap, 996 to 999 spike upward and 0 to 2 downward. The downward spikes thus
    // fall on repeated times.
    std::uniform_int_distribution<int> kind(0, 999);
    PowerSeries series;
    double t = 0.0;
    for (int row = 0; row < rows; ++row) {
        const int k = kind(random);
        t += k < 50 ? 0.0 : k < 55 ? 3.0 : step(random);
        const double spike = k > 995 ? 1000.0 : k < 3 ? -1000.0 : 0.0;
        // The range changes from row to row, so the stored range changes are exercised as well.
        series.append(t, 10.0 + noise(random) + spike, k % 4, 1064);
    }
    return series;
}

TEST(PowerSeriesReduce, EqualsReadingEveryRowForRandomSeriesAndSpans) {
    // A fixed seed makes a failure repeatable with the same series and spans.
    std::mt19937 random(20261215);
    // One below, at and one above 64 and 64 * 64 rows, where work in blocks of rows is most likely
    // to miss or repeat a row, then a longer series.
    for (const int rows : {1, 63, 64, 65, 4095, 4096, 4097, 70000}) {
        const PowerSeries series = randomSeries(random, rows);
        const double last = series.elapsedAt(rows - 1);
        // Spans may start before the first row and end after the last one.
        std::uniform_real_distribution<double> at(-1.0, last + 1.0);
        std::uniform_int_distribution<int> columnCount(1, 1200);
        for (int trial = 0; trial < 60; ++trial) {
            // The two ends are drawn independently and not sorted, so some spans are reversed and
            // must give empty columns.
            double fromS = at(random);
            double toS = at(random);
            if (trial == 0) {
                fromS = 0.0;
                toS = last; // the last row is left out: the span ends before it
            }
            const int columns = columnCount(random);
            const std::string what = std::to_string(rows) + " rows, [" + std::to_string(fromS) +
                                     ", " + std::to_string(toS) + ") in " + std::to_string(columns);
            expectSameColumns(series.reduce(fromS, toS, columns),
                              reduceRowByRow(series, fromS, toS, columns), what);
            double minMw = 0;
            double maxMw = 0;
            // powerSpan gets its ends in order. When it returns false there are no extremes to
            // compare.
            if (series.powerSpan(std::min(fromS, toS), std::max(fromS, toS), minMw, maxMw)) {
                // powerSpan counts a row exactly at its upper end and the row by row reading does
                // not, so the end is moved to the next larger double to cover the same rows.
                const auto inside = reduceRowByRow(series, std::min(fromS, toS),
                                                   std::nextafter(std::max(fromS, toS), 1e300), 1);
                ASSERT_EQ(minMw, inside[0].minPowerMw) << what;
                ASSERT_EQ(maxMw, inside[0].maxPowerMw) << what;
            }
        }
    }
}

// A series of `rows` rows 0.001 s apart with power 1, and a spike of `spikeMw` at `spikeRow`.
struct ReduceCase {
    const char* name;
    int rows;
    int spikeRow;
    double spikeMw;
    double fromS;
    double toS;
    int columns;
    int spikeColumn; // -1: the spike is outside the span
};

void PrintTo(const ReduceCase& c, std::ostream* os) {
    *os << c.name;
}

class PowerSeriesSpikes : public ::testing::TestWithParam<ReduceCase> {};

TEST_P(PowerSeriesSpikes, ShowTheSpikeInItsColumnAndEqualReadingEveryRow) {
    const ReduceCase& c = GetParam();
    PowerSeries series;
    for (int row = 0; row < c.rows; ++row)
        series.append(row * 0.001, row == c.spikeRow ? c.spikeMw : 1.0, 3, 1064);
    const std::vector<ColumnExtent> columns = series.reduce(c.fromS, c.toS, c.columns);
    expectSameColumns(columns, reduceRowByRow(series, c.fromS, c.toS, c.columns), c.name);
    for (int i = 0; i < int(columns.size()); ++i) {
        // The row count is checked first because an empty column holds no real extremes. The
        // minimum is tested too, since a dip shows there and not in the maximum.
        const bool spiked =
            columns[std::size_t(i)].rows > 0 && (columns[std::size_t(i)].maxPowerMw == c.spikeMw ||
                                                 columns[std::size_t(i)].minPowerMw == c.spikeMw);
        // Checks the other columns as well: the spike must not leak into a neighbour.
        EXPECT_EQ(spiked, i == c.spikeColumn) << c.name << ", column " << i;
    }
}

// The column is the time from fromS times columns over the span. Over 100 s in 930 columns, row
// 10753 at 10.753 s gives 100.003, column 100, and row 10752 gives 99.99, column 99. The dip at
// row 44805 gives 416.69, column 416. In the zoomed span, 50.0 s lies halfway between 49.9 and
// 50.1 s, which is column 465.
INSTANTIATE_TEST_SUITE_P(
    Table, PowerSeriesSpikes,
    ::testing::Values(
        // 100,000 rows over 100 s in 930 columns: spikes on the first and last row of a column
        // and inside a block of rows.
        ReduceCase{"spike on the first row of a column", 100000, 10753, 50.0, 0.0, 100.0, 930, 100},
        ReduceCase{"spike on the last row of a column", 100000, 10752, 50.0, 0.0, 100.0, 930, 99},
        ReduceCase{"dip deep inside the data", 100000, 64 * 700 + 5, -5.0, 0.0, 100.0, 930, 416},
        ReduceCase{"spike in the first column", 100000, 0, 50.0, 0.0, 100.0, 930, 0},
        ReduceCase{"spike in the last column", 100000, 99999, 50.0, 0.0, 100.0, 930, 929},
        ReduceCase{"single row", 1, 0, 50.0, -1.0, 1.0, 930, 465},
        ReduceCase{"zoomed span, spike inside", 100000, 50000, 50.0, 49.9, 50.1, 930, 465},
        ReduceCase{"zoomed span, spike just before it", 100000, 49899, 50.0, 49.9, 50.1, 930, -1},
        ReduceCase{"empty span", 1000, 10, 50.0, 0.5, 0.5, 930, -1},
        ReduceCase{"reversed span", 1000, 10, 50.0, 0.9, 0.1, 930, -1},
        ReduceCase{"span before the data", 1000, 0, 50.0, -10.0, -1.0, 930, -1},
        ReduceCase{"span after the data", 1000, 999, 50.0, 5.0, 9.0, 930, -1},
        ReduceCase{"one column", 100000, 77777, 50.0, 0.0, 100.0, 1, 0},
        ReduceCase{"no columns", 1000, 10, 50.0, 0.0, 1.0, 0, -1},
        ReduceCase{"more columns than rows", 100, 50, 50.0, 0.0, 0.1, 930, 465}),
    [](const auto& info) {
        std::string name = info.param.name;
        // googletest accepts only letters, digits and underscores in these names, while the case
        // names contain spaces and commas.
        std::replace_if(
            name.begin(), name.end(), [](char c) { return !std::isalnum(c); }, '_');
        return name;
    });

TEST(PowerSeries, RangeAndWavelengthAreKeptWhereTheyChange) {
    PowerSeries series;
    series.append(0.0, 1.0, -1, 1064);
    series.append(0.1, 1.0, 2, 1064);
    series.append(0.2, 1.0, 2, 532);
    series.append(0.1, 1.0, 2, 532); // earlier than the last: taken as equal
    EXPECT_EQ(series.rangeAt(0), -1);
    EXPECT_EQ(series.rangeAt(3), 2);
    EXPECT_EQ(series.wavelengthAt(1), 1064);
    EXPECT_EQ(series.wavelengthAt(2), 532);
    // The fourth row was given 0.1 s but is stored at 0.2 s, which keeps the times in order for
    // searching.
    EXPECT_EQ(series.elapsedAt(3), 0.2);
    // 0.14 s is 0.04 s from row 1 and 0.06 s from row 2.
    EXPECT_EQ(series.nearestRow(0.14), 1);
    // The first row later than 0.2 s: rows 2 and 3 both stand at 0.2 s, so the answer is 4, one
    // past the end.
    EXPECT_EQ(series.upperBound(0.2), 4);
}

TEST(PowerSeries, StaysWithin24BytesARowWhileGrowingAndAfterShrinking) {
    PowerSeries series;
    for (int row = 1; row <= 1'000'000; ++row) {
        series.append(row * 0.001, 1.0, 3, 1064);
        // Checks the memory about ten times on the way up, as spare capacity left by growth counts
        // too.
        if (row % 99'991 == 0) {
            ASSERT_LE(double(series.memoryBytes()) / row, 24.0) << row << " rows";
        }
    }
    series.shrinkToFit();
    // Two doubles take 16 bytes, which leaves half a byte per row for everything else once the
    // spare capacity is gone.
    EXPECT_LE(double(series.memoryBytes()) / 1'000'000, 16.5);
    // Appending after a shrink goes on as before, blocks and all.
    series.append(1000.5, 99.0, 3, 1064);
    double minMw = 0;
    double maxMw = 0;
    // The span covers all rows, so the maximum must come from the one row appended after the
    // shrink, not from what was gathered before it.
    ASSERT_TRUE(series.powerSpan(0.0, 2000.0, minMw, maxMw));
    EXPECT_EQ(maxMw, 99.0);
}
} // namespace
