/*
 * Paints the report's two pictures into images, without a widget. curveImage() describes the run
 * in an ExplorerScene and leaves the drawing to the explorer's painter, while histogramImage()
 * counts the readings into bins and draws grid, bars, axes and labels itself, later parts over
 * earlier ones. Both start from a black image and return it as it is for an empty series, so the
 * code after that check can rely on at least one reading.
 */
#include "report/stability_report_charts.h"

#include "chart/chart_axes.h"
#include "chart/explorer_curve.h"
#include "chart/explorer_painter.h"
#include "global.h"
#include "power_series.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <vector>

namespace stabilityreport {
namespace {

QImage blankImage(QSize size) {
    // A new QImage has undefined pixels, so it is filled before anything is painted.
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    return image;
}

// The counts of `bins` equal bins from `low` to `high` (the largest value in the last bin).
std::vector<qsizetype> binCounts(const PowerSeries& series, double low, double high, int bins) {
    std::vector<qsizetype> counts(std::size_t(bins), 0);
    const double width = (high - low) / bins;
    for (qsizetype row = 0; row < series.size(); ++row) {
        // With 10 bins from 10 to 20, a reading of 13.7 gives 3.7 and falls into bin 3. A reading
        // of 20 gives 10 and is clamped to bin 9. A width of zero puts everything into bin 0.
        const double at = width > 0.0 ? (series.powerAt(row) - low) / width : 0.0;
        counts[std::size_t(std::clamp(int(at), 0, bins - 1))] += 1;
    }
    return counts;
}

} // namespace

QImage curveImage(const PowerSeries& series, QSize size) {
    QImage image = blankImage(size);
    if (series.isEmpty())
        return image;
    ExplorerScene scene;
    scene.series = &series;
    scene.fromS = series.elapsedAt(0);
    scene.toS = series.elapsedAt(series.size() - 1);
    // A single reading, or readings that share one time, would leave a span of zero; it is widened
    // to one second.
    if (scene.toS <= scene.fromS)
        scene.toS = scene.fromS + 1.0;
    scene.timeOriginS = scene.fromS;
    double minMw = 0.0;
    double maxMw = 0.0;
    series.powerSpan(scene.fromS, scene.toS, minMw, maxMw);
    paddedPowerRange(minMw, maxMw, scene.powerLowMw, scene.powerHighMw);
    scene.axis = chartaxes::axisFor(std::max(std::abs(scene.powerLowMw), std::abs(maxMw)));
    scene.curveColor = QColor::fromRgba(Global::powerChartColor);
    ExplorerPainter painter;
    const QRectF area = ExplorerPainter::chartArea(QSizeF(size));
    // The curve is reduced to the chart's width in pixels, with at least one column however small
    // the image is.
    const ExplorerCurve curve =
        reduceCurve(series, scene.fromS, scene.toS, std::max(1, int(area.width())));
    QPainter canvas(&image);
    painter.paint(canvas, QSizeF(size), scene, curve);
    return image;
}

QImage histogramImage(const PowerSeries& series, const QString& powerTitle,
                      const QString& countTitle, QSize size) {
    QImage image = blankImage(size);
    if (series.isEmpty())
        return image;
    double low = 0.0;
    double high = 0.0;
    series.powerSpan(series.elapsedAt(0), series.elapsedAt(series.size() - 1), low, high);
    const AxisData axis = chartaxes::axisFor(std::max(std::abs(low), std::abs(high)));
    // 400 readings give 20 bins; 50 would give 7 and are raised to 10; 10000 would give 100 and
    // are cut to 40.
    const int bins = std::clamp(int(std::lround(std::sqrt(double(series.size())))), 10, 40);
    // Without the widening, the tick positions below would divide by zero. A constant 5 mW becomes
    // 4.995 to 5.005; a constant 0 is widened by 1e-6 on each side.
    if (high <= low) {
        // One value: a single bar in the middle of a small span around it.
        const double pad = std::max(std::abs(high) * 1e-3, 1e-6);
        low -= pad;
        high += pad;
    }
    const std::vector<qsizetype> counts = binCounts(series, low, high, bins);
    const qsizetype most = *std::max_element(counts.begin(), counts.end());

    TextPainter text;
    const TextPainter::Style labelStyle = chartaxes::labelStyle();
    const TextPainter::Style titleStyle = chartaxes::titleStyle();
    const QString mostText = QString::number(most);
    const double labelHeight = text.layout(mostText, labelStyle).height();
    // The margins follow the texts: on the left the widest count label, at the top the count
    // title, at the bottom the power labels and the power title.
    const QRectF area(QPointF(text.layout(mostText, labelStyle).width() + 14.0,
                              text.layout(countTitle, titleStyle).height() + 8.0),
                      QPointF(size.width() - 16.0, size.height() - 2.0 * labelHeight - 14.0));

    // This painter draws nothing; it only lends its pens, so that grid and axes match the curve
    // picture.
    const ExplorerPainter pens;
    QPainter canvas(&image);
    canvas.setRenderHint(QPainter::Antialiasing);
    // The count's grid: 0, about half and the largest bin.
    const double countStep = chartaxes::niceStep(std::max<double>(1.0, double(most) / 4.0));
    // The top is at least one step, so the first grid line always lies inside the area. It is
    // otherwise the largest count, whose bar then fills the full height.
    const double countTop = std::max(double(most), countStep);
    canvas.setPen(pens.gridPen);
    for (double c = countStep; c <= countTop; c += countStep) {
        const double y = area.bottom() - c / countTop * area.height();
        canvas.drawLine(QPointF(area.left(), y), QPointF(area.right(), y));
    }
    const QColor bar = QColor::fromRgba(Global::powerChartColor);
    const double barWidth = area.width() / bins;
    for (int i = 0; i < bins; ++i) {
        const double h = double(counts[std::size_t(i)]) / countTop * area.height();
        // One pixel is left free on each side of a bar, and very narrow bars keep a width of at
        // least 1.
        canvas.fillRect(QRectF(area.left() + i * barWidth + 1.0, area.bottom() - h,
                               std::max(1.0, barWidth - 2.0), h),
                        bar);
    }
    canvas.setPen(pens.axisPen);
    canvas.drawLine(area.bottomLeft(), area.bottomRight());
    canvas.drawLine(area.bottomLeft(), area.topLeft());

    text.begin(canvas, labelStyle);
    // The labels start at 0, unlike the grid lines, because the axis itself marks the zero line.
    for (double c = 0.0; c <= countTop; c += countStep) {
        const QString label = QString::number(qint64(c));
        const QSizeF s = text.layout(label, labelStyle);
        const double y = area.bottom() - c / countTop * area.height();
        text.draw(canvas, label, QPointF(area.left() - 6.0 - s.width(), y - s.height() / 2));
    }
    // Power ticks in the axis unit at round steps, about six across.
    const double lowUnit = low / axis.unitDivisor;
    const double highUnit = high / axis.unitDivisor;
    const double step = chartaxes::niceStep((highUnit - lowUnit) / 6.0);
    // The first tick is the first multiple of the step that is not below the range: from 9.3 with
    // a step of 0.5 it is 9.5. The small allowance keeps the last tick when repeated adding ends
    // slightly above the limit.
    for (double v = std::ceil(lowUnit / step) * step; v <= highUnit + step * 1e-9; v += step) {
        const QString label = chartaxes::tickText(v, step, 0);
        const QSizeF s = text.layout(label, labelStyle);
        const double x = area.left() + (v - lowUnit) / (highUnit - lowUnit) * area.width();
        text.draw(canvas, label, QPointF(x - s.width() / 2, area.bottom() + 4.0));
    }
    // The style is changed before the titles are drawn; the labels above used the other one.
    text.begin(canvas, titleStyle);
    // `powerTitle` needs a %1 for the unit, whereas `countTitle` is drawn as given.
    const QString xTitle = powerTitle.arg(axis.unit);
    const QSizeF xs = text.layout(xTitle, titleStyle);
    text.draw(canvas, xTitle,
              QPointF(area.center().x() - xs.width() / 2, size.height() - xs.height() - 2.0));
    text.draw(canvas, countTitle, QPointF(4.0, 2.0));
    return image;
}

} // namespace stabilityreport
