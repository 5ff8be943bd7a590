#include "span_statistics.h"

#include "power_series.h"

#include <algorithm>
#include <cmath>

namespace {
// The view's ends are computed from the rows' times (the whole run is the first row's time to
// the last's, centred and clamped), and the arithmetic may place them an ulp or so inside the
// rows they were meant to hold. Rows this close to an end, relative to the times' size, are in
// view: far more than the rounding, far less than any step between readings.
constexpr double kEndSlack = 1e-12;
} // namespace

SpanRows spanRows(const PowerSeries& series, double fromS, double toS) {
    const double slack = kEndSlack * std::max({std::abs(fromS), std::abs(toS), toS - fromS});
    const qsizetype first = series.lowerBound(fromS - slack);
    return {first, std::max(first, series.upperBound(toS + slack))};
}

SpanStatistics spanStatistics(const PowerSeries& series, double fromS, double toS) {
    SpanStatistics figures;
    const SpanRows rows = spanRows(series, fromS, toS);
    // Welford's running mean and squared deviations: stable over millions of rows.
    double mean = 0.0;
    double squares = 0.0;
    for (qsizetype row = rows.first; row < rows.end; ++row) {
        const double power = series.powerAt(row);
        if (figures.count == 0) {
            figures.minMw = power;
            figures.maxMw = power;
        } else {
            figures.minMw = std::min(figures.minMw, power);
            figures.maxMw = std::max(figures.maxMw, power);
        }
        ++figures.count;
        const double delta = power - mean;
        mean += delta / double(figures.count);
        squares += delta * (power - mean);
    }
    figures.meanMw = mean;
    if (figures.count > 1)
        figures.sdMw = std::sqrt(squares / double(figures.count - 1));
    return figures;
}
