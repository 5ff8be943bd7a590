#include "coordinate_system.h"

#include "global.h"
#include "l10n.h"

#include <QImageReader>
#include <QLineF>
#include <QLoggingCategory>
#include <QPainter>
#include <QPainterPath>
#include <QTextOption>
#include <QVarLengthArray>
#include <algorithm>
#include <cmath>
#include <cstdint>

Q_LOGGING_CATEGORY(lcChartPainter, "korva.ui.chart")

namespace {
constexpr int kTickCount = 20;  // time-axis intervals
constexpr int kPowerSteps = 10; // power-axis intervals
constexpr double kAxisOverhang = 15.0;
constexpr QRectF kLogoRect{0.0, 0.0, 120.0, 30.0}; // relative to the chart area's top-left

QPen strokePen(std::uint32_t argb, double width) {
    QPen pen(QColor::fromRgba(argb), width);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    return pen;
}

// Time of tick i in seconds, and its x position.
double tickTime(int i) {
    return Global::singleMaxX / kTickCount * i;
}
double tickX(int i, double width) {
    return tickTime(i) / Global::singleMaxX * width;
}

// Value of power tick i in the axis unit, and its y position (negative: upwards).
double tickValue(const AxisData& axis, int i) {
    return axis.maxY / axis.unitDivisor / kPowerSteps * i;
}
double tickY(const AxisData& axis, int i, double height) {
    return -(tickValue(axis, i) / (axis.maxY / axis.unitDivisor) * height);
}

TextPainter::Style textStyle(int pixelSize, std::uint32_t argb) {
    QFont font;
    font.setPixelSize(pixelSize);
    return {font, QColor::fromRgba(argb)};
}

// Fills rects, given in device pixels of a canvas that is only translated, with color and
// antialiased edges: each pixel takes the colour scaled by how much of it a rectangle covers. The
// raster engine sets up every scanline on its own and hands batches of them to its thread pool,
// which for tall rectangles a pixel or two wide costs far more than their pixels. So into
// premultiplied pixels with nothing in the way (no clip, no fading, plain source over) the pixels
// are blended here, row by row across all rectangles, with the engine's own arithmetic; elsewhere
// each rectangle is drawn as an image, which gives the same pixels.
void fillDeviceRects(QPainter& canvas, const QList<QRectF>& rects, QRgb color) {
    // How much of pixel i the span from..to covers.
    auto cover = [](double from, double to, int i) {
        return std::clamp(std::min(to, i + 1.0) - std::max(from, double(i)), 0.0, 1.0);
    };
    auto scaled = [](QRgb premultiplied, double coverage) {
        return qRgba(
            qRound(qRed(premultiplied) * coverage), qRound(qGreen(premultiplied) * coverage),
            qRound(qBlue(premultiplied) * coverage), qRound(qAlpha(premultiplied) * coverage));
    };
    // The pixels of a rectangle's first row, of its last and of every row between, which it
    // covers fully.
    struct Pixels {
        QRect rect;
        QVarLengthArray<QRgb, 4> first, middle, last;
        const QRgb* row(int y) const {
            return (y == rect.top() ? first : (y == rect.bottom() ? last : middle)).constData();
        }
    };
    QVarLengthArray<Pixels, 32> all;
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

    QPaintDevice* device = canvas.device();
    auto* target =
        device && device->devType() == QInternal::Image ? static_cast<QImage*>(device) : nullptr;
    if (!target || target->format() != QImage::Format_ARGB32_Premultiplied ||
        !target->isDetached() || canvas.hasClipping() || canvas.opacity() != 1.0 ||
        canvas.compositionMode() != QPainter::CompositionMode_SourceOver) {
        const QTransform transform = canvas.deviceTransform();
        for (const Pixels& pixels : all) {
            QImage image(pixels.rect.size(), QImage::Format_ARGB32_Premultiplied);
            for (int y = 0; y < image.height(); ++y)
                std::copy_n(pixels.row(pixels.rect.top() + y), image.width(),
                            reinterpret_cast<QRgb*>(image.scanLine(y)));
            canvas.drawImage(
                QPointF(pixels.rect.topLeft()) - QPointF(transform.dx(), transform.dy()), image);
        }
        return;
    }
    // Each channel times alpha / 255, two at a time, rounded as the engine rounds.
    auto multiply = [](QRgb pixel, uint alpha) {
        uint redBlue = (pixel & 0xFF00FFu) * alpha;
        redBlue = ((redBlue + ((redBlue >> 8) & 0xFF00FFu) + 0x800080u) >> 8) & 0xFF00FFu;
        uint alphaGreen = ((pixel >> 8) & 0xFF00FFu) * alpha;
        alphaGreen = (alphaGreen + ((alphaGreen >> 8) & 0xFF00FFu) + 0x800080u) & 0xFF00FF00u;
        return alphaGreen | redBlue;
    };
    QRect rows;
    for (const Pixels& pixels : all)
        rows |= pixels.rect;
    rows &= target->rect();
    const qsizetype stride = target->bytesPerLine() / qsizetype(sizeof(QRgb));
    // Row by row, so that memory is walked forwards.
    for (int y = rows.top(); y <= rows.bottom(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(target->bits()) + y * stride;
        for (const Pixels& pixels : all) {
            if (y < pixels.rect.top() || y > pixels.rect.bottom())
                continue;
            const QRgb* from = pixels.row(y);
            const int left = std::max(pixels.rect.left(), rows.left());
            const int right = std::min(pixels.rect.right(), rows.right());
            for (int x = left; x <= right; ++x) {
                const QRgb source = from[x - pixels.rect.left()];
                QRgb& to = line[x];
                if (qAlpha(source) == 255 || to == 0)
                    to = source;
                else if (source != 0)
                    to = source + multiply(to, 255u - qAlpha(source));
            }
        }
    }
}

// Draws horizontal and vertical lines. Solid, flat-capped ones are filled as rectangles: the
// raster engine blends a rectangle a scanline at a time, a stroked line pixel by pixel. Like the
// stroker, a line thinner than a device pixel is drawn one device pixel wide and fainter by as
// much. On a canvas that is only translated the vertical ones are drawn after the others.
void drawStraightLines(QPainter& canvas, const QList<QLineF>& lines, const QPen& pen) {
    auto straight = [](const QLineF& line) {
        return line.x1() == line.x2() || line.y1() == line.y2();
    };
    if (!std::all_of(lines.begin(), lines.end(), straight) || pen.style() != Qt::SolidLine ||
        pen.capStyle() != Qt::FlatCap || pen.isCosmetic() ||
        pen.brush().style() != Qt::SolidPattern || !canvas.testRenderHint(QPainter::Antialiasing)) {
        canvas.setPen(pen);
        canvas.drawLines(lines);
        return;
    }
    const QTransform transform = canvas.deviceTransform();
    const bool translated = transform.type() <= QTransform::TxTranslate;
    QList<QRectF> tall; // in device pixels, drawn after the others
    QColor tallColor;
    for (const QLineF& line : lines) {
        const bool vertical = line.x1() == line.x2();
        const double devicePerUnit = vertical ? std::hypot(transform.m11(), transform.m12())
                                              : std::hypot(transform.m21(), transform.m22());
        double width = pen.widthF();
        QColor color = pen.color();
        if (width * devicePerUnit < 1.0) {
            color.setAlphaF(color.alphaF() * float(width * devicePerUnit));
            width = 1.0 / devicePerUnit;
        }
        const double half = width / 2.0;
        const QRectF rect = (vertical ? QRectF(QPointF(line.x1() - half, line.y1()),
                                               QPointF(line.x1() + half, line.y2()))
                                      : QRectF(QPointF(line.x1(), line.y1() - half),
                                               QPointF(line.x2(), line.y1() + half)))
                                .normalized();
        // A wide, low rectangle is a few long scanlines, which fillRect() blends fast; tall,
        // narrow ones are not (see fillDeviceRects()).
        if (vertical && translated) {
            tall.append(rect.translated(transform.dx(), transform.dy()));
            tallColor = color;
        } else {
            canvas.fillRect(rect, color);
        }
    }
    if (!tall.isEmpty())
        fillDeviceRects(canvas, tall, tallColor.rgba());
}
} // namespace

QSizeF TextPainter::layout(const QString& text, const Style& style) {
    _useFont(style.font);
    return _text(text).size;
}

void TextPainter::begin(QPainter& canvas, const Style& style) {
    _useFont(style.font);
    canvas.setFont(m_current->font);
    canvas.setPen(style.color);
}

void TextPainter::draw(QPainter& canvas, const QString& text, QPointF topLeft) {
    canvas.drawStaticText(topLeft, _text(text).glyphs);
}

void TextPainter::_useFont(const QFont& font) {
    if (m_current && m_current->font == font)
        return;
    const auto kept = std::find_if(m_fonts.begin(), m_fonts.end(),
                                   [&font](const FontTexts& entry) { return entry.font == font; });
    if (kept != m_fonts.end()) {
        m_current = &*kept;
        return;
    }
    // Labels and titles use two fonts; more only come and go with style changes.
    constexpr std::size_t kMaxFonts = 4;
    if (m_fonts.size() >= kMaxFonts)
        m_fonts.clear();
    m_current = &m_fonts.emplace_back(FontTexts{font, QFontMetricsF(font), {}});
}

const TextPainter::Text& TextPainter::_text(const QString& text) {
    // Each axis length and range brings its own numbers; a bound keeps a long session from
    // collecting all of them.
    constexpr qsizetype kMaxTexts = 256;
    QHash<QString, Text>& texts = m_current->texts;
    auto found = texts.constFind(text);
    if (found != texts.constEnd())
        return *found;
    if (texts.size() >= kMaxTexts)
        texts.clear();
    QTextOption option;
    option.setTextDirection(Qt::LeftToRight);
    option.setWrapMode(QTextOption::NoWrap);
    QStaticText glyphs(text);
    glyphs.setTextFormat(Qt::PlainText);
    glyphs.setTextOption(option);
    return *texts.insert(text, {glyphs, QSizeF(m_current->metrics.horizontalAdvance(text),
                                               m_current->metrics.height())});
}

CoordinateSystem::CoordinateSystem(CoordinateModel& model)
    : axisPaint(strokePen(0xD23255C6, 1.0)), gridPaint(strokePen(0xC6818181, 0.5)),
      imagePaint(QColor::fromRgba(0x960CC07E)), m_model(model) {
    _loadImage();
}

const AxisData& CoordinateSystem::axisData() const {
    return m_model.axisData;
}

TextPainter::Style CoordinateSystem::labelStyle() {
    return textStyle(11, 0x8AFFFFFF);
}

TextPainter::Style CoordinateSystem::titleStyle() {
    return textStyle(12, 0xB3FFFFFF);
}

void CoordinateSystem::setImagePath(const QString& path) {
    m_imagePath = path;
    image = QImage();
    m_scaledImage = QImage();
    imageLoaded = false;
}

ChartLabels CoordinateSystem::layoutLabels(QSizeF size) {
    const double width = size.width();
    const double height = size.height();
    const AxisData& axis = axisData();
    ChartLabels labels;

    const TextPainter::Style title = titleStyle();
    const QString timeTitle = S::current().time() + QStringLiteral("/s");
    const QSizeF timeSize = textPainter.layout(timeTitle, title);
    labels.timeTitle = {timeTitle,
                        QRectF(QPointF(width - 15.0, -timeSize.height() - 5.0), timeSize)};
    const QString powerTitle = S::current().power() + QStringLiteral("/ ") + axis.unit;
    const QSizeF powerSize = textPainter.layout(powerTitle, title);
    labels.powerTitle = {powerTitle, QRectF(QPointF(powerSize.width() / 2.0 - 15.0,
                                                    -height - (powerSize.height() + 5.0)),
                                            powerSize)};

    const TextPainter::Style label = labelStyle();
    labels.timeLabels.reserve(kTickCount / 2 + 1);
    for (int i = 0; i <= kTickCount; i += 2) {
        // 'f' formatting rounds exact halves away from zero, as the labels should.
        const QString text = QString::number(tickTime(i), 'f', 0);
        const QSizeF textSize = textPainter.layout(text, label);
        const QPointF topLeft(tickX(i, width) - textSize.width() / 2.0, 5.0);
        labels.timeLabels.append({text, QRectF(topLeft, textSize)});
    }

    labels.powerLabels.reserve(kPowerSteps + 1);
    for (int i = 0; i <= kPowerSteps; ++i) {
        const QString text = QString::number(tickValue(axis, i), 'f', axis.fractionDigits);
        const QSizeF textSize = textPainter.layout(text, label);
        const double y = tickY(axis, i, height);
        labels.powerLabels.append(
            {text,
             QRectF(QPointF(-6.0 - textSize.width(), y - textSize.height() / 2.0), textSize)});
    }
    return labels;
}

void CoordinateSystem::paint(QPainter& canvas, QSizeF size) {
    // A logo that turns up now is first drawn in the next frame.
    if (!imageLoaded) {
        const ChartLabels labels = layoutLabels(size);
        _drawAxis(canvas, size, labels);
        _drawScale(canvas, size, labels);
        _loadImage();
        return;
    }
    if (!_drawCachedStatic(canvas, size))
        _drawStatic(canvas, size, layoutLabels(size));
}

void CoordinateSystem::_drawStatic(QPainter& canvas, QSizeF size, const ChartLabels& labels) {
    _drawAxis(canvas, size, labels);
    _drawScale(canvas, size, labels);
    _drawImage(image, canvas, size);
}

QRectF CoordinateSystem::_staticBounds(QSizeF size, const ChartLabels& labels) const {
    // Arrowheads reach 4 across the axes; glyphs may stick out of their advance a little, and
    // antialiasing and wide pens reach beyond the geometry.
    const double spill = 4.0 + std::max({axisPaint.widthF(), gridPaint.widthF(),
                                         labelStyle().font.pixelSize() / 4.0});
    QRectF bounds(-4.0, -size.height() - kAxisOverhang, size.width() + kAxisOverhang + 4.0,
                  size.height() + kAxisOverhang);
    bounds |= labels.timeTitle.rect | labels.powerTitle.rect;
    for (const ChartLabel& label : labels.timeLabels)
        bounds |= label.rect;
    for (const ChartLabel& label : labels.powerLabels)
        bounds |= label.rect;
    return bounds.adjusted(-spill, -spill, spill, spill);
}

bool CoordinateSystem::_drawCachedStatic(QPainter& canvas, QSizeF size) {
    // Only an unscaled canvas drawn over at full opacity gives the same pixels from the layer as
    // from drawing directly. The layer sits on whole device pixels and is drawn at the same
    // fraction of a pixel as the canvas (the chart's height is a third and a half of the
    // window's, rarely whole), so both rasterise alike.
    const QTransform transform = canvas.deviceTransform();
    QPaintDevice* device = canvas.device();
    if (!device || transform.type() > QTransform::TxTranslate || canvas.opacity() != 1.0 ||
        canvas.compositionMode() != QPainter::CompositionMode_SourceOver ||
        device->devicePixelRatioF() != 1.0 || canvas.viewTransformEnabled())
        return false;
    // The layer is placed in the painter's own coordinates: on a widget the device transform
    // also holds the widget's place in the window, which the painter adds again when drawing.
    const QTransform world = canvas.worldTransform();

    const AxisData& axis = axisData();
    LayerKey key{axis,
                 Global::singleMaxX,
                 size,
                 S::current().time(),
                 S::current().power(),
                 labelStyle().font,
                 titleStyle().font,
                 axisPaint,
                 gridPaint,
                 imagePaint,
                 image.cacheKey(),
                 QPointF(world.dx(), world.dy()),
                 QSize(device->width(), device->height()),
                 int(canvas.renderHints().toInt())};
    if (!m_layerKey || !(*m_layerKey == key)) {
        // The layer spans what the chart draws, within the device: labels and arrowheads reach
        // outside the area. Its pixels are reused when the size stays.
        const ChartLabels labels = layoutLabels(size);
        const QRect bounds = _staticBounds(size, labels).translated(key.origin).toAlignedRect() &
                             QRect(QPoint(0, 0), key.deviceSize);
        const QSize layerSize = bounds.size().expandedTo(QSize(1, 1));
        if (m_layer.size() != layerSize)
            m_layer = QImage(layerSize, QImage::Format_ARGB32_Premultiplied);
        m_layer.fill(Qt::transparent);
        m_layerTopLeft = bounds.topLeft();
        QPainter layer(&m_layer);
        layer.setRenderHints(canvas.renderHints());
        layer.translate(key.origin - m_layerTopLeft);
        _drawStatic(layer, size, labels);
        layer.end();
        m_layerKey = std::move(key);
    }
    canvas.save();
    canvas.resetTransform();
    canvas.drawImage(m_layerTopLeft, m_layer);
    canvas.restore();
    return true;
}

void CoordinateSystem::_drawAxis(QPainter& canvas, QSizeF size, const ChartLabels& labels) {
    const double width = size.width();
    const double height = size.height();
    const QPointF timeEnd(width + kAxisOverhang, 0.0);
    const QPointF powerEnd(0.0, -height - kAxisOverhang);
    // A hairline is stroked segment by segment, so the axes can be filled on their own and only
    // the arrowheads stroked. A wider pen joins the segments and blends their overlaps once: then
    // the whole outline is stroked as one path.
    const QTransform transform = canvas.deviceTransform();
    const bool hairline =
        axisPaint.widthF() * std::max(std::hypot(transform.m11(), transform.m12()),
                                      std::hypot(transform.m21(), transform.m22())) <=
        1.0;
    QPainterPath path;
    auto addAxis = [&](QPointF end, QPointF tail, QPointF otherTail) {
        if (hairline) {
            drawStraightLines(canvas, {QLineF(QPointF(0.0, 0.0), end)}, axisPaint);
            path.moveTo(end);
        } else {
            path.moveTo(0.0, 0.0);
            path.lineTo(end);
        }
        path.lineTo(end + tail);
        path.moveTo(end);
        path.lineTo(end + otherTail);
    };
    addAxis(timeEnd, QPointF(-10.0, -4.0), QPointF(-10.0, 4.0));
    addAxis(powerEnd, QPointF(-4.0, 10.0), QPointF(4.0, 10.0));
    canvas.strokePath(path, axisPaint);

    textPainter.begin(canvas, titleStyle());
    for (const ChartLabel* title : {&labels.timeTitle, &labels.powerTitle})
        textPainter.draw(canvas, title->text, title->rect.topLeft());
}

void CoordinateSystem::_drawScale(QPainter& canvas, QSizeF size, const ChartLabels& labels) {
    const double width = size.width();
    const double height = size.height();
    textPainter.begin(canvas, labelStyle());
    for (const ChartLabel& label : labels.timeLabels)
        textPainter.draw(canvas, label.text, label.rect.topLeft());
    for (const ChartLabel& label : labels.powerLabels)
        textPainter.draw(canvas, label.text, label.rect.topLeft());
    QList<QLineF> lines;
    for (int i = 0; i <= kTickCount; ++i) {
        const double x = tickX(i, width);
        lines.append(QLineF(x, 0.0, x, -height));
    }
    drawStraightLines(canvas, lines, gridPaint);
    lines.clear();
    for (int i = 0; i <= kPowerSteps; ++i) {
        const double y = tickY(axisData(), i, height);
        lines.append(QLineF(0.0, y, width, y));
    }
    drawStraightLines(canvas, lines, gridPaint);
}

void CoordinateSystem::_drawImage(const QImage& logo, QPainter& canvas, QSizeF size) {
    const QRectF target = kLogoRect.translated(0.0, -size.height());
    const QSize devicePixels = canvas.deviceTransform().mapRect(target).size().toSize();
    if (devicePixels.isEmpty())
        return;
    if (m_scaledImage.size() != devicePixels)
        m_scaledImage = logo.scaled(devicePixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const double opacity = canvas.opacity();
    canvas.setOpacity(opacity * imagePaint.alphaF());
    canvas.drawImage(target, m_scaledImage);
    canvas.setOpacity(opacity);
}

void CoordinateSystem::_loadImage() {
    QImageReader reader(m_imagePath);
    QImage loaded = reader.read();
    if (loaded.isNull()) {
        qCWarning(lcChartPainter).noquote()
            << QStringLiteral("加载图片错误: ") + reader.errorString();
        return;
    }
    image = std::move(loaded);
    m_scaledImage = QImage();
    imageLoaded = true;
}
