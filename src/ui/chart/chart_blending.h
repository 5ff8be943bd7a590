#pragma once
#include <QList>
#include <QRectF>
#include <QRgb>

class QPainter;

namespace chartpaint {

// Fills rects, given in device pixels of a canvas that is only translated, with color and
// antialiased edges: each pixel takes the colour scaled by how much of it a rectangle covers.
//
// Why not QPainter::fillRect(): the raster engine sets up every scanline on its own and hands
// batches of them to its thread pool, which for the chart's grid (tall rectangles a pixel or two
// wide) costs far more than their pixels. So into premultiplied pixels with nothing in the way
// (no clip, no fading, plain source over) the pixels are blended here, row by row across all
// rectangles, with the engine's own source-over arithmetic; elsewhere each rectangle is drawn as
// a small image, which gives the same pixels.
void fillDeviceRects(QPainter& canvas, const QList<QRectF>& rects, QRgb color);

} // namespace chartpaint
