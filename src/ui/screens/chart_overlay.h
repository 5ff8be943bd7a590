#pragma once
#include "chart/painter_chart.h"

#include <QObject>
#include <QRect>
#include <QSizeF>
#include <cstdint>

class ChartCanvas;
class ChartLegend;
class IconButton;
class MeterSet;
class QWidget;

// The chart screen's choice between the shown meter's curve (the chart as ever) and every
// meter's curve on one power axis. The corner button that switches is there only while the run
// has more than one meter and the chart is live (the frozen view shows the shown meter alone);
// while every meter is drawn, a legend in the row above the chart names each curve's meter.
// The choice is the run's (MeterSet), so a new chart screen keeps it.
class ChartOverlay : public QObject {
    Q_OBJECT
public:
    // The button and the legend are made in `slot`, which holds `canvas`.
    ChartOverlay(MeterSet& meters, ChartCanvas& canvas, QWidget& slot);

    [[nodiscard]] IconButton* button() const { return m_button; }
    [[nodiscard]] ChartLegend* legend() const { return m_legend; }
    // Whether the chart draws every meter's curve.
    [[nodiscard]] bool active() const;

    // At every rebuild, before the canvas's refresh: the button, the legend and the canvas's
    // curves follow the meters, the choice and whether the chart is `frozen`.
    void refresh(bool frozen);
    // In the row above `chartArea` (in the slot): the button with its right edge at `right`,
    // the legend left of it and right of `left`, where the chart's titles end.
    void place(const QRect& chartArea, int left, int right);

    // Every meter's curve on the widest of the meters' power axes in a chart area of `size`: the
    // others first, the shown meter's last, on top.
    [[nodiscard]] static CurveOverlay curvesOf(MeterSet& meters, QSizeF size);
    // The colour of meter `index`'s curve: the user's chart colour for the shown meter, one of
    // Theme::meterCurves for each other one.
    [[nodiscard]] static std::uint32_t colorOf(const MeterSet& meters, int index);

signals:
    // The choice changed or a meter came, went or was renamed: the screen rebuilds.
    void changed();

private:
    MeterSet& m_meters;
    ChartCanvas& m_canvas;
    IconButton* m_button;
    ChartLegend* m_legend;
};
