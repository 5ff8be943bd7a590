#include "chart/painter_chart.h"

#include "chart/chart_marks.h"
#include "chart/coordinate_system.h"
#include "global.h"
#include "point_value.h"

#include <QPainter>

PainterBox::PainterBox(PointValues& pointValues, CoordinateSystem& coordinateSystem)
    : curvePaint(QColor::fromRgba(Global::powerChartColor), 1.0),
      coordinateSystem(coordinateSystem), pointValues(pointValues) {
    curvePaint.setCapStyle(Qt::RoundCap);
    curvePaint.setJoinStyle(Qt::RoundJoin);
}

void PainterBox::paint(QPainter& canvas, QSizeF size, const CurveOverlay* overlay) {
    canvas.save();
    canvas.setRenderHint(QPainter::Antialiasing);
    canvas.setRenderHint(QPainter::TextAntialiasing);
    canvas.translate(0.0, size.height());
    coordinateSystem.paint(canvas, size);
    // From here y grows upwards from the time axis, as the points are stored.
    canvas.scale(1.0, -1.0);
    canvas.setClipRect(QRectF(QPointF(0.0, 0.0), size), Qt::IntersectClip);
    if (overlay) {
        for (const ChartCurve& curve : overlay->curves)
            _drawCurve(canvas, curve.points, curve.segmentStarts, curve.color);
    } else {
        // The colour may have been changed since the last frame; it is read at every paint.
        _drawCurve(canvas, pointValues.points, pointValues.segmentStarts, Global::powerChartColor);
    }
    canvas.restore();
    // The run's marks over the curve, in the area's own frame.
    chartmarks::paint(canvas, size, chartmarks::placesOf(pointValues.marks));
}

bool PainterBox::shouldRepaint(const PainterBox& old) const {
    return &old.pointValues == &pointValues;
}

void PainterBox::_drawCurve(QPainter& canvas, const QList<QPointF>& points,
                            const QList<qsizetype>& segmentStarts, std::uint32_t color) {
    if (points.size() < 2)
        return;
    curvePaint.setColor(QColor::fromRgba(color));
    canvas.setPen(curvePaint);
    canvas.setBrush(Qt::NoBrush);
    // One line per piece of the curve: none is drawn across a gap in the measurement.
    qsizetype begin = 0;
    const auto drawPiece = [&](qsizetype end) {
        if (end - begin >= 2)
            canvas.drawPolyline(points.constData() + begin, static_cast<int>(end - begin));
        else if (end - begin == 1)
            canvas.drawPoint(points.at(begin));
        begin = end;
    };
    for (const qsizetype start : segmentStarts)
        if (start > begin && start < points.size())
            drawPiece(start);
    drawPiece(points.size());
}
