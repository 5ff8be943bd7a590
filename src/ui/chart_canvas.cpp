#include "chart_canvas.h"

#include "global.h"

#include <QPainter>
#include <cmath>

ChartCanvas::ChartCanvas(PointValues& points, CoordinateSystem& coordinate, QWidget* parent)
    : QWidget(parent), m_box(points, coordinate) {
    // No background of its own (autoFillBackground stays off): the chart box shows through.
    resizeToChartSize();
}

QMargins ChartCanvas::overflowMargins() {
    // Left: the widest power label ("40.0") plus its 6-pixel gap. Top: the power title and the
    // arrowhead 15 above the area. Right: the time arrowhead and title. Bottom: the time labels.
    return {40, 24, 32, 22};
}

QRectF ChartCanvas::chartArea() const {
    const QMargins margins = overflowMargins();
    return {QPointF(margins.left(), margins.top()), m_chartSize};
}

void ChartCanvas::refresh() {
    resizeToChartSize();
    update();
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
    m_box.paint(painter, m_chartSize);
}
