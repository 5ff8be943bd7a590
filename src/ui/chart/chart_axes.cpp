#include "chart/chart_axes.h"

#include "chart/chart_lines.h"
#include "l10n.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <cstdint>

namespace chartaxes {
namespace {
// The logo keeps its 4:1 shape at the height of the room above the chart area.
constexpr QSizeF kLogoSize{80.0, 20.0};
constexpr double kLogoGap = 16.0; // from the power title
// The arrowhead of the power axis reaches this far to either side of it, with a pixel to spare.
constexpr double kArrowClearance = 6.0;
// More ticks than this on an axis are a sign of a broken range, not of a chart.
constexpr int kMostTicks = 200;

TextPainter::Style textStyle(int pixelSize, std::uint32_t argb) {
    QFont font;
    font.setPixelSize(pixelSize);
    return {font, QColor::fromRgba(argb)};
}

double nextStep(double step) {
    const double magnitude = std::pow(10.0, std::floor(std::log10(step) + 1e-9));
    const double factor = step / magnitude;
    return factor < 1.5 ? 2.0 * magnitude : factor < 3.5 ? 5.0 * magnitude : 10.0 * magnitude;
}

int decimalsFor(double step) {
    return std::clamp(int(std::ceil(-std::log10(step) - 1e-9)), 0, 9);
}

// The tick values of [low, high] at `step`, empty when there would be too many.
QList<double> ticksOf(double low, double high, double step) {
    QList<double> values;
    const double first = std::ceil(low / step - 1e-9);
    const double last = std::floor(high / step + 1e-9);
    if (!(last - first < kMostTicks))
        return values;
    values.reserve(qsizetype(std::max(0.0, last - first + 1.0)));
    for (double i = first; i <= last; i += 1.0)
        values.append(std::abs(i) < 0.5 ? 0.0 : i * step);
    return values;
}

// The step about kWantedSteps apart whose labels keep `needed(step)` pixels between ticks.
template <typename Needed>
double chooseStep(double low, double high, double length, Needed needed) {
    const double span = high - low;
    // Up to one interval more than wanted, so that an axis a little longer than a round one
    // (the live time axis grows by 0.2 s steps) keeps its steps.
    double step = niceStep(span / (kWantedSteps + 1));
    for (int i = 0; i < 60 && step / span * length < needed(step); ++i)
        step = nextStep(step);
    return step;
}
} // namespace

TextPainter::Style labelStyle() {
    return textStyle(11, 0x8AFFFFFF);
}

TextPainter::Style titleStyle() {
    return textStyle(12, 0xB3FFFFFF);
}

AxisData axisFor(double highestMw) {
    return makeAxisRange(std::isfinite(highestMw) ? std::max(std::abs(highestMw), 1.0) : 1.0, 20.0);
}

AxesRange liveRange(const AxisData& axis, const PowerScale& scale, double singleMaxX) {
    double low = axis.minY;
    double high = axis.maxY;
    scale.fitSpan(low, high);
    return rangeIn(axis, scale, 0.0, singleMaxX, low, high);
}

AxesRange rangeIn(const AxisData& axis, const PowerScale& scale, double fromS, double toS,
                  double lowMw, double highMw) {
    if (scale.unit == ReadoutUnit::Watt)
        return rangeIn(axis, fromS, toS, lowMw, highMw);
    // Ends without a number of the unit leave the axis without ticks rather than wrong ones.
    const double low = scale.valueOf(lowMw).value_or(0.0);
    const double high = scale.valueOf(highMw).value_or(low);
    return {fromS, toS, low, high, scale.unitName(), 1.0, 0};
}

AxesRange rangeIn(const AxisData& axis, double fromS, double toS, double lowMw, double highMw) {
    const double divisor = axis.unitDivisor > 0.0 ? axis.unitDivisor : 1.0;
    return {fromS, toS, lowMw / divisor, highMw / divisor, axis.unit, divisor, axis.fractionDigits};
}

double niceStep(double rough) {
    if (!(rough > 0.0) || !std::isfinite(rough))
        return 1.0;
    const double magnitude = std::pow(10.0, std::floor(std::log10(rough)));
    for (const double factor : {1.0, 2.0, 5.0}) {
        if (factor * magnitude >= rough * (1.0 - 1e-9))
            return factor * magnitude;
    }
    return 10.0 * magnitude;
}

QString tickText(double value, double step, int minDecimals) {
    const int decimals = std::max(minDecimals, decimalsFor(step));
    // 'f' formatting rounds exact halves away from zero; a value a hair below zero is zero.
    const double shown = std::abs(value) < step * 1e-6 ? 0.0 : value;
    return QString::number(shown, 'f', decimals);
}

ChartLabels layout(const AxesRange& range, QSizeF area, TextPainter& text) {
    const double width = area.width();
    const double height = area.height();
    ChartLabels labels;

    const TextPainter::Style title = titleStyle();
    const QString timeTitle = S::current().time() + QStringLiteral("/s");
    const QSizeF timeSize = text.layout(timeTitle, title);
    labels.timeTitle = {timeTitle,
                        QRectF(QPointF(width - 15.0, -timeSize.height() - 5.0), timeSize)};
    const QString powerTitle = S::current().power() + QStringLiteral("/ ") + range.unit;
    const QSizeF powerSize = text.layout(powerTitle, title);
    // Centred a little right of the axis, but never under its arrowhead (short Chinese titles).
    const double powerLeft = std::max(powerSize.width() / 2.0 - 15.0, kArrowClearance);
    labels.powerTitle = {
        powerTitle, QRectF(QPointF(powerLeft, -height - (powerSize.height() + 5.0)), powerSize)};

    const QRectF logo(QPointF(labels.powerTitle.rect.right() + kLogoGap, -height - 22.0),
                      kLogoSize);
    if (logo.right() <= width / 2.0)
        labels.logo = logo;

    const TextPainter::Style label = labelStyle();
    const double timeSpan = range.toS - range.fromS;
    if (timeSpan > 0.0 && std::isfinite(timeSpan) && width > 0.0) {
        // Labels need their widest text and a gap between them. The texts measured for the step
        // that is taken are those it is labelled with.
        struct Tick {
            double t;
            QString text;
            QSizeF size;
        };
        QList<Tick> ticks;
        double measuredStep = 0.0;
        const auto measure = [&](double s) {
            measuredStep = s;
            ticks.clear();
            for (const double t : ticksOf(range.fromS, range.toS, s)) {
                QString tick = tickText(t, s, 0);
                const QSizeF size = text.layout(tick, label);
                ticks.append({t, std::move(tick), size});
            }
        };
        const double step = chooseStep(range.fromS, range.toS, width, [&](double s) {
            measure(s);
            double widest = 0.0;
            for (const Tick& tick : ticks)
                widest = std::max(widest, tick.size.width());
            return widest + kTimeLabelGap;
        });
        if (measuredStep != step)
            measure(step);
        const auto xOf = [&](double t) { return (t - range.fromS) / timeSpan * width; };
        for (const Tick& tick : ticks)
            labels.timeLabels.append(
                {tick.text,
                 QRectF(QPointF(xOf(tick.t) - tick.size.width() / 2.0, 5.0), tick.size)});
        // A grid line halfway between labelled ticks as well.
        for (const double t : ticksOf(range.fromS, range.toS, step / 2.0))
            labels.timeGrid.append(xOf(t));
    }

    const double powerSpan = range.powerHigh - range.powerLow;
    if (powerSpan > 0.0 && std::isfinite(powerSpan) && height > 0.0) {
        const double lineHeight = text.layout(QStringLiteral("0"), label).height();
        const double step = chooseStep(range.powerLow, range.powerHigh, height,
                                       [&](double) { return lineHeight + kPowerLabelGap; });
        for (const double p : ticksOf(range.powerLow, range.powerHigh, step)) {
            const double y = -(p - range.powerLow) / powerSpan * height;
            const QString tick = tickText(p, step, range.minDecimals);
            const QSizeF size = text.layout(tick, label);
            labels.powerLabels.append(
                {tick, QRectF(QPointF(-6.0 - size.width(), y - size.height() / 2.0), size)});
            labels.powerGrid.append(y);
        }
    }
    return labels;
}

void paintAxes(QPainter& canvas, QSizeF area, const QPen& axisPen) {
    const double width = area.width();
    const double height = area.height();

    const QPointF timeEnd(width + kAxisOverhang, 0.0);
    const QPointF powerEnd(0.0, -height - kAxisOverhang);
    // A hairline is stroked segment by segment, so the axes can be filled on their own and only
    // the arrowheads stroked. A wider pen joins the segments and blends their overlaps once: then
    // the whole outline is stroked as one path.
    const QTransform transform = canvas.deviceTransform();
    const bool hairline =
        axisPen.widthF() * std::max(std::hypot(transform.m11(), transform.m12()),
                                    std::hypot(transform.m21(), transform.m22())) <=
        1.0;
    QPainterPath path;
    auto addAxis = [&](QPointF end, QPointF tail, QPointF otherTail) {
        if (hairline) {
            chartpaint::drawStraightLines(canvas, {QLineF(QPointF(0.0, 0.0), end)}, axisPen);
            path.moveTo(end);
        } else {
            path.moveTo(0.0, 0.0);
            path.lineTo(end);
        }
        path.lineTo(end + tail);
        path.moveTo(end);
        path.lineTo(end + otherTail);
    };
    addAxis(timeEnd, QPointF(-10.0, -4.0), QPointF(-10.0, 4.0));
    addAxis(powerEnd, QPointF(-4.0, 10.0), QPointF(4.0, 10.0));
    canvas.strokePath(path, axisPen);
}

void paintTitles(QPainter& canvas, const ChartLabels& labels, TextPainter& text) {
    text.begin(canvas, titleStyle());
    for (const ChartLabel* label : {&labels.timeTitle, &labels.powerTitle})
        text.draw(canvas, label->text, label->rect.topLeft());
}

void paintTickLabels(QPainter& canvas, const QList<ChartLabel>& labels, TextPainter& text) {
    text.begin(canvas, labelStyle());
    for (const ChartLabel& label : labels)
        text.draw(canvas, label.text, label.rect.topLeft());
}

void paintGrid(QPainter& canvas, QSizeF area, const ChartLabels& labels, const QPen& gridPen) {
    KeptGrid().paint(canvas, area, labels, gridPen);
}

void KeptGrid::paint(QPainter& canvas, QSizeF area, const ChartLabels& labels,
                     const QPen& gridPen) {
    if (!m_built || m_area != area || m_timeGrid != labels.timeGrid ||
        m_powerGrid != labels.powerGrid) {
        m_built = true;
        m_area = area;
        m_timeGrid = labels.timeGrid;
        m_powerGrid = labels.powerGrid;
        m_vertical.clear();
        m_vertical.reserve(labels.timeGrid.size());
        for (const double x : labels.timeGrid)
            m_vertical.append(QLineF(x, 0.0, x, -area.height()));
        m_horizontal.clear();
        m_horizontal.reserve(labels.powerGrid.size());
        for (const double y : labels.powerGrid)
            m_horizontal.append(QLineF(0.0, y, area.width(), y));
    }
    m_verticalLines.draw(canvas, m_vertical, gridPen);
    m_horizontalLines.draw(canvas, m_horizontal, gridPen);
}

void paint(QPainter& canvas, QSizeF area, const ChartLabels& labels, const QPen& axisPen,
           const QPen& gridPen, TextPainter& text) {
    paintAxes(canvas, area, axisPen);
    paintTitles(canvas, labels, text);
    paintTickLabels(canvas, labels.timeLabels, text);
    paintTickLabels(canvas, labels.powerLabels, text);
    // The grid goes over the titles, as it always has: a title keeps its colour over it.
    paintGrid(canvas, area, labels, gridPen);
}

QMarginsF roomAround(TextPainter& text) {
    // Left: a wide power label ("-888.88") and its gap. Top: the power title over the arrowhead.
    // Right: the time arrowhead or the time title, whichever reaches further. Bottom: the time
    // labels.
    const TextPainter::Style label = labelStyle();
    const QSizeF widest = text.layout(QStringLiteral("-888.88"), label);
    const QSizeF timeTitle = text.layout(S::current().time() + QStringLiteral("/s"), titleStyle());
    const QSizeF powerTitle =
        text.layout(S::current().power() + QStringLiteral("/ mW"), titleStyle());
    return {std::ceil(widest.width() + 8.0), std::max(24.0, std::ceil(powerTitle.height() + 7.0)),
            std::ceil(std::max(kAxisOverhang, timeTitle.width() - 15.0) + 4.0),
            std::ceil(widest.height() + 8.0)};
}

} // namespace chartaxes
