#include "chart/coordinate_system.h"

#include "chart/chart_axes.h"
#include "chart/chart_lines.h"

#include <QImageReader>
#include <QLineF>
#include <QLoggingCategory>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <cstdint>

Q_LOGGING_CATEGORY(lcChartPainter, "korva.ui.chart")

using namespace chartaxes;
using chartpaint::drawStraightLines;

namespace {
constexpr QRectF kLogoRect{0.0, 0.0, 120.0, 30.0}; // relative to the chart area's top-left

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
    return m_model.axisData;
}

void CoordinateSystem::setImagePath(const QString& path) {
    m_imagePath = path;
    image = QImage();
    m_scaledImage = QImage();
    imageLoaded = false;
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
