#pragma once
// Reading a histogram's bars back from a rendered chart (scale 1, a black background).
#include "chart/chart_explorer.h"

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <cstdlib>

namespace uitest {

// Whether the pixel at `at` shows a bar of a chart whose curve is `curve`: the curve's colour at
// reduced alpha over black.
inline bool isBar(const QImage& image, QPointF at, QColor curve) {
    const QColor c = image.pixelColor(at.toPoint());
    const auto near = [](int got, int full) { return std::abs(got - full * 45 / 100) <= 25; };
    return c.alpha() == 255 && near(c.red(), curve.red()) && near(c.green(), curve.green()) &&
           near(c.blue(), curve.blue()) && c != QColor(Qt::black);
}

// Whether a bar shows at `at` or a pixel above or below (a line across may hide one row).
inline bool barNear(const QImage& image, QPointF at, QColor curve) {
    return isBar(image, at, curve) || isBar(image, at - QPointF(0, 1), curve) ||
           isBar(image, at + QPointF(0, 1), curve);
}

// The row of `mw` on the explorer's (linear) power axis.
inline double rowOf(const ChartExplorer& chart, double mw) {
    const QRectF area = chart.chartArea();
    return area.bottom() -
           (mw - chart.powerLowMw()) / (chart.powerHighMw() - chart.powerLowMw()) * area.height();
}

} // namespace uitest
