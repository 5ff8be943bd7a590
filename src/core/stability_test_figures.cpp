#include "stability_test_figures.h"

#include "power_series.h"
#include "span_statistics.h"

#include <cmath>

namespace {
constexpr double kSecondsPerHour = 3600.0;

// A ratio over the mean, or nullopt when the mean is zero (or the ratio overflows).
std::optional<double> overMean(double value, double mean) {
    if (mean == 0.0)
        return std::nullopt;
    const double ratio = value / std::abs(mean);
    return std::isfinite(ratio) ? std::optional<double>(ratio) : std::nullopt;
}
} // namespace

StabilityTestFigures stabilityTestFigures(const PowerSeries& series) {
    StabilityTestFigures figures;
    if (series.isEmpty())
        return figures;
    figures.firstS = series.elapsedAt(0);
    figures.lastS = series.elapsedAt(series.size() - 1);
    const SpanStatistics span = spanStatistics(series, figures.firstS, figures.lastS);
    figures.count = span.count;
    figures.meanMw = span.meanMw;
    figures.minMw = span.minMw;
    figures.maxMw = span.maxMw;
    if (span.count < 2)
        return figures;
    figures.sdMw = span.sdMw;
    figures.rmsStability = overMean(span.sdMw, span.meanMw);
    figures.peakToPeakStability = overMean(span.maxMw - span.minMw, span.meanMw);

    // Least squares about the means (two passes): the times of a long run are large next to
    // their spread, and sums of raw squares would lose the slope to rounding.
    double meanHours = 0.0;
    for (qsizetype row = 0; row < series.size(); ++row)
        meanHours += series.elapsedAt(row) / kSecondsPerHour;
    meanHours /= double(series.size());
    double sxy = 0.0;
    double sxx = 0.0;
    for (qsizetype row = 0; row < series.size(); ++row) {
        const double dx = series.elapsedAt(row) / kSecondsPerHour - meanHours;
        sxy += dx * (series.powerAt(row) - span.meanMw);
        sxx += dx * dx;
    }
    if (sxx > 0.0) {
        figures.driftMwPerHour = sxy / sxx;
        figures.driftChangeMw =
            *figures.driftMwPerHour * (figures.lastS - figures.firstS) / kSecondsPerHour;
    }
    return figures;
}
