// The statistics of the rows in view of a replayed or frozen chart, and the live series that
// follows the accepted readings run by run.
#include "data_process.h"
#include "files.h"
#include "live_series.h"
#include "manual_clock.h"
#include "memory_store.h"
#include "span_statistics.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <ostream>

namespace {

struct SpanCase {
    const char* name;
    double fromS;
    double toS;
    qsizetype count;
    double mean;
    double min;
    double max;
    double sd;
    friend void PrintTo(const SpanCase& c, std::ostream* out) { *out << c.name; }
};

class SpanFigures : public ::testing::TestWithParam<SpanCase> {};

// Rows at 0..5 s with powers 2, 4, 4, 4, 5, 5 (then 7 and 9 at 6 and 7 s).
PowerSeries sampleSeries() {
    PowerSeries series;
    const double powers[] = {2, 4, 4, 4, 5, 5, 7, 9};
    for (int row = 0; row < 8; ++row)
        series.append(row, powers[row], 3, 650);
    return series;
}

TEST_P(SpanFigures, CountTheRowsInsideTheSpanOnly) {
    const SpanCase& c = GetParam();
    const SpanStatistics figures = spanStatistics(sampleSeries(), c.fromS, c.toS);
    EXPECT_EQ(figures.count, c.count);
    EXPECT_DOUBLE_EQ(figures.meanMw, c.mean);
    EXPECT_DOUBLE_EQ(figures.minMw, c.min);
    EXPECT_DOUBLE_EQ(figures.maxMw, c.max);
    EXPECT_NEAR(figures.sdMw, c.sd, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(
    Spans, SpanFigures,
    ::testing::Values(SpanCase{"Whole", 0, 7, 8, 5, 2, 9, 2.138089935299395},
                      SpanCase{"EndsIncluded", 1, 3, 3, 4, 4, 4, 0},
                      SpanCase{"BetweenRows", 0.5, 5.5, 5, 4.4, 4, 5, 0.5477225575051661},
                      SpanCase{"OneRow", 6.5, 7.5, 1, 9, 9, 9, 0},
                      // A view's ends, computed from the rows' times, land an ulp beside them.
                      SpanCase{"FromAnUlpPastTheFirstRow", 1.0000000000000002, 3, 3, 4, 4, 4, 0},
                      SpanCase{"ToAnUlpShortOfTheLastRow", 1, 2.9999999999999996, 3, 4, 4, 4, 0},
                      SpanCase{"WholeRunAnUlpInside", 4.440892098500626e-16, 6.999999999999999, 8,
                               5, 2, 9, 2.138089935299395},
                      SpanCase{"Empty", 7.5, 9, 0, 0, 0, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
