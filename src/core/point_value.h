#pragma once
#include "run_marks.h"

#include <QList>
#include <QPointF>

// A mark of the run where the curve passed it: its x in pixels and the mark.
struct MarkPlace {
    double x = 0.0;
    RunMark mark;
    friend bool operator==(const MarkPlace&, const MarkPlace&) = default;
};

// The curve's points in pixels, as the curve painter draws them. Nothing listens for changes: the
// curve is redrawn whenever the chart screen rebuilds.
class PointValues {
public:
    QList<QPointF> points;
    // Indexes into points where the curve starts anew: no line joins a point to the one before.
    QList<qsizetype> segmentStarts;
    // The run's marks that fall on the chart, left to right.
    QList<MarkPlace> marks;
};
