/*
 * Paints the explorable chart in layers: background, axes and logo, then the clipped curve and
 * marks, and last the optional histogram. The static geometry functions split a widget size into
 * margins, chart area and histogram panel, and painting uses the same functions, so a caller can
 * find the area a crosshair belongs to. Shaped texts, point buffers and the scaled logo are kept
 * in the painter between frames. The crosshair and the band are separate calls, to be made after
 * paint(), whose background and curve would otherwise cover them.
 */
#include "chart/explorer_painter.h"

#include "chart/chart_histogram.h"
#include "chart/chart_marks.h"
#include "chart/coordinate_system.h"
#include "power_series.h"

#include <QPainter>
#include <cmath>

namespace {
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
    // Measured in the current language's titles; the texts are shaped once and kept.
    static TextPainter text;
    return chartaxes::roomAround(text).toMargins();
}

QRectF ExplorerPainter::chartArea(QSizeF widgetSize, bool withHistogram) {
    const QMargins m = margins();
    // One gap parts the panel from the chart's right margin and the other from the widget's edge.
    // With a gap of 10 and a panel 100 wide, the chart gives up 120.
    const double panel =
        withHistogram ? histogramPanel(widgetSize).width() + charthistogram::kPanelGap * 2.0 : 0.0;
    // At least one pixel each way, so a widget smaller than its margins still gives a non-empty
    // area.
    return {QPointF(m.left(), m.top()),
            QSizeF(std::max(1.0, widgetSize.width() - m.left() - m.right() - panel),
                   std::max(1.0, widgetSize.height() - m.top() - m.bottom()))};
}

QRectF ExplorerPainter::histogramPanel(QSizeF widgetSize) {
    const QMargins m = margins();
    const double width = charthistogram::panelWidth(widgetSize.width());
    return {QPointF(widgetSize.width() - charthistogram::kPanelGap - width, m.top()),
            QSizeF(width, std::max(1.0, widgetSize.height() - m.top() - m.bottom()))};
}

ChartLabels ExplorerPainter::labels(const ExplorerScene& scene, QSizeF area) {
    // Only the labels are shifted by the origin: a span of 130 to 140 s with an origin of 100 s is
    // labelled 30 to 40, while curve and marks keep the series' own times.
    return chartaxes::layout(
        chartaxes::rangeIn(scene.axis, scene.scale, scene.fromS - scene.timeOriginS,
                           scene.toS - scene.timeOriginS, scene.powerLowMw, scene.powerHighMw),
        area, m_text);
}

void ExplorerPainter::paint(QPainter& canvas, QSizeF widgetSize, const ExplorerScene& scene,
                            const ExplorerCurve& curve) {
    const QRectF area = chartArea(widgetSize, scene.histogram != nullptr);
    canvas.save();
    if (scene.background.alpha() > 0)
        canvas.fillRect(QRectF(QPointF(0, 0), widgetSize), scene.background);
    canvas.setRenderHint(QPainter::Antialiasing);
    canvas.setRenderHint(QPainter::TextAntialiasing);
    // The axes are laid out from the bottom-left corner, with the area at negative y.
    canvas.translate(area.bottomLeft());
    const ChartLabels axes = labels(scene, area.size());
    chartaxes::paint(canvas, area.size(), axes, axisPen, gridPen, m_text);
    if (!axes.logo.isEmpty())
        drawLogo(canvas, axes.logo);
    // Curve and marks count y down from the top-left corner. The clip comes only now because
    // labels and titles lie outside the area.
    canvas.translate(0.0, -area.height());
    canvas.setClipRect(QRectF(QPointF(0, 0), area.size()), Qt::IntersectClip);
    drawCurve(canvas, area.size(), scene, curve);
    chartmarks::paint(canvas, area.size(),
                      chartmarks::placesInSpan(scene.marks, scene.fromS, scene.toS, area.width()));
    // Drops the shift and the clip before the histogram, which is placed in widget coordinates
    // outside the area.
    canvas.restore();
    if (scene.histogram)
        charthistogram::paint(
            canvas, histogramPanel(widgetSize),
            {scene.histogram, scene.powerLowMw, scene.powerHighMw, scene.scale, scene.curveColor},
            m_text);
}

