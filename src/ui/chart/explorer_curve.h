#pragma once
#include "power_series.h"

#include <QPointF>
#include <QtGlobal>
#include <vector>

// The rows of a time span reduced to one extent per device pixel column, with the power range
// they cover, ready to be drawn. Computed once per span, size and series length and kept, so
// pointer moves and repaints of an unchanged view cost nothing.
struct ExplorerCurve {
    double fromS = 0.0;
    double toS = 0.0;
    int columns = 0;
    qsizetype seriesRows = 0;
    std::vector<ColumnExtent> extents;
    // The nearest rows just outside the span (-1: none), so the curve runs on to the edges.
    qsizetype rowBefore = -1;
    qsizetype rowAfter = -1;
    // `rowAfter` starts a segment: the curve is not joined to it.
    bool rowAfterStartsSegment = false;
    bool anyRows = false;
    double minMw = 0.0;
    double maxMw = 0.0;

    [[nodiscard]] bool matches(double from, double to, int cols, qsizetype rows) const {
        return from == fromS && to == toS && cols == columns && rows == seriesRows;
    }
};

[[nodiscard]] ExplorerCurve reduceCurve(const PowerSeries& series, double fromS, double toS,
                                        int columns);

// The power axis for rows between minMw and maxMw: a little room above and below, and some
// height for a flat line.
void paddedPowerRange(double minMw, double maxMw, double& lowMw, double& highMw);

// The polylines through the columns: each column's first row, its extremes and its last row, so
// every column shows its whole min..max and neighbouring columns are joined, except across the
// start of a segment (a lost link). `x` and `y` map a column index (or a time for the rows
// outside) and a power to the painter's coordinates. `starts` gets the index in `out` where each
// polyline begins (the first at 0).
template <typename ColumnX, typename TimeX, typename PowerY>
void curvePolyline(const ExplorerCurve& curve, const PowerSeries& series, ColumnX columnX,
                   TimeX timeX, PowerY powerY, std::vector<QPointF>& out,
                   std::vector<std::size_t>& starts) {
    out.clear();
    starts.assign(1, 0);
    out.reserve(curve.extents.size() * 4 + 2);
    const auto breakHere = [&] {
        if (!out.empty() && starts.back() != out.size())
            starts.push_back(out.size());
    };
    if (curve.rowBefore >= 0)
        out.emplace_back(timeX(series.elapsedAt(curve.rowBefore)),
                         powerY(series.powerAt(curve.rowBefore)));
    for (std::size_t i = 0; i < curve.extents.size(); ++i) {
        const ColumnExtent& e = curve.extents[i];
        if (e.rows == 0)
            continue;
        if (e.segmentStart)
            breakHere();
        const double x = columnX(int(i));
        out.emplace_back(x, powerY(e.firstPowerMw));
        if (e.rows > 1) {
            out.emplace_back(x, powerY(e.maxPowerMw));
            out.emplace_back(x, powerY(e.minPowerMw));
            out.emplace_back(x, powerY(e.lastPowerMw));
        }
    }
    if (curve.rowAfter >= 0) {
        if (curve.rowAfterStartsSegment)
            breakHere();
        out.emplace_back(timeX(series.elapsedAt(curve.rowAfter)),
                         powerY(series.powerAt(curve.rowAfter)));
    }
}
