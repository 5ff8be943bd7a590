#include "chart/chart_canvas.h"

#include "chart/coordinate_system.h"
#include "chart/explorer_painter.h"
#include "global.h"
#include "l10n.h"
#include "point_value.h"
#include "timers.h"

#include <QPainter>
#include <QPointer>
#include <algorithm>
#include <cmath>

ChartCanvas::ChartCanvas(PointValues& points, CoordinateSystem& coordinate, Timers& timers,
                         QWidget* parent)
    : QWidget(parent), m_points(points), m_coordinate(coordinate), m_timers(timers),
      m_box(points, coordinate) {
    // No background of its own (autoFillBackground stays off): the chart box shows through.
    resizeToChartSize();
}

QMargins ChartCanvas::overflowMargins() {
    // The room every chart of the program leaves for its labels, titles and arrowheads in the
    // current language, so the live chart sits where the frozen view does.
    return ExplorerPainter::margins();
}

QRectF ChartCanvas::chartArea() const {
    const QMargins margins = overflowMargins();
    return {QPointF(margins.left(), margins.top()), m_chartSize};
}

qreal ChartCanvas::titlesRight() {
    const ChartLabels labels = m_coordinate.layoutLabels(m_chartSize);
    qreal right = labels.powerTitle.rect.right();
    if (!labels.logo.isEmpty())
        right = std::max(right, labels.logo.right());
    return chartArea().left() + right;
}

void ChartCanvas::refresh() {
    resizeToChartSize();
    FrameInputs inputs = currentInputs();
    const bool sceneChanged = !(inputs.scene == m_shown.scene);
    if (!sceneChanged && inputs.points == m_shown.points && inputs.marks == m_shown.marks &&
        inputs.overlay == m_shown.overlay)
        return;
    m_sceneChanged = m_sceneChanged || sceneChanged;
    m_shown = std::move(inputs);
    requestFrame();
}

void ChartCanvas::setOverlay(std::optional<CurveOverlay> overlay) {
    // The axes show the overlay's power axis: a change of it repaints the whole canvas.
    m_coordinate.setPowerAxis(overlay ? std::optional<AxisData>(overlay->axis) : std::nullopt);
    m_overlay = std::move(overlay);
}

void ChartCanvas::requestFrame() {
    if (m_frameRunning) {
        m_frameWanted = true;
        return;
    }
    // The curve is clipped to the chart area; axes, grid and labels around it stay as they are.
    update(m_sceneChanged ? rect() : chartArea().toAlignedRect().adjusted(-1, -1, 1, 1));
    m_sceneChanged = false;
    m_frameRunning = true;
    // Timers are not cancelled: the canvas may be gone (the screen was left) when this fires.
    m_timers.singleShot(kFrameMilliseconds, [canvas = QPointer<ChartCanvas>(this)] {
        if (canvas)
            canvas->frameEnded();
    });
}

void ChartCanvas::frameEnded() {
    m_frameRunning = false;
    if (m_frameWanted) {
        m_frameWanted = false;
        requestFrame();
    }
}

ChartCanvas::FrameInputs ChartCanvas::currentInputs() const {
    // The point list is shared, not copied, until the next chart point rewrites it.
    return {m_points.points,
            {m_coordinate.axisData(), Global::meter().singleMaxX, m_chartSize,
             Global::powerChartColor, S::current().time(), S::current().power()},
            m_points.marks,
            m_overlay};
}

void ChartCanvas::resizeToChartSize() {
    m_chartSize = Global::size;
    const QMargins margins = overflowMargins();
    setFixedSize(
        static_cast<int>(std::ceil(m_chartSize.width())) + margins.left() + margins.right(),
        static_cast<int>(std::ceil(m_chartSize.height())) + margins.top() + margins.bottom());
}

void ChartCanvas::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.translate(chartArea().topLeft());
    m_box.paint(painter, m_chartSize, m_shown.overlay ? &*m_shown.overlay : nullptr);
}
