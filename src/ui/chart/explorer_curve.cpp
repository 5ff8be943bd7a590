/*
 * Reduces a span of rows to per-column extents with their overall lowest and highest power, and
 * turns two such powers into axis limits. The span, column count and series size are stored
 * alongside, so matches() can tell whether a kept result still applies.
 */
#include "chart/explorer_curve.h"

#include <algorithm>
#include <cmath>

ExplorerCurve reduceCurve(const PowerSeries& series, double fromS, double toS, int columns) {
    ExplorerCurve curve;
    curve.fromS = fromS;
    curve.toS = toS;
    curve.columns = columns;
    curve.seriesRows = series.size();
    curve.extents = series.reduce(fromS, toS, columns);
    const qsizetype first = series.lowerBound(fromS);
    curve.rowBefore = first > 0 ? first - 1 : -1;
    const qsizetype after = series.lowerBound(toS);
    curve.rowAfter = after < series.size() ? after : -1;
    curve.rowAfterStartsSegment = curve.rowAfter >= 0 && series.startsSegment(curve.rowAfter);
    for (const ColumnExtent& e : curve.extents) {
        if (e.rows == 0)
            continue;
        // The first column with rows replaces the initial 0.0; otherwise rows between 5 and 7 mW
        // would report a minimum of 0.
        curve.minMw = curve.anyRows ? std::min(curve.minMw, e.minPowerMw) : e.minPowerMw;
        curve.maxMw = curve.anyRows ? std::max(curve.maxMw, e.maxPowerMw) : e.maxPowerMw;
        curve.anyRows = true;
    }
    return curve;
}

void paddedPowerRange(double minMw, double maxMw, double& lowMw, double& highMw) {
    if (!std::isfinite(minMw) || !std::isfinite(maxMw)) {
        lowMw = 0.0;
        highMw = 1.0;
        return;
    }
    const double height = maxMw - minMw;
    // Powers 10..20 give 9.2..20.8, a flat 5 gives 4.5..5.5, and a flat 0 still gets 0.001 on
    // either side.
    const double pad = height > 0.0 ? height * 0.08 : std::max(std::abs(maxMw) * 0.1, 1e-3);
    lowMw = minMw - pad;
    highMw = maxMw + pad;
}
