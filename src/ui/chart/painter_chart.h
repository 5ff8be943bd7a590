#pragma once
#include "axis_range.h"

#include <QList>
#include <QPen>
#include <QPointF>
#include <QSizeF>
#include <cstdint>

class CoordinateSystem;
class PointValues;
class QPainter;

// One curve of a chart that shows several meters: its points in pixels, its pieces (as
// PointValues holds them) and its colour (ARGB).
struct ChartCurve {
    QList<QPointF> points;
    QList<qsizetype> segmentStarts;
    std::uint32_t color = 0;
    friend bool operator==(const ChartCurve&, const ChartCurve&) = default;
};

// Several meters' curves on one power axis, drawn in place of the point buffer's curve.
struct CurveOverlay {
    AxisData axis;            // covers every curve
    QList<ChartCurve> curves; // drawn in this order, the last on top
    friend bool operator==(const CurveOverlay&, const CurveOverlay&) = default;
};

// Paints the whole chart area: the coordinate system, then the power curve through the points of
// the chart buffer, clipped to the area so values above the axis range are cut off at the top,
// and the run's marks on it (chartmarks).
class PainterBox {
public:
    PainterBox(PointValues& pointValues, CoordinateSystem& coordinateSystem);

    // size is the chart area; the painter's origin is its top-left corner. With `overlay` its
    // curves are drawn instead of the point buffer's (the marks stay the buffer's).
    void paint(QPainter& canvas, QSizeF size, const CurveOverlay* overlay = nullptr);
    // Every build hands over the same point buffer, so every build repaints.
    [[nodiscard]] bool shouldRepaint(const PainterBox& old) const;

    QPen curvePaint;
    CoordinateSystem& coordinateSystem;
    PointValues& pointValues;

private:
    void _drawCurve(QPainter& canvas, const QList<QPointF>& points,
                    const QList<qsizetype>& segmentStarts, std::uint32_t color);
};
