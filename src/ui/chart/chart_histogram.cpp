/*
 * Draws a power histogram as a panel of horizontal bars on the same power axis as the curve beside
 * it. paint() turns every power into a y through one lambda over the scene's scale, so the bars,
 * the mean line and the spread lines stay aligned with each other. It goes in layers, the
 * baseline, the bars, the mark lines and then the texts, so that no bar or line covers a label.
 * The count's text is measured before any bar is drawn, because the bars get the width it leaves
 * over.
 */
#include "chart/chart_histogram.h"

#include "chart/chart_axes.h"
#include "chart/chart_marks.h"
#include "chart/text_painter.h"
#include "l10n.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {
// The panel takes this share of the chart's width, within these bounds.
constexpr double kPanelShare = 0.18;
constexpr double kNarrowestPanel = 72.0;
constexpr double kWidestPanel = 150.0;
// Room right of the longest bar for its count.
constexpr double kCountGap = 3.0;
// A bin of zero width (all readings equal) is drawn this high.
constexpr double kFlatBarHeight = 3.0;

QColor rgba(std::uint32_t argb) {
    return QColor::fromRgba(argb);
}
} // namespace

namespace charthistogram {

double panelWidth(double widgetWidth) {
    // A chart 600 wide gets a panel of 108; one 1000 wide would get 180 and is held at 150.
    return std::clamp(widgetWidth * kPanelShare, kNarrowestPanel, kWidestPanel);
}

QColor barColor(QColor curve) {
    // The alpha is replaced, not multiplied, so a curve colour that is already translucent also
    // ends at 0.45.
    curve.setAlphaF(0.45);
    return curve;
}

void paint(QPainter& canvas, const QRectF& panel, const Scene& scene, TextPainter& text) {
    if (!scene.data || panel.width() <= 0.0 || panel.height() <= 0.0)
        return;
    const PowerHistogram& bins = scene.data->histogram;
    const SpanStatistics& figures = scene.data->statistics;
    const auto yOf = [&](double mw) {
        // y grows downwards, so the fraction is taken off the bottom: 0.25 in a panel from y 0 to
        // y 200 gives 150.
        return panel.bottom() -
               scene.scale.fraction(mw, scene.powerLowMw, scene.powerHighMw) * panel.height();
    };
    canvas.save();
    // Intersecting keeps a clip the caller has set; restore() at the end brings back its clip,
    // pen, brush and hints.
    canvas.setClipRect(panel, Qt::IntersectClip);
    canvas.setRenderHint(QPainter::Antialiasing, false);
    // The baseline the bars grow from.
    canvas.setPen(QPen(rgba(0x80FFFFFF), 1.0));
    // Centred half a pixel in, the line fills the panel's first pixel column, and the bars start
    // right after it at left + 1.
    canvas.drawLine(QLineF(panel.left() + 0.5, panel.top(), panel.left() + 0.5, panel.bottom()));

    const TextPainter::Style label = chartaxes::labelStyle();
    const qsizetype tallest = bins.tallest();
    const QString countText = QString::number(tallest);
    const QSizeF countSize = text.layout(countText, label);
    // The baseline's pixel, the count and its gap come off the width: a panel of 108 with a count
    // 20 wide leaves 84 for the tallest bar. The lower bound keeps the length positive when the
    // count needs more than there is.
    const double longest = std::max(1.0, panel.width() - 1.0 - countSize.width() - kCountGap);
    int tallestBin = -1;
    canvas.setPen(Qt::NoPen);
    canvas.setBrush(barColor(scene.curveColor));
    for (int i = 0; i < bins.bins(); ++i) {
        const qsizetype count = bins.counts[std::size_t(i)];
        // Without this an empty bin would still get a bar, through the minimum length below.
        if (count == 0)
            continue;
        // Where several bins are equally tall, the first by index carries the count.
        if (tallestBin < 0 && count == tallest)
            tallestBin = i;
        double top = yOf(bins.edgeMw(i + 1));
        double bottom = yOf(bins.edgeMw(i));
        // A thin bar grows evenly around its middle: 100 to 101 becomes 99 to 102, so it still
        // points at its own power.
        if (bottom - top < kFlatBarHeight) {
            const double middle = (top + bottom) / 2.0;
            top = middle - kFlatBarHeight / 2.0;
            bottom = middle + kFlatBarHeight / 2.0;
        } else if (bottom - top > 3.0) {
            top += 1.0; // a seam between neighbouring bars
        }
        // Lengths are in proportion to the tallest bin, but at least 1, so a single reading beside
        // thousands stays visible.
        const double length = std::max(1.0, double(count) / double(tallest) * longest);
        canvas.drawRect(QRectF(panel.left() + 1.0, top, length, bottom - top));
    }

    // The mean, and one SD either side when there is a spread.
    struct Mark {
        double y;
        QString text;
        QColor color;
        Qt::PenStyle style;
    };
    std::vector<Mark> marks;
    if (figures.count > 0) {
        const S& s = S::current();
        // The mean goes in first because the label loop below serves the marks in this order, and
        // a later label gives way to an earlier one.
        marks.push_back({yOf(figures.meanMw), s.chartHistogramMean(), rgba(chartmarks::kLabelColor),
                         Qt::SolidLine});
        // With no spread the two SD lines would lie exactly on the mean's.
        if (figures.sdMw > 0.0) {
            marks.push_back({yOf(figures.meanMw + figures.sdMw), s.chartHistogramPlusSd(),
                             rgba(kSpreadColor), Qt::DashLine});
            marks.push_back({yOf(figures.meanMw - figures.sdMw), s.chartHistogramMinusSd(),
                             rgba(kSpreadColor), Qt::DashLine});
        }
    }
    canvas.setBrush(Qt::NoBrush);
    for (const Mark& mark : marks) {
        canvas.setPen(QPen(mark.color, 1.0, mark.style));
        canvas.drawLine(QLineF(panel.left(), mark.y, panel.right(), mark.y));
    }

    canvas.setRenderHint(QPainter::TextAntialiasing);
    text.begin(canvas, label);
    if (tallestBin >= 0) {
        const double middle = (yOf(bins.edgeMw(tallestBin)) + yOf(bins.edgeMw(tallestBin + 1))) / 2;
        const double top = std::clamp(middle - countSize.height() / 2.0, panel.top(),
                                      panel.bottom() - countSize.height());
        text.draw(canvas, countText, QPointF(panel.left() + 1.0 + longest + kCountGap, top));
    }
    // Each mark's label just above its line at the baseline; a label that would run into one
    // already drawn (a small SD) is left out, the mean's first.
    std::vector<QRectF> taken;
    for (const Mark& mark : marks) {
        TextPainter::Style style = label;
        style.color = mark.color;
        const QSizeF size = text.layout(mark.text, style);
        const QRectF rect(QPointF(panel.left() + 3.0, mark.y - size.height()), size);
        // The box reaches up from its line, so a mark close under the panel's top loses its label
        // and keeps the line: at 5 below the top, a text 12 high would start 7 above it.
        if (!panel.contains(rect) ||
            std::any_of(taken.begin(), taken.end(),
                        [&](const QRectF& other) { return other.intersects(rect); }))
            continue;
        taken.push_back(rect);
        text.begin(canvas, style);
        text.draw(canvas, mark.text, rect.topLeft());
    }
    canvas.restore();
}

} // namespace charthistogram
