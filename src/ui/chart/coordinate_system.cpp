/*
 * Draws what surrounds a power chart's curve: axes, grid and texts through chartaxes, and a logo
 * read from an image path. layoutLabels() places the texts for the current axis, and paint() draws
 * through the cache or, when that declines, directly with _drawStatic(). The loaded image, its
 * scaled copy and the imageLoaded flag belong together: setImagePath() resets all three, and a
 * successful _loadImage() replaces the image and drops the old copy.
 */
#include "chart/coordinate_system.h"

#include "global.h"

#include <QImageReader>
#include <QLoggingCategory>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdint>

Q_LOGGING_CATEGORY(lcChartPainter, "korva.ui.chart")

namespace {
// Flat caps end a line exactly at its end points, where QPen's default square caps would add half
// the width.
QPen strokePen(std::uint32_t argb, double width) {
    QPen pen(QColor::fromRgba(argb), width);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    return pen;
}
} // namespace

CoordinateSystem::CoordinateSystem(CoordinateModel& model)
    : axisPaint(strokePen(0xD23255C6, 1.0)), gridPaint(strokePen(0xC6818181, 0.5)),
      imagePaint(QColor::fromRgba(0x960CC07E)), m_model(model) {
    _loadImage();
}

const AxisData& CoordinateSystem::axisData() const {
    // The result refers to the override or to the model itself, so don't hold it across
    // setPowerAxis().
    return m_powerAxis ? *m_powerAxis : m_model.axisData;
}

void CoordinateSystem::setImagePath(const QString& path) {
    m_imagePath = path;
    image = QImage();
    m_scaledImage = QImage();
    imageLoaded = false;
}

ChartLabels CoordinateSystem::layoutLabels(QSizeF size) {
    return chartaxes::layout(
        chartaxes::liveRange(axisData(), m_model.scale, Global::meter().singleMaxX), size,
        textPainter);
}

void CoordinateSystem::paint(QPainter& canvas, QSizeF size) {
    // A logo that turns up now is first drawn in the next frame.
    if (!imageLoaded) {
        chartaxes::paint(canvas, size, layoutLabels(size), axisPaint, gridPaint, textPainter);
        // Loading comes after the drawing, and a failure leaves imageLoaded false, so the next
        // frame tries again.
        _loadImage();
        return;
    }
    // The labels are laid out here only when the cache has declined the canvas.
    if (!_drawCachedStatic(canvas, size))
        _drawStatic(canvas, size, layoutLabels(size));
}

void CoordinateSystem::_drawStatic(QPainter& canvas, QSizeF size, const ChartLabels& labels) {
    chartaxes::paint(canvas, size, labels, axisPaint, gridPaint, textPainter);
    // Above the area, where it never hides the curve; left out where there is no room.
    if (!labels.logo.isEmpty())
        _drawImage(image, canvas, labels.logo);
}

void CoordinateSystem::_drawImage(const QImage& logo, QPainter& canvas, const QRectF& target) {
    // Sized in device pixels: a target of 50 by 20 on a canvas scaled by 2 gets a copy of 100 by
    // 40 and stays sharp.
    const QSize devicePixels = canvas.deviceTransform().mapRect(target).size().toSize();
    if (devicePixels.isEmpty())
        return;
    // Only the size is compared, so whoever changes the image must also clear the scaled copy.
    if (m_scaledImage.size() != devicePixels)
        m_scaledImage = logo.scaled(devicePixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const double opacity = canvas.opacity();
    // Of imagePaint only the alpha is used: 0x96 is 150 of 255, about 0.59, on top of the canvas's
    // own opacity.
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
