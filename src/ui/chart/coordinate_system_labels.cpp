// The texts of the chart and where they go.
#include "chart/coordinate_system.h"

#include "chart/chart_axes.h"
#include "l10n.h"

#include <cstdint>

using namespace chartaxes;

namespace {
// The size is in pixels, not points, so it does not follow the screen's DPI. fromRgba() keeps the
// alpha in the top byte: 0x8A is about 54% opaque.
TextPainter::Style textStyle(int pixelSize, std::uint32_t argb) {
    QFont font;
    font.setPixelSize(pixelSize);
    return {font, QColor::fromRgba(argb)};
}
} // namespace

TextPainter::Style CoordinateSystem::labelStyle() {
    return textStyle(11, 0x8AFFFFFF);
}

TextPainter::Style CoordinateSystem::titleStyle() {
    return textStyle(12, 0xB3FFFFFF);
}

// Positions count from the area's bottom-left corner with y growing downwards, so negative y lies
// above the time axis. Each text is measured first, because its place depends on its size.
ChartLabels CoordinateSystem::layoutLabels(QSizeF size) {
    const double width = size.width();
    const double height = size.height();
    const AxisData& axis = axisData();
    ChartLabels labels;

    const TextPainter::Style title = titleStyle();
    const QString timeTitle = S::current().time() + QStringLiteral("/s");
    const QSizeF timeSize = textPainter.layout(timeTitle, title);
    // Starts 15 before the area's right end and ends 5 above the axis: a text 14 high spans y -19
    // to -5.
    labels.timeTitle = {timeTitle,
                        QRectF(QPointF(width - 15.0, -timeSize.height() - 5.0), timeSize)};
    const QString powerTitle = S::current().power() + QStringLiteral("/ ") + axis.unit;
    const QSizeF powerSize = textPainter.layout(powerTitle, title);
    // The left edge moves with the text's width: 40 wide starts at x 5. The bottom stays 5 above
    // the area.
    labels.powerTitle = {powerTitle, QRectF(QPointF(powerSize.width() / 2.0 - 15.0,
                                                    -height - (powerSize.height() + 5.0)),
                                            powerSize)};

    const TextPainter::Style label = labelStyle();
    labels.timeLabels.reserve(kTickCount / 2 + 1);
    // Every second tick gets a label, so 10 ticks would give the six labels 0, 2 and so on to 10.
    for (int i = 0; i <= kTickCount; i += 2) {
        // 'f' formatting rounds exact halves away from zero, as the labels should.
        const QString text = QString::number(tickTime(i), 'f', 0);
        const QSizeF textSize = textPainter.layout(text, label);
        const QPointF topLeft(tickX(i, width) - textSize.width() / 2.0, 5.0);
        labels.timeLabels.append({text, QRectF(topLeft, textSize)});
    }

    labels.powerLabels.reserve(kPowerSteps + 1);
    for (int i = 0; i <= kPowerSteps; ++i) {
        const QString text = QString::number(tickValue(axis, i), 'f', axis.fractionDigits);
        const QSizeF textSize = textPainter.layout(text, label);
        const double y = tickY(axis, i, height);
        // Right-aligned to end 6 left of the axis, whatever the width: a text 30 wide starts at x
        // -36.
        labels.powerLabels.append(
            {text,
             QRectF(QPointF(-6.0 - textSize.width(), y - textSize.height() / 2.0), textSize)});
    }
    return labels;
}
