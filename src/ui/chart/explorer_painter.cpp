#include "chart/explorer_painter.h"

#include "chart/chart_lines.h"
#include "chart/coordinate_system.h"
#include "chart/explorer_ticks.h"
#include "l10n.h"
#include "power_series.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace {
constexpr double kAxisOverhang = 15.0;
constexpr double kTimeLabelSpacing = 90.0; // px per time tick, about
constexpr double kPowerLabelSpacing = 34.0;

QPen flatPen(QRgb argb, double width) {
    QPen pen(QColor::fromRgba(argb), width);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    return pen;
}
} // namespace

ExplorerPainter::ExplorerPainter()
    : axisPen(flatPen(0xD23255C6, 1.0)), gridPen(flatPen(0xC6818181, 0.5)),
      m_logo(CoordinateSystem::kLogoPath) {}

QMargins ExplorerPainter::margins() {
    // Left: power labels with their unit ("-12.35dBm") and a 6-pixel gap. Top: the power title
    // and the arrowhead. Right: the time arrowhead and title. Bottom: the time labels.
    return {66, 24, 32, 22};
}

QRectF ExplorerPainter::chartArea(QSizeF widgetSize) {
    const QMargins m = margins();
    return {QPointF(m.left(), m.top()),
            QSizeF(std::max(1.0, widgetSize.width() - m.left() - m.right()),
                   std::max(1.0, widgetSize.height() - m.top() - m.bottom()))};
}

void ExplorerPainter::paint(QPainter& canvas, QSizeF widgetSize, const ExplorerScene& scene,
                            const ExplorerCurve& curve) {
    const QRectF area = chartArea(widgetSize);
    canvas.save();
    canvas.fillRect(QRectF(QPointF(0, 0), widgetSize), Qt::black);
    canvas.setRenderHint(QPainter::Antialiasing);
    canvas.setRenderHint(QPainter::TextAntialiasing);
    canvas.translate(area.topLeft());
    drawGridAndLabels(canvas, area.size(), scene);
    drawAxes(canvas, area.size(), scene);
    drawLogo(canvas);
    canvas.setClipRect(QRectF(QPointF(0, 0), area.size()), Qt::IntersectClip);
    drawCurve(canvas, area.size(), scene, curve);
    canvas.restore();
}

void ExplorerPainter::drawGridAndLabels(QPainter& canvas, QSizeF area, const ExplorerScene& scene) {
    const double width = area.width();
    const double height = area.height();
    const double span = scene.toS - scene.fromS;
    const double powerSpan = scene.powerHighMw - scene.powerLowMw;
    const auto timeTicks = explorerticks::timeTicks(scene.fromS, scene.toS,
                                                    std::max(2, int(width / kTimeLabelSpacing)));
    const auto powerTicks = explorerticks::powerTicks(
        scene.powerLowMw, scene.powerHighMw, std::max(2, int(height / kPowerLabelSpacing)));

    const TextPainter::Style label = CoordinateSystem::labelStyle();
    QList<QLineF> lines;
    m_text.begin(canvas, label);
    for (const double t : timeTicks.values) {
        const double x = (t - scene.fromS) / span * width;
        lines.append(QLineF(x, 0.0, x, height));
        const QString text = explorerticks::timeLabel(t, timeTicks.step, span);
        const QSizeF size = m_text.layout(text, label);
        m_text.draw(canvas, text, QPointF(x - size.width() / 2.0, height + 5.0));
    }
    const std::vector<QString> wattTexts =
        scene.wattAxis ? explorerticks::wattLabels(powerTicks) : std::vector<QString>();
    for (std::size_t i = 0; i < powerTicks.values.size(); ++i) {
        const double p = powerTicks.values[i];
        const double y = height - (p - scene.powerLowMw) / powerSpan * height;
        lines.append(QLineF(0.0, y, width, y));
        const QString text = scene.wattAxis ? wattTexts[i] : scene.powerText(p);
        const QSizeF size = m_text.layout(text, label);
        m_text.draw(canvas, text, QPointF(-6.0 - size.width(), y - size.height() / 2.0));
    }
    chartpaint::drawStraightLines(canvas, lines, gridPen);
}

