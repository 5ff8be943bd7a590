#include "span_statistics.h"

#include "power_series.h"

#include <algorithm>
#include <cmath>

SpanStatistics spanStatistics(const PowerSeries& series, double fromS, double toS) {
    SpanStatistics figures;
    const qsizetype first = series.lowerBound(fromS);
    // Welford's running mean and squared deviations: stable over millions of rows.
    double mean = 0.0;
    double squares = 0.0;
    for (qsizetype row = first; row < series.size() && series.elapsedAt(row) <= toS; ++row) {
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
