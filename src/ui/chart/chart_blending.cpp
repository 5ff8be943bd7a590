/*
 * Turns rectangles with fractional edges into premultiplied pixel rows and puts them on a canvas
 * by one of two routes. The coverage work is done once: three rows per rectangle, since the rows
 * between the first and the last are alike. A check of the canvas then picks the route, either
 * blending into the image's own memory or drawing small images through the painter. Both routes
 * read the same rows in list order, so a later rectangle lies over an earlier one.
 */
#include "chart/chart_blending.h"

#include <QImage>
#include <QPainter>
#include <QVarLengthArray>
#include <algorithm>

namespace chartpaint {
namespace {

// The pixels of a rectangle's first row, of its last and of every row between, which it covers
// fully.
struct Pixels {
    QRect rect;
    QVarLengthArray<QRgb, 4> first, middle, last;
    // y is a device row, not an offset into the rectangle. With a single row, top equals bottom
    // and `first` is returned; its coverage then already counts both edges.
    const QRgb* row(int y) const {
        return (y == rect.top() ? first : (y == rect.bottom() ? last : middle)).constData();
    }
};
using PixelRects = QVarLengthArray<Pixels, 32>;

// How much of pixel i the span from..to covers.
double cover(double from, double to, int i) {
    // For a span of 2.25 to 4.5, pixel 2 gets 0.75, pixel 3 gets 1 and pixel 4 gets 0.5. The clamp
    // turns the negative overlap of pixels outside the span into 0.
    return std::clamp(std::min(to, i + 1.0) - std::max(from, double(i)), 0.0, 1.0);
}

QRgb scaled(QRgb premultiplied, double coverage) {
    return qRgba(qRound(qRed(premultiplied) * coverage), qRound(qGreen(premultiplied) * coverage),
                 qRound(qBlue(premultiplied) * coverage), qRound(qAlpha(premultiplied) * coverage));
}

PixelRects coveredPixels(const QList<QRectF>& rects, QRgb color) {
    PixelRects all;
    for (const QRectF& rect : rects) {
        // Rounds outwards, so that partly covered edge pixels are included: 2.25 to 4.5 becomes
        // pixels 2 to 4.
        Pixels pixels{rect.toAlignedRect(), {}, {}, {}};
        if (pixels.rect.isEmpty())
            continue;
        const double firstCover = cover(rect.top(), rect.bottom(), pixels.rect.top());
        const double lastCover = cover(rect.top(), rect.bottom(), pixels.rect.bottom());
        for (int x = pixels.rect.left(); x <= pixels.rect.right(); ++x) {
            pixels.middle.append(scaled(qPremultiply(color), cover(rect.left(), rect.right(), x)));
            // Corners take the product of both coverages: half across and half down leaves a
            // quarter of the colour.
            pixels.first.append(scaled(pixels.middle.back(), firstCover));
            pixels.last.append(scaled(pixels.middle.back(), lastCover));
        }
        all.append(std::move(pixels));
    }
    return all;
}

// The image under canvas when its pixels can be blended into directly, else null.
QImage* blendableTarget(const QPainter& canvas) {
    QPaintDevice* device = canvas.device();
    auto* target =
        device && device->devType() == QInternal::Image ? static_cast<QImage*>(device) : nullptr;
    // A shared image is refused because bits() would copy it first, and these writes and the
    // painter's could then land in different pixels.
    if (!target || target->format() != QImage::Format_ARGB32_Premultiplied ||
        !target->isDetached() || canvas.hasClipping() || canvas.opacity() != 1.0 ||
        canvas.compositionMode() != QPainter::CompositionMode_SourceOver)
        return nullptr;
    return target;
}

void drawAsImages(QPainter& canvas, const PixelRects& all) {
    const QTransform transform = canvas.deviceTransform();
    for (const Pixels& pixels : all) {
        QImage image(pixels.rect.size(), QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < image.height(); ++y)
            std::copy_n(pixels.row(pixels.rect.top() + y), image.width(),
                        reinterpret_cast<QRgb*>(image.scanLine(y)));
        // The rectangles are in device pixels already, so the translation the painter is about to
        // add is taken off first.
        canvas.drawImage(QPointF(pixels.rect.topLeft()) - QPointF(transform.dx(), transform.dy()),
                         image);
    }
}

// Each channel times alpha / 255, two at a time, rounded as the engine rounds.
QRgb multiply(QRgb pixel, uint alpha) {
    // Two channels fit in one word because 255 * 255 stays below 65536. For 200 times 128: 25600 +
    // 100 + 128 = 25828, and shifting by 8 gives 100.
    uint redBlue = (pixel & 0xFF00FFu) * alpha;
    redBlue = ((redBlue + ((redBlue >> 8) & 0xFF00FFu) + 0x800080u) >> 8) & 0xFF00FFu;
    uint alphaGreen = ((pixel >> 8) & 0xFF00FFu) * alpha;
    alphaGreen = (alphaGreen + ((alphaGreen >> 8) & 0xFF00FFu) + 0x800080u) & 0xFF00FF00u;
    return alphaGreen | redBlue;
}

// Source over, premultiplied.
void blendOver(QRgb& to, QRgb source) {
    // The sum below cannot carry into the next channel: premultiplied channels never exceed alpha,
    // so 128 over an opaque 255 gives 128 + 127.
    if (qAlpha(source) == 255 || to == 0)
        to = source;
    else if (source != 0)
        to = source + multiply(to, 255u - qAlpha(source));
}

void blendInto(QImage& target, const PixelRects& all) {
    QRect rows;
    for (const Pixels& pixels : all)
        rows |= pixels.rect;
    // Keeps the writes inside the image. With nothing to draw the rectangle is null and the loop
    // runs zero times.
    rows &= target.rect();
    const qsizetype stride = target.bytesPerLine() / qsizetype(sizeof(QRgb));
    // Row by row, so that memory is walked forwards.
    for (int y = rows.top(); y <= rows.bottom(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(target.bits()) + y * stride;
        for (const Pixels& pixels : all) {
            if (y < pixels.rect.top() || y > pixels.rect.bottom())
                continue;
            const QRgb* from = pixels.row(y);
            const int left = std::max(pixels.rect.left(), rows.left());
            const int right = std::min(pixels.rect.right(), rows.right());
            for (int x = left; x <= right; ++x)
                blendOver(line[x], from[x - pixels.rect.left()]);
        }
    }
}

} // namespace

void fillDeviceRects(QPainter& canvas, const QList<QRectF>& rects, QRgb color) {
    const PixelRects all = coveredPixels(rects, color);
    if (QImage* target = blendableTarget(canvas))
        blendInto(*target, all);
    else
        drawAsImages(canvas, all);
}

} // namespace chartpaint
