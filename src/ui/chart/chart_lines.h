#pragma once
#include <QLineF>
#include <QList>

class QPainter;
class QPen;

namespace chartpaint {

// Draws horizontal and vertical lines. Solid, flat-capped ones are filled as rectangles: the
// raster engine blends a rectangle a scanline at a time, a stroked line pixel by pixel. Like the
// stroker, a line thinner than a device pixel is drawn one device pixel wide and fainter by as
// much. On a canvas that is only translated the vertical ones are drawn after the others
// (through fillDeviceRects()).
void drawStraightLines(QPainter& canvas, const QList<QLineF>& lines, const QPen& pen);

} // namespace chartpaint
