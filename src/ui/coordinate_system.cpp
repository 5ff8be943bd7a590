#include "coordinate_system.h"

#include "global.h"
#include "l10n.h"

#include <QFontMetricsF>
#include <QImageReader>
#include <QLoggingCategory>
#include <QPainter>
#include <QPainterPath>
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
} // namespace

TextPainter::TextPainter() {
    m_option.setAlignment(Qt::AlignCenter);
    m_option.setTextDirection(Qt::LeftToRight);
    m_option.setWrapMode(QTextOption::NoWrap);
}

QSizeF TextPainter::layout(const QString& text, const Style& style) {
    m_text = text;
    m_style = style;
    const QFontMetricsF metrics(style.font);
    m_size = QSizeF(metrics.horizontalAdvance(text), metrics.height());
    return m_size;
}

void TextPainter::paint(QPainter& canvas, QPointF topLeft) const {
    canvas.setFont(m_style.font);
    canvas.setPen(m_style.color);
    canvas.drawText(QRectF(topLeft, m_size), m_text, m_option);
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
    for (int i = 0; i <= kTickCount; i += 2) {
        // 'f' formatting rounds exact halves away from zero, as the labels should.
        const QString text = QString::number(tickTime(i), 'f', 0);
        const QSizeF textSize = textPainter.layout(text, label);
        const QPointF topLeft(tickX(i, width) - textSize.width() / 2.0, 5.0);
        labels.timeLabels.append({text, QRectF(topLeft, textSize)});
    }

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
        _drawStatic(canvas, size);
}

void CoordinateSystem::_drawStatic(QPainter& canvas, QSizeF size) {
    const ChartLabels labels = layoutLabels(size);
    _drawAxis(canvas, size, labels);
    _drawScale(canvas, size, labels);
    _drawImage(image, canvas, size);
}

bool CoordinateSystem::_drawCachedStatic(QPainter& canvas, QSizeF size) {
    // Only an unscaled canvas on whole pixels, drawn over at full opacity, gives the same pixels
    // from the layer as from drawing directly.
    const QTransform transform = canvas.deviceTransform();
    QPaintDevice* device = canvas.device();
    if (!device || transform.type() > QTransform::TxTranslate || canvas.opacity() != 1.0 ||
        canvas.compositionMode() != QPainter::CompositionMode_SourceOver ||
        device->devicePixelRatioF() != 1.0 || transform.dx() != std::floor(transform.dx()) ||
        transform.dy() != std::floor(transform.dy()))
        return false;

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
                 QPoint(int(transform.dx()), int(transform.dy())),
                 QSize(device->width(), device->height()),
                 int(canvas.renderHints().toInt())};
    if (!m_layerKey || !(*m_layerKey == key)) {
        // The layer spans what the chart draws (labels and arrowheads reach outside the area)
        // within the device.
        const QRect area = QRectF(key.origin - QPointF(0.0, size.height()), size).toAlignedRect();
        const QRect bounds =
            area.adjusted(-200, -60, 200, 60) & QRect(QPoint(0, 0), key.deviceSize);
        m_layer =
            QImage(bounds.size().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
        m_layer.fill(Qt::transparent);
        m_layerTopLeft = bounds.topLeft();
        QPainter layer(&m_layer);
        layer.setRenderHints(canvas.renderHints());
        layer.translate(key.origin - m_layerTopLeft);
        _drawStatic(layer, size);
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
    QPainterPath path;
    const QPointF timeEnd(width + kAxisOverhang, 0.0);
    path.moveTo(0.0, 0.0);
    path.lineTo(timeEnd);
    path.lineTo(timeEnd + QPointF(-10.0, -4.0));
    path.moveTo(timeEnd);
    path.lineTo(timeEnd + QPointF(-10.0, 4.0));
    const QPointF powerEnd(0.0, -height - kAxisOverhang);
    path.moveTo(0.0, 0.0);
    path.lineTo(powerEnd);
    path.lineTo(powerEnd + QPointF(-4.0, 10.0));
    path.moveTo(powerEnd);
    path.lineTo(powerEnd + QPointF(4.0, 10.0));
    canvas.strokePath(path, axisPaint);

    const TextPainter::Style title = titleStyle();
    _drawLabel(canvas, labels.timeTitle, title);
    _drawLabel(canvas, labels.powerTitle, title);
}

void CoordinateSystem::_drawScale(QPainter& canvas, QSizeF size, const ChartLabels& labels) {
    const double width = size.width();
    const double height = size.height();
    const TextPainter::Style label = labelStyle();
    for (int i = 0; i <= kTickCount; ++i) {
        const double x = tickX(i, width);
        if (i % 2 == 0)
            _drawLabel(canvas, labels.timeLabels.at(i / 2), label);
        canvas.setPen(gridPaint);
        canvas.drawLine(QPointF(x, 0.0), QPointF(x, -height));
    }
    for (int i = 0; i <= kPowerSteps; ++i) {
        _drawLabel(canvas, labels.powerLabels.at(i), label);
        const double y = tickY(axisData(), i, height);
        canvas.setPen(gridPaint);
        canvas.drawLine(QPointF(0.0, y), QPointF(width, y));
    }
}

void CoordinateSystem::_drawLabel(QPainter& canvas, const ChartLabel& label,
                                  const TextPainter::Style& style) {
    textPainter.layout(label.text, style);
    textPainter.paint(canvas, label.rect.topLeft());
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
