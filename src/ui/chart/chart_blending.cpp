#include "chart/chart_blending.h"

#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QRegion>
#include <QVarLengthArray>
#include <algorithm>
#include <optional>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace chartpaint {
namespace {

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

using Pixels = DeviceRects::Pixels;

QList<Pixels> coveredPixels(const QList<QRectF>& rects, QRgb color) {
    QList<Pixels> all;
    all.reserve(rects.size());
    for (const QRectF& rect : rects) {
        Pixels pixels{rect.toAlignedRect(), {}, {}, {}};
        if (pixels.rect.isEmpty())
            continue;
        const double firstCover = cover(rect.top(), rect.bottom(), pixels.rect.top());
        const double lastCover = cover(rect.top(), rect.bottom(), pixels.rect.bottom());
        for (int x = pixels.rect.left(); x <= pixels.rect.right(); ++x) {
            pixels.middle.append(scaled(qPremultiply(color), cover(rect.left(), rect.right(), x)));
            pixels.first.append(scaled(pixels.middle.back(), firstCover));
            pixels.last.append(scaled(pixels.middle.back(), lastCover));
        }
        all.append(std::move(pixels));
    }
    return all;
}

// The image the canvas paints into, when its pixels can be blended into directly, and the parts
// of it that may be painted (disjoint, in device pixels). On a widget the painter is redirected
// to the window's backing store image and the device transform already leads there; the region
// being repainted is the engine's system clip, which the painter itself does not report.
struct Target {
    QImage* image = nullptr;
    QList<QRect> limits;
};
std::optional<Target> blendableTarget(const QPainter& canvas) {
    if (canvas.hasClipping() || canvas.opacity() != 1.0 ||
        canvas.compositionMode() != QPainter::CompositionMode_SourceOver)
        return std::nullopt;
    QPaintEngine* engine = canvas.paintEngine();
    if (!engine || engine->type() != QPaintEngine::Raster)
        return std::nullopt;
    QPaintDevice* device = engine->paintDevice();
    if (!device || device->devType() != QInternal::Image)
        return std::nullopt;
    auto* image = static_cast<QImage*>(device);
    // Opaque RGB32 pixels blend as premultiplied ones whose alpha is 255, and stay opaque.
    const QImage::Format format = image->format();
    if ((format != QImage::Format_ARGB32_Premultiplied && format != QImage::Format_RGB32) ||
        !image->isDetached())
        return std::nullopt;
    Target target{image, {}};
    const QRegion clip = engine->systemClip();
    if (clip.isEmpty()) {
        target.limits.append(image->rect());
        return target;
    }
    for (const QRect& rect : clip) {
        const QRect limit = rect & image->rect();
        if (!limit.isEmpty())
            target.limits.append(limit);
    }
    return target;
}

// Each channel times alpha / 255, two at a time, rounded as the engine rounds.
inline QRgb multiply(QRgb pixel, uint alpha) {
    uint redBlue = (pixel & 0xFF00FFu) * alpha;
    redBlue = ((redBlue + ((redBlue >> 8) & 0xFF00FFu) + 0x800080u) >> 8) & 0xFF00FFu;
    uint alphaGreen = ((pixel >> 8) & 0xFF00FFu) * alpha;
    alphaGreen = (alphaGreen + ((alphaGreen >> 8) & 0xFF00FFu) + 0x800080u) & 0xFF00FF00u;
    return alphaGreen | redBlue;
}

// Source over, premultiplied. A transparent source leaves the pixel as it is (times 255 / 255).
inline void blendOver(QRgb& to, QRgb source) {
    if (qAlpha(source) == 255 || to == 0)
        to = source;
    else if (source != 0)
        to = source + multiply(to, 255u - qAlpha(source));
}

#if defined(__SSE2__)
// blendOver() for two neighbouring pixels at once, channel by channel in 16 bits.
inline void blendTwo(QRgb* to, const QRgb source[2]) {
    const __m128i from = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(source));
    const __m128i zero = _mm_setzero_si128();
    const __m128i from16 = _mm_unpacklo_epi8(from, zero);
    const __m128i alpha = _mm_shufflehi_epi16(_mm_shufflelo_epi16(from16, _MM_SHUFFLE(3, 3, 3, 3)),
                                              _MM_SHUFFLE(3, 3, 3, 3));
    __m128i product = _mm_mullo_epi16(
        _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(to)), zero),
        _mm_sub_epi16(_mm_set1_epi16(255), alpha));
    product =
        _mm_add_epi16(product, _mm_add_epi16(_mm_srli_epi16(product, 8), _mm_set1_epi16(0x80)));
    product = _mm_srli_epi16(product, 8);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(to),
                     _mm_add_epi8(_mm_packus_epi16(product, zero), from));
}

#else
inline void blendTwo(QRgb* to, const QRgb source[2]) {
    blendOver(to[0], source[0]);
    blendOver(to[1], source[1]);
}

#endif