void ExplorerPainter::drawCurve(QPainter& canvas, QSizeF area, const ExplorerScene& scene,
                                const ExplorerCurve& curve) {
    // Zero columns would divide by zero below.
    if (!scene.series || curve.columns <= 0)
        return;
    const double width = area.width();
    const double height = area.height();
    const double columnWidth = width / curve.columns;
    const double span = scene.toS - scene.fromS;
    // Columns are drawn at their centres: 200 columns over 400 pixels put column 0 at x = 1 and
    // column 199 at 399. The rows outside the span are placed by time, so they land beyond the
    // edges and paint()'s clip cuts the line there.
    curvePolyline(
        curve, *scene.series, [&](int column) { return (column + 0.5) * columnWidth; },
        [&](double t) { return (t - scene.fromS) / span * width; },
        [&](double p) {
            return height - scene.scale.fraction(p, scene.powerLowMw, scene.powerHighMw) * height;
        },
        m_points, m_segmentStarts);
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
        // A piece ends where the next begins: starts 0 and 5 with 9 points give 0 to 4 and 5 to 8.
        const std::size_t end =
            i + 1 < m_segmentStarts.size() ? m_segmentStarts[i + 1] : m_points.size();
        // A polyline needs two points; a lone reading shows as a dot.
        if (end - begin == 1)
            canvas.drawPoint(m_points[begin]);
        else
            canvas.drawPolyline(m_points.data() + begin, int(end - begin));
    }
}

void ExplorerPainter::drawLogo(QPainter& canvas, const QRectF& target) {
    if (m_logo.isNull())
        return;
    // Measured after the painter's scaling, so the logo is resampled once, straight to the pixels
    // it covers.
    const QSize devicePixels = canvas.deviceTransform().mapRect(target).size().toSize();
    if (devicePixels.isEmpty())
        return;
    // Size alone decides, which holds because m_logo does not change after construction.
    if (m_scaledLogo.size() != devicePixels)
        m_scaledLogo = m_logo.scaled(devicePixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const double opacity = canvas.opacity();
    // Only the colour's alpha counts, 150 / 255 or about 0.59, multiplied into the opacity already
    // set.
    canvas.setOpacity(opacity * QColor::fromRgba(0x960CC07E).alphaF());
    canvas.drawImage(target, m_scaledLogo);
    canvas.setOpacity(opacity);
}
void ExplorerPainter::paintCrosshair(QPainter& canvas, const QRectF& area,
                                     const ExplorerCrosshair& crosshair) {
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
    // In an area 400 wide, a 60 wide label for x = 380 would end at 448, so it moves left to start
    // at 312.
    if (topLeft.x() + size.width() > area.width())
        topLeft.setX(p.x() - 8.0 - size.width());
    if (topLeft.y() < 0.0)
        topLeft.setY(p.y() + 6.0);
    canvas.fillRect(QRectF(topLeft, size).adjusted(-3, -1, 3, 1), QColor::fromRgba(0xC0202020));
    m_text.begin(canvas, label);
    m_text.draw(canvas, crosshair.text, topLeft);
    canvas.restore();
}

// The band is taken in the painter's current coordinates, without the shift to the chart area that
// paintCrosshair() makes.
void ExplorerPainter::paintBand(QPainter& canvas, const QRectF& band) {
    canvas.save();
    canvas.setPen(QPen(QColor::fromRgba(0xC0FFFFFF), 1.0, Qt::DashLine));
    canvas.setBrush(QColor::fromRgba(0x30FFFFFF));
    canvas.drawRect(band);
    canvas.restore();
}
