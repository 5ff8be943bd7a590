#pragma once
#include "point_value.h"
#include "run_marks.h"

#include <QFont>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <cstdint>

class QPainter;

// The run's marks on every power chart (the live one, the frozen one and a replayed log), so they
// read alike: a thin line across the chart area at the mark's time with its label at the top,
// drawn over the curve and clipped to the area, so it never reaches the axes' labels around it.
namespace chartmarks {

inline constexpr std::uint32_t kLineColor = 0xD9FFD54F; // amber
inline constexpr std::uint32_t kLabelColor = 0xFFFFD54F;
inline constexpr std::uint32_t kLabelBackground = 0xC8121212;
// Labels stack in this many rows under the area's top when they would overlap; a label with no
// room left is left out (its line stays).
inline constexpr int kLabelRows = 3;
inline constexpr double kLabelPadding = 2.0;
inline constexpr double kLabelGap = 3.0; // between the line and its label

// One mark where it is drawn: x from the area's left edge, and its label.
struct Place {
    double x = 0.0;
    QString label;
};

// A label as drawn: the text (elided to fit) and its box, in the area's frame.
struct Label {
    QString text;
    QRectF rect;
};

// The live chart's marks as Data placed them on its curve.
[[nodiscard]] QList<Place> placesOf(const QList<MarkPlace>& marks);
// The marks between `fromS` and `toS` (elapsed seconds) over an area `width` wide.
[[nodiscard]] QList<Place> placesInSpan(const QList<RunMark>& marks, double fromS, double toS,
                                        double width);

// The axes' tick label font (chartaxes::labelStyle), so a mark reads like the chart's texts.
[[nodiscard]] QFont labelFont();
// Where the labels of `places` go in an area of `size` (origin top-left), one per place (an empty
// rectangle where it was left out).
[[nodiscard]] QList<Label> layout(const QList<Place>& places, QSizeF size);
// Draws the lines and labels; the painter's origin is the area's top-left corner.
void paint(QPainter& canvas, QSizeF size, const QList<Place>& places);

} // namespace chartmarks