// All the rectangles' pixels as one image over their bounds, transparent between them, for a
// canvas the engine blends into: one image costs it a setup per row, an image per rectangle a
// setup per row of each.
QImage asImage(const QList<Pixels>& all, QRect& bounds) {
    bounds = QRect();
    for (const Pixels& pixels : all)
        bounds |= pixels.rect;
    QImage image(bounds.size().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    for (const Pixels& pixels : all)
        for (int y = pixels.rect.top(); y <= pixels.rect.bottom(); ++y) {
            QRgb* const line = reinterpret_cast<QRgb*>(image.scanLine(y - bounds.top())) +
                               (pixels.rect.left() - bounds.left());
            const QRgb* const row = pixels.row(y);
            for (int x = 0; x < pixels.rect.width(); ++x)
                blendOver(line[x], row[x]);
        }
    return image;
}

} // namespace

DeviceRects::DeviceRects(const QList<QRectF>& rects, QRgb color)
    : m_pixels(coveredPixels(rects, color)) {}

DeviceRects::Paired DeviceRects::_pairUp(const QRect& limit) const {
    // The pixels of every rectangle within the limit, in pairs, one rectangle after another, and
    // for each run of rectangles over the same rows those rows (as Pixels::row() picks them) and
    // the rows it is blended in.
    Paired paired{limit, {}, {}, {}};
    paired.pairs.reserve(m_pixels.size() * 2);
    for (const Pixels& pixels : m_pixels) {
        const QRect rect = pixels.rect & limit;
        if (rect.isEmpty())
            continue;
        const qsizetype begin = paired.pairs.size();
        const auto sourceAt = [&](int x, int kind) {
            const int i = x - pixels.rect.left();
            return (kind == 0 ? pixels.first : kind == 1 ? pixels.middle : pixels.last)[i];
        };
        for (int x = rect.left(); x <= rect.right(); x += 2) {
            const bool both = x < rect.right();
            // A pixel left alone is paired with its left neighbour when the right one lies
            // outside the limit (with a limit one pixel wide the pixel is blended alone).
            const int left = !both && x + 1 > limit.right() && x > limit.left() ? x - 1 : x;
            Pair pair{left, {}};
            for (int kind = 0; kind < 3; ++kind)
                for (int k = 0; k < 2; ++k) {
                    const int at = left + k;
                    pair.source[kind][k] =
                        at == x || (both && at == x + 1) ? sourceAt(at, kind) : QRgb(0);
                }
            paired.pairs.append(pair);
        }
        // Rectangles one after another over the same rows (the grid's lines) make one span, so
        // that a row is walked once for all of them.
        const Span span{pixels.rect.top(),  pixels.rect.bottom(), rect.top(), rect.bottom(), begin,
                        paired.pairs.size()};
        QList<Span>& spans = paired.spans;
        if (!spans.isEmpty() && spans.back().top == span.top &&
            spans.back().bottom == span.bottom && spans.back().from == span.from &&
            spans.back().to == span.to)
            spans.back().end = span.end;
        else
            spans.append(span);
        paired.rows |= rect;
    }
    return paired;
}

void DeviceRects::fill(QPainter& canvas) const {
    const std::optional<Target> target = blendableTarget(canvas);
    if (!target) {
        if (m_pixels.isEmpty())
            return;
        if (m_image.isNull())
            m_image = asImage(m_pixels, m_imageBounds);
        const QTransform transform = canvas.deviceTransform();
        canvas.drawImage(QPointF(m_imageBounds.topLeft()) - QPointF(transform.dx(), transform.dy()),
                         m_image);
        return;
    }
    if (!m_isPaired || m_limits != target->limits) {
        m_isPaired = true;
        m_limits = target->limits;
        m_paired.clear();
        for (const QRect& limit : m_limits)
            m_paired.append(_pairUp(limit));
    }
    QImage& image = *target->image;
    const qsizetype stride = image.bytesPerLine() / qsizetype(sizeof(QRgb));
    QRgb* const bits = reinterpret_cast<QRgb*>(image.bits());
    for (const Paired& paired : m_paired) {
        const Pair* const pairs = paired.pairs.constData();
        const bool narrowLimit = paired.limit.width() < 2;
        // Row by row, so that memory is walked forwards.
        for (int y = paired.rows.top(); y <= paired.rows.bottom(); ++y) {
            QRgb* const line = bits + y * stride;
            for (const Span& span : paired.spans) {
                if (y < span.from || y > span.to)
                    continue;
                const int kind = y == span.top ? 0 : y == span.bottom ? 2 : 1;
                const Pair* const end = pairs + span.end;
                if (narrowLimit) {
                    for (const Pair* pair = pairs + span.begin; pair != end; ++pair)
                        blendOver(line[pair->x], pair->source[kind][0]);
                    continue;
                }
                for (const Pair* pair = pairs + span.begin; pair != end; ++pair)
                    blendTwo(line + pair->x, pair->source[kind]);
            }
        }
    }
}

void fillDeviceRects(QPainter& canvas, const QList<QRectF>& rects, QRgb color) {
    DeviceRects(rects, color).fill(canvas);
}

} // namespace chartpaint
