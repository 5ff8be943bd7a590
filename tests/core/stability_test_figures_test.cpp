// The figures of a guided stability test, against cases worked out by hand.
#include "power_series.h"
#include "stability_test_figures.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <vector>

namespace {

struct Row {
    double s;
    double mw;
};

struct FiguresCase {
    const char* name;
    std::vector<Row> rows;
    qint64 count;
    double mean;
    double min;
    double max;
    std::optional<double> sd;
    std::optional<double> rms;    // σ / mean
    std::optional<double> pp;     // (max − min) / mean
    std::optional<double> slope;  // mW per hour
    std::optional<double> change; // mW over the measurement
    friend void PrintTo(const FiguresCase& c, std::ostream* out) { *out << c.name; }
};

void expectOptional(const std::optional<double>& got, const std::optional<double>& want,
                    const char* what) {
    ASSERT_EQ(got.has_value(), want.has_value()) << what;
    if (want) {
        EXPECT_NEAR(*got, *want, 1e-12 * std::max(1.0, std::abs(*want))) << what;
    }
}

class StabilityTestFiguresTable : public ::testing::TestWithParam<FiguresCase> {};

TEST_P(StabilityTestFiguresTable, MatchTheHandWorkedFigures) {
    const FiguresCase& c = GetParam();
    PowerSeries series;
    for (const Row& row : c.rows)
        series.append(row.s, row.mw, 3, 650);
    const StabilityTestFigures f = stabilityTestFigures(series);
    EXPECT_EQ(f.count, c.count);
    EXPECT_DOUBLE_EQ(f.meanMw, c.mean);
    EXPECT_DOUBLE_EQ(f.minMw, c.min);
    EXPECT_DOUBLE_EQ(f.maxMw, c.max);
    expectOptional(f.sdMw, c.sd, "sd");
    expectOptional(f.rmsStability, c.rms, "rms");
    expectOptional(f.peakToPeakStability, c.pp, "peak-to-peak");
    expectOptional(f.driftMwPerHour, c.slope, "slope");
    expectOptional(f.driftChangeMw, c.change, "change");
    if (!c.rows.empty()) {
        EXPECT_EQ(f.firstS, c.rows.front().s);
        EXPECT_EQ(f.lastS, c.rows.back().s);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StabilityTestFiguresTable,
    ::testing::Values(
        FiguresCase{"NoReading", {}, 0, 0, 0, 0, {}, {}, {}, {}, {}},
        // One reading: no spread and no slope can be had.
        FiguresCase{"SingleReading", {{5, 3}}, 1, 3, 3, 3, {}, {}, {}, {}, {}},
        FiguresCase{
            "Constant", {{0, 2}, {1, 2}, {2, 2}, {3, 2}}, 4, 2, 2, 2, 0.0, 0.0, 0.0, 0.0, 0.0},
        // 10, 11, 12, 13 mW over 0..3 h: 1 mW per hour, 3 mW in all; SD sqrt(5/3).
        FiguresCase{"RampOverHours",
                    {{0, 10}, {3600, 11}, {7200, 12}, {10800, 13}},
                    4,
                    11.5,
                    10,
                    13,
                    1.2909944487358056,
                    1.2909944487358056 / 11.5,
                    3 / 11.5,
                    1.0,
                    3.0},
        // 1 mW up in 60 s is 60 mW per hour; 4 readings over 3 min make 3 mW.
        FiguresCase{"RampOverMinutes",
                    {{0, 100}, {60, 101}, {120, 102}, {180, 103}},
                    4,
                    101.5,
                    100,
                    103,
                    1.2909944487358056,
                    1.2909944487358056 / 101.5,
                    3 / 101.5,
                    60.0,
                    3.0},
        // 2, 4, 4, 4, 5, 5, 7, 9 at 0..7 s: mean 5, SD sqrt(32/7); slope 34/42 mW/s.
        FiguresCase{"Noisy",
                    {{0, 2}, {1, 4}, {2, 4}, {3, 4}, {4, 5}, {5, 5}, {6, 7}, {7, 9}},
                    8,
                    5,
                    2,
                    9,
                    2.138089935299395,
                    2.138089935299395 / 5,
                    7.0 / 5,
                    34.0 / 42 * 3600,
                    34.0 / 42 * 7},
        // A mean of zero: the ratios say nothing rather than divide by it.
        FiguresCase{"ZeroMean",
                    {{0, -1}, {1, 1}, {2, -1}, {3, 1}},
                    4,
                    0,
                    -1,
                    1,
                    1.1547005383792515,
                    {},
                    {},
                    0.4 * 3600,
                    1.2},
        FiguresCase{"AllZero", {{0, 0}, {1, 0}, {2, 0}}, 3, 0, 0, 0, 0.0, {}, {}, 0.0, 0.0},
        // Two readings at the same time: a spread but no time to fit a slope over.
        FiguresCase{"NoTimeBetween",
                    {{4, 1}, {4, 3}},
                    2,
                    2,
                    1,
                    3,
                    1.4142135623730951,
                    1.4142135623730951 / 2,
                    1.0,
                    {},
                    {}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
