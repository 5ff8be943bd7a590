#include "screens/chart_overlay.h"

#include "chart/chart_canvas.h"
#include "chart/chart_legend.h"
#include "chart/chart_marks.h"
#include "data_process.h"
#include "global.h"
#include "l10n.h"
#include "meter_set.h"
#include "theme.h"
#include "widgets/chart_export_bar.h"
#include "widgets/icon_button.h"
#include "widgets/material_icons.h"

#include <QWidget>
#include <algorithm>
#include <cmath>

namespace {
constexpr std::uint32_t kIdleColor = 0xFFBDBDBD; // the corner buttons' own grey
constexpr int kLegendGap = 10;                   // between the legend and its neighbours
constexpr int kRowHeight = 24;                   // the corner row above the chart area

double distance(std::uint32_t a, std::uint32_t b) {
    const QColor x = QColor::fromRgba(a);
    const QColor y = QColor::fromRgba(b);
    return std::hypot(double(x.red() - y.red()), double(x.green() - y.green()),
                      double(x.blue() - y.blue()));
}
} // namespace

ChartOverlay::ChartOverlay(MeterSet& meters, ChartCanvas& canvas, QWidget& slot)
    : QObject(&slot), m_meters(meters), m_canvas(canvas),
      m_button(ChartExportBar::cornerButton(MaterialIcon::stackedLineChart, &slot)),
      m_legend(new ChartLegend(&slot)) {
    m_button->setCheckable(true);
    m_button->setAccessibleName(QStringLiteral("All meters"));
    m_button->hide();
    m_legend->hide();
    connect(m_button, &QAbstractButton::clicked, this, [this] {
        m_meters.setChartsAll(!m_meters.chartsAll());
        emit changed();
    });
    connect(&m_meters, &MeterSet::metersChanged, this, &ChartOverlay::changed);
}

bool ChartOverlay::active() const {
    return m_meters.chartsAll() && m_meters.count() > 1;
}

void ChartOverlay::refresh(bool frozen) {
    const S& s = S::current();
    const bool all = active();
    m_button->setVisible(m_meters.count() > 1 && !frozen);
    m_button->setChecked(all);
    // Lit in the marks' amber while every meter is drawn, as the histogram button is.
    m_button->setColor(all ? chartmarks::kLabelColor : kIdleColor);
    m_button->setToolTip(all ? s.chartShownMeter() : s.chartAllMeters());
    if (!all) {
        m_canvas.setOverlay(std::nullopt);
        m_legend->hide();
        return;
    }
    m_canvas.setOverlay(curvesOf(m_meters, Global::size));
    QList<ChartLegend::Entry> entries;
    for (int i = 0; i < m_meters.count(); ++i)
        entries.append({colorOf(m_meters, i), m_meters.name(i)});
    m_legend->setEntries(entries);
    m_legend->setVisible(!frozen);
}

void ChartOverlay::place(const QRect& chartArea, int left, int right) {
    const int top = std::max(0, chartArea.top() - kRowHeight);
    m_button->move(right - m_button->width(), top);
    if (!m_legend->isVisible())
        return;
    const int legendRight = m_button->x() - kLegendGap;
    m_legend->fitWidth(legendRight - (left + kLegendGap));
    m_legend->setGeometry(legendRight - m_legend->width(), top, m_legend->width(), kRowHeight);
}

CurveOverlay ChartOverlay::curvesOf(MeterSet& meters, QSizeF size) {
    const int shown = meters.shown();
    // Every meter's axis comes from the same table of ranges by its largest point, so the
    // widest of them covers every curve; the unit (mW or W) comes with it.
    CoordinateModel common = meters.display(shown).coordinate;
    for (int i = 0; i < meters.count(); ++i) {
        const AxisData& axis = meters.display(i).coordinate.axisData;
        if (axis.maxY > common.axisData.maxY)
            common.axisData = axis;
    }
    CurveOverlay overlay{common.axisData, {}};
    const auto curveOf = [&](int index) {
        // Placed afresh at every frame (a few hundred points a meter, at most 30 times a second):
        // a meter's own points are on its own axis, at the chart size of its last reading.
        PointValues placed;
        meters.core(index).data().chartPoints(common, size, placed);
        ChartCurve curve{std::move(placed.points), std::move(placed.segmentStarts),
                         colorOf(meters, index)};
        overlay.curves.append(std::move(curve));
    };
    for (int i = 0; i < meters.count(); ++i)
        if (i != shown)
            curveOf(i);
    curveOf(shown);
    return overlay;
}

std::uint32_t ChartOverlay::colorOf(const MeterSet& meters, int index) {
    const std::uint32_t own = Global::powerChartColor;
    if (index == meters.shown())
        return own;
    // The palette without the colour nearest the shown meter's, in meter order.
    const auto nearest = std::min_element(
        Theme::meterCurves.begin(), Theme::meterCurves.end(),
        [own](std::uint32_t a, std::uint32_t b) { return distance(a, own) < distance(b, own); });
    int place = index - (index > meters.shown() ? 1 : 0);
    for (auto it = Theme::meterCurves.begin(); it != Theme::meterCurves.end(); ++it) {
        if (it == nearest)
            continue;
        if (place-- == 0)
            return *it;
    }
    return own;
}
