#pragma once
#include "chart/chart_blending.h"

#include <QColor>
#include <QLineF>
#include <QList>
#include <QPen>
#include <QRectF>
#include <QTransform>
#include <utility>

class QPainter;

namespace chartpaint {

// Draws horizontal and vertical lines. Solid, flat-capped ones are filled as rectangles: the
// raster engine blends a rectangle a scanline at a time, a stroked line pixel by pixel. Like the
// stroker, a line thinner than a device pixel is drawn one device pixel wide and fainter by as
// much. On a canvas that is only translated the vertical ones are drawn after the others
// (through fillDeviceRects()).
void drawStraightLines(QPainter& canvas, const QList<QLineF>& lines, const QPen& pen);

// drawStraightLines() for lines drawn again at every frame: what it works out from the lines, the
// pen and the canvas's transform is kept until one of them changes.
class StraightLines {
public:
    void draw(QPainter& canvas, const QList<QLineF>& lines, const QPen& pen);

private:
    void _prepare(const QPainter& canvas, const QList<QLineF>& lines, const QPen& pen);

    bool m_prepared = false;
    bool m_antialiased = false;
    QTransform m_transform;
    QPen m_pen;
    QList<QLineF> m_lines;
    bool m_fillable = false;
    QList<std::pair<QRectF, QColor>> m_wide; // in the painter's frame
    DeviceRects m_tall;
};

} // namespace chartpaint
