#pragma once
#include <QtGlobal>
#include <optional>

class PowerSeries;

// The figures of a guided stability test over the readings it measured (the warm-up left out),
// powers in mW. The deviation is the sample one (n - 1), as pandas and numpy with ddof=1 give
// it. A figure that cannot be had is nullopt, never a division by zero: the deviation and the
// drift of a single reading, the ratios of a zero mean, anything of no reading at all.
struct StabilityTestFigures {
    qint64 count = 0;
    double meanMw = 0.0;
    double minMw = 0.0;
    double maxMw = 0.0;
    std::optional<double> sdMw;
    // σ / mean and (max − min) / mean, as fractions (the report shows them in %).
    std::optional<double> rmsStability;
    std::optional<double> peakToPeakStability;
    // The least-squares slope of power over time, mW per hour, and what it makes over the
    // measurement: slope × (last time − first time).
    std::optional<double> driftMwPerHour;
    std::optional<double> driftChangeMw;
    // The elapsed times (s of the run) of the first and last reading measured.
    double firstS = 0.0;
    double lastS = 0.0;
};

// The figures of every row of `series`.
[[nodiscard]] StabilityTestFigures stabilityTestFigures(const PowerSeries& series);
