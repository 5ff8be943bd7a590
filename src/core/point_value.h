#pragma once
#include <QList>
#include <QPointF>

// The curve's points in pixels, as the curve painter draws them. Nothing listens for changes: the
// curve is redrawn whenever the chart screen rebuilds.
class PointValues {
public:
    QList<QPointF> points;
    // Indexes into points where the curve starts anew: no line joins a point to the one before.
    QList<qsizetype> segmentStarts;
};