void ExplorerPainter::drawAxes(QPainter& canvas, QSizeF area, const ExplorerScene& scene) {
    const double width = area.width();
    const double height = area.height();
    const QPointF origin(0.0, height);
    const QPointF timeEnd(width + kAxisOverhang, height);
    const QPointF powerEnd(0.0, -kAxisOverhang);
    chartpaint::drawStraightLines(canvas, {QLineF(origin, timeEnd), QLineF(origin, powerEnd)},
                                  axisPen);
    QPainterPath heads;
    heads.moveTo(timeEnd + QPointF(-10.0, -4.0));
    heads.lineTo(timeEnd);
    heads.lineTo(timeEnd + QPointF(-10.0, 4.0));
    heads.moveTo(powerEnd + QPointF(-4.0, 10.0));
    heads.lineTo(powerEnd);
    heads.lineTo(powerEnd + QPointF(4.0, 10.0));
    canvas.strokePath(heads, axisPen);

    const TextPainter::Style title = CoordinateSystem::titleStyle();
    const QString timeTitle = S::current().time() + QStringLiteral("/") +
                              explorerticks::timeUnit(scene.toS - scene.fromS);
    const QSizeF timeSize = m_text.layout(timeTitle, title);
    const QString powerTitle = S::current().power();
    const QSizeF powerSize = m_text.layout(powerTitle, title);
    m_text.begin(canvas, title);
    m_text.draw(canvas, timeTitle, QPointF(width - 15.0, height - timeSize.height() - 5.0));
    m_text.draw(canvas, powerTitle,
                QPointF(powerSize.width() / 2.0 - 15.0, -(powerSize.height() + 5.0)));
}

void ExplorerPainter::drawCurve(QPainter& canvas, QSizeF area, const ExplorerScene& scene,
                                const ExplorerCurve& curve) {
    if (!scene.series || curve.columns <= 0)
        return;
    const double width = area.width();
    const double height = area.height();
    const double columnWidth = width / curve.columns;
    const double span = scene.toS - scene.fromS;
    const double powerSpan = scene.powerHighMw - scene.powerLowMw;
    curvePolyline(
        curve, *scene.series, [&](int column) { return (column + 0.5) * columnWidth; },
        [&](double t) { return (t - scene.fromS) / span * width; },
        [&](double p) { return height - (p - scene.powerLowMw) / powerSpan * height; }, m_points,
        m_segmentStarts);
    if (m_points.empty())
        return;
    QPen pen(scene.curveColor, 1.0);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    canvas.setPen(pen);
    canvas.setBrush(Qt::NoBrush);
    // One polyline per segment: nothing is drawn across a lost link.
    for (std::size_t i = 0; i < m_segmentStarts.size(); ++i) {
        const std::size_t begin = m_segmentStarts[i];
        const std::size_t end =
            i + 1 < m_segmentStarts.size() ? m_segmentStarts[i + 1] : m_points.size();
        if (end - begin == 1)
            canvas.drawPoint(m_points[begin]);
        else
            canvas.drawPolyline(m_points.data() + begin, int(end - begin));
    }
}

void ExplorerPainter::drawLogo(QPainter& canvas) {
    if (m_logo.isNull())
        return;
    const QRectF target(0.0, 0.0, 120.0, 30.0);
    const QSize devicePixels = canvas.deviceTransform().mapRect(target).size().toSize();
    if (devicePixels.isEmpty())
        return;
    if (m_scaledLogo.size() != devicePixels)
        m_scaledLogo = m_logo.scaled(devicePixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const double opacity = canvas.opacity();
    canvas.setOpacity(opacity * QColor::fromRgba(0x960CC07E).alphaF());
    canvas.drawImage(target, m_scaledLogo);
    canvas.setOpacity(opacity);
}

void ExplorerPainter::paintCrosshair(QPainter& canvas, QSizeF widgetSize,
                                     const ExplorerCrosshair& crosshair) {
    const QRectF area = chartArea(widgetSize);
    canvas.save();
    canvas.translate(area.topLeft());
    const QPointF p = crosshair.point;
    QPen line(QColor::fromRgba(0xB4FFFFFF), 1.0, Qt::DashLine);
    canvas.setPen(line);
    canvas.drawLine(QLineF(p.x(), 0.0, p.x(), area.height()));
    canvas.drawLine(QLineF(0.0, p.y(), area.width(), p.y()));
    const TextPainter::Style label = CoordinateSystem::titleStyle();
    const QSizeF size = m_text.layout(crosshair.text, label);
    // Beside the point, turned inwards near the right and top edges.
    QPointF topLeft = p + QPointF(8.0, -size.height() - 6.0);
    if (topLeft.x() + size.width() > area.width())
        topLeft.setX(p.x() - 8.0 - size.width());
    if (topLeft.y() < 0.0)
        topLeft.setY(p.y() + 6.0);
    canvas.fillRect(QRectF(topLeft, size).adjusted(-3, -1, 3, 1), QColor::fromRgba(0xC0202020));
    m_text.begin(canvas, label);
    m_text.draw(canvas, crosshair.text, topLeft);
    canvas.restore();
}

void ExplorerPainter::paintBand(QPainter& canvas, const QRectF& band) {
    canvas.save();
    canvas.setPen(QPen(QColor::fromRgba(0xC0FFFFFF), 1.0, Qt::DashLine));
    canvas.setBrush(QColor::fromRgba(0x30FFFFFF));
    canvas.drawRect(band);
    canvas.restore();
}
