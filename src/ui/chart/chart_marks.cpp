/*
 * Turns run marks into x positions with texts, gives the texts boxes in a few rows, and paints
 * lines and labels. The two functions that make places feed paint(), which draws a line for each
 * place and asks layout() for the boxes. layout() goes through the places once, in their order,
 * and remembers only where each row ends, so a place left of an earlier one may find the rows
 * taken although there is space.
 */
#include "chart/chart_marks.h"

#include "chart/chart_axes.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <array>
#include <cmath>

namespace chartmarks {
namespace {
// A long text keeps the chart readable: at most this much of the area's width.
constexpr double kMaxLabelShare = 0.4;
} // namespace

QList<Place> placesOf(const QList<MarkPlace>& marks) {
    QList<Place> places;
    places.reserve(marks.size());
    for (const MarkPlace& place : marks)
        places.append({place.x, place.mark.label()});
    return places;
}

QList<Place> placesInSpan(const QList<RunMark>& marks, double fromS, double toS, double width) {
    QList<Place> places;
    const double span = toS - fromS;
    // Written as negations so that a NaN is turned away too, along with an empty or reversed span,
    // before the division below.
    if (!(span > 0.0) || !(width > 0.0))
        return places;
    // Marks exactly on either end count as in view. With a span of 100 to 200 s over a width of
    // 400, a mark at 150 s lands at x 200.
    for (const RunMark& mark : marks)
        if (mark.elapsedS >= fromS && mark.elapsedS <= toS)
            places.append({(mark.elapsedS - fromS) / span * width, mark.label()});
    return places;
}

QFont labelFont() {
    return chartaxes::labelStyle().font;
}

QList<Label> layout(const QList<Place>& places, QSizeF size) {
    const QFontMetricsF metrics(labelFont());
    const double rowHeight = metrics.height() + 2 * kLabelPadding;
    const double widest = std::max(0.0, size.width() * kMaxLabelShare - 2 * kLabelPadding);
    // The right end of the last label in each row, to keep the next one clear of it.
    std::array<double, kLabelRows> rowEnds;
    // Far enough left that the first label of a row passes the gap test even at x 0.
    rowEnds.fill(-1e9);
    QList<Label> labels;
    labels.reserve(places.size());
    for (const Place& place : places) {
        const QString text = metrics.elidedText(place.label, Qt::ElideRight, widest);
        const double width = metrics.horizontalAdvance(text) + 2 * kLabelPadding;
        // Right of the line, or left of it where the area ends.
        double left = place.x + kLabelGap;
        // In an area 400 wide, a label 40 wide for a line at 390 would end at 433, so it goes to
        // the left and starts at 347.
        if (left + width > size.width())
            left = place.x - kLabelGap - width;
        left = std::max(0.0, left);
        Label label{text, {}};
        for (std::size_t row = 0; row < rowEnds.size(); ++row) {
            const double top = double(row) * rowHeight;
            // The first row that is clear of its last label and fits the height wins: with rows 18
            // high in an area 40 high, the third would end at 54 and is not used.
            if (left >= rowEnds[row] + kLabelGap && top + rowHeight <= size.height()) {
                label.rect = QRectF(left, top, width, rowHeight);
                rowEnds[row] = left + width;
                break;
            }
        }
        // Added even without a box, so that the result keeps one entry per place, in the same
        // order.
        labels.append(label);
    }
    return labels;
}

void paint(QPainter& canvas, QSizeF size, const QList<Place>& places) {
    if (places.isEmpty())
        return;
    canvas.save();
    canvas.setClipRect(QRectF(QPointF(0, 0), size), Qt::IntersectClip);
    // One device pixel wide on its pixel column, not smeared over two.
    const QTransform device = canvas.deviceTransform();
    const bool translated = device.type() <= QTransform::TxTranslate;
    // Width 0 makes a cosmetic pen, which stays one device pixel wide under scaling or rotation.
    QPen pen(QColor::fromRgba(kLineColor), translated ? 1.0 : 0.0);
    pen.setCapStyle(Qt::FlatCap);
    canvas.setPen(pen);
    for (const Place& place : places) {
        // With x 10.3 and an offset of 5.4 the device position 15.7 moves to the pixel's centre at
        // 15.5, which is 10.1 in the painter's frame.
        const double x =
            translated ? std::floor(place.x + device.dx()) + 0.5 - device.dx() : place.x;
        canvas.drawLine(QLineF(x, 0.0, x, size.height()));
    }
    // The boxes are measured with this same font; another one here would not fit them.
    canvas.setFont(labelFont());
    const QList<Label> labels = layout(places, size);
    // The labels come after all the lines, so their backgrounds cover a neighbour's line that runs
    // behind the text.
    for (const Label& label : labels) {
        if (label.rect.isEmpty())
            continue;
        canvas.fillRect(label.rect, QColor::fromRgba(kLabelBackground));
        canvas.setPen(QColor::fromRgba(kLabelColor));
        canvas.drawText(label.rect, Qt::AlignCenter, label.text);
    }
    canvas.restore();
}

} // namespace chartmarks
