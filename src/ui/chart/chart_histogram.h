#pragma once
#include "power_histogram.h"
#include "power_scale.h"

#include <QColor>
#include <QRectF>
#include <QSizeF>
#include <cstdint>

class QPainter;
class TextPainter;

// The distribution of the readings in view, drawn beside a chart's curve on the curve's own power
// axis: one bar per bin over the bin's power range, growing rightwards from a baseline, the
// tallest bar's count at its end, and the mean and mean +- SD as lines across with small labels.
namespace charthistogram {

// The panel's width beside a chart `widgetWidth` wide (0: no room for one).
[[nodiscard]] double panelWidth(double widgetWidth);
// The gap between the chart's right margin and the panel.
inline constexpr double kPanelGap = 6.0;

// What the panel shows and where: `powerLowMw` .. `powerHighMw` on `scale` run from the panel's
// bottom to its top, as on the curve's axis.
struct Scene {
    const SpanHistogram* data = nullptr;
    double powerLowMw = 0.0;
    double powerHighMw = 1.0;
    PowerScale scale;
    QColor curveColor;
};

// Draws into `panel` (the painter's frame); nothing outside it.
void paint(QPainter& canvas, const QRectF& panel, const Scene& scene, TextPainter& text);

// The bars' colour: the curve's at reduced alpha.
[[nodiscard]] QColor barColor(QColor curve);
inline constexpr std::uint32_t kSpreadColor = 0xFF9E9E9E;

} // namespace charthistogram
