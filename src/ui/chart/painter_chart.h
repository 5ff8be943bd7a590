#pragma once
#include <QPen>
#include <QSizeF>

class CoordinateSystem;
class PointValues;
class QPainter;

// Paints the whole chart area: the coordinate system, then the power curve through the points of
// the chart buffer, clipped to the area so values above the axis range are cut off at the top,
// and the run's marks on it (chartmarks).
class PainterBox {
public:
    PainterBox(PointValues& pointValues, CoordinateSystem& coordinateSystem);

    // size is the chart area; the painter's origin is its top-left corner.
    void paint(QPainter& canvas, QSizeF size);
    // Every build hands over the same point buffer, so every build repaints.
    [[nodiscard]] bool shouldRepaint(const PainterBox& old) const;

    QPen curvePaint;
    CoordinateSystem& coordinateSystem;
    PointValues& pointValues;

private:
    void _drawCurve(QPainter& canvas);
};
