#pragma once
#include "painter_chart.h"

#include <QMargins>
#include <QWidget>

class CoordinateSystem;
class PointValues;

// The chart's own paint layer: update() on it repaints the chart alone, and the screen around it
// repaints without it. The chart area is Global::size; axis labels, titles and arrowheads are
// drawn outside the area, so the widget is larger by overflowMargins() on each side and the area
// sits at chartArea().
class ChartCanvas : public QWidget {
    Q_OBJECT

public:
    ChartCanvas(PointValues& points, CoordinateSystem& coordinate, QWidget* parent = nullptr);

    // Room around the chart area for what is drawn outside it.
    [[nodiscard]] static QMargins overflowMargins();
    // The chart area inside the widget.
    [[nodiscard]] QRectF chartArea() const;

    // Takes the current Global::size and repaints.
    void refresh();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void resizeToChartSize();

    PainterBox m_box;
    QSizeF m_chartSize;
};
