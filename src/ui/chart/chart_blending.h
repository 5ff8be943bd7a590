#pragma once
#include <QImage>
#include <QList>
#include <QRect>
#include <QRectF>
#include <QRgb>
#include <QVarLengthArray>

class QPainter;

namespace chartpaint {

// Fills rects, given in device pixels of a canvas that is only translated, with color and
// antialiased edges: each pixel takes the colour scaled by how much of it a rectangle covers.
//
// Why not QPainter::fillRect(): the raster engine sets up every scanline on its own and hands
// batches of them to its thread pool, which for the chart's grid (tall rectangles a pixel or two
// wide) costs far more than their pixels. So into premultiplied (or opaque RGB32) pixels with
// nothing in the way (no clip, no fading, plain source over), those of an image or, on a widget,
// of the window's backing store within the region being repainted, the pixels are blended here,
// two at a time, row by row across all rectangles, with the engine's own source-over arithmetic;
// elsewhere (a clip of the painter's own, another pixel format) the rectangles are drawn as one
// image over their bounds, which gives the same pixels.
void fillDeviceRects(QPainter& canvas, const QList<QRectF>& rects, QRgb color);

// What fillDeviceRects() works out from the rectangles, kept for filling them again and again.
class DeviceRects {
public:
    DeviceRects() = default;
    DeviceRects(const QList<QRectF>& rects, QRgb color);
    void fill(QPainter& canvas) const;

    // The pixels of a rectangle's first row, of its last and of every row between, which it
    // covers fully.
    struct Pixels {
        QRect rect;
        QVarLengthArray<QRgb, 4> first, middle, last;
        const QRgb* row(int y) const {
            return (y == rect.top() ? first : (y == rect.bottom() ? last : middle)).constData();
        }
    };

private:
    // Two neighbouring pixels of a row, blended as one: over each its source colour in the first
    // row of a rectangle, in the rows between and in the last. A pixel of a pair that the
    // rectangle does not cover takes a transparent source, which leaves it as it is.
    struct Pair {
        int x; // of the left pixel
        QRgb source[3][2];
    };
    // Rectangles over the same rows.
    struct Span {
        int top, bottom;      // of the rectangles
        int from, to;         // within the limit
        qsizetype begin, end; // of their pairs
    };
    // The pixels within one part of the device, in pairs.
    struct Paired {
        QRect limit;
        QList<Pair> pairs;
        QList<Span> spans;
        QRect rows;
    };
    [[nodiscard]] Paired _pairUp(const QRect& limit) const;

    QList<Pixels> m_pixels;
    // The pixels in pairs for the parts of the device last filled in.
    mutable bool m_isPaired = false;
    mutable QList<QRect> m_limits;
    mutable QList<Paired> m_paired;
    // The pixels as one image, for a canvas they cannot be blended into here.
    mutable QImage m_image;
    mutable QRect m_imageBounds;
};

} // namespace chartpaint
