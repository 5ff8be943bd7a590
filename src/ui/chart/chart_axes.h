#pragma once
#include "axis_range.h"
#include "chart/chart_lines.h"
#include "chart/text_painter.h"
#include "power_scale.h"

#include <QList>
#include <QPen>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <QMarginsF>

class QPainter;

// One text of the chart with the rectangle it is drawn in, in the painter's frame (origin at the
// bottom-left corner of the chart area, y growing downwards).
struct ChartLabel {
    QString text;
    QRectF rect;

    friend bool operator==(const ChartLabel&, const ChartLabel&) = default;
};

// Everything of one frame's axes except their lines: the tick labels, the two titles, where the
// grid lines go and where the logo fits, in the frame of ChartLabel.
struct ChartLabels {
    QList<ChartLabel> timeLabels;
    QList<ChartLabel> powerLabels;
    ChartLabel timeTitle;
    ChartLabel powerTitle;
    QList<double> timeGrid;  // x of each vertical grid line
    QList<double> powerGrid; // y of each horizontal grid line (negative: above the time axis)
    QRectF logo;             // above the area beside the power title; empty without room
};

// The axes of every power chart (the live one, the frozen one and a replayed log), so they read
// alike: "Time/s" over the run's elapsed seconds, "Power/ W" or "Power/ mW", round ticks (1, 2
// or 5 times a power of ten) about ten to an axis and never closer than their labels allow.
namespace chartaxes {

// Tick labels: white at 54 %, 11 px. Axis titles: white at 70 %, 12 px. Built at use so they
// follow the application font.
[[nodiscard]] TextPainter::Style labelStyle();
[[nodiscard]] TextPainter::Style titleStyle();

// How far the axes reach beyond the chart area, to their arrowheads.
inline constexpr double kAxisOverhang = 15.0;
// About this many intervals on each axis when there is room.
inline constexpr int kWantedSteps = 10;
// Free room between neighbouring labels: across (time) and along (power) the label.
inline constexpr double kTimeLabelGap = 8.0;
inline constexpr double kPowerLabelGap = 4.0;

// What the axes span: seconds as labelled and the power in the axis unit.
struct AxesRange {
    double fromS = 0.0;
    double toS = 20.0;
    double powerLow = 0.0;
    double powerHigh = 10.0;
    QString unit = QStringLiteral("mW");
    double mwPerUnit = 1.0;
    int minDecimals = 0; // the range's own decimals ("40.0" on a W range)

    friend bool operator==(const AxesRange&, const AxesRange&) = default;
};

// The live chart's range: 0 .. singleMaxX seconds over the axis range, on `scale`.
[[nodiscard]] AxesRange liveRange(const AxisData& axis, const PowerScale& scale, double singleMaxX);
// A range of `lowMw` .. `highMw` in the unit of `axis` (W or mW and its decimals).
[[nodiscard]] AxesRange rangeIn(const AxisData& axis, double fromS, double toS, double lowMw,
                                double highMw);
// The same in the unit of `scale` (dBm, dB, %), or of `axis` when the scale is mW/W. A
// logarithmic scale takes a span already fitted to it.
[[nodiscard]] AxesRange rangeIn(const AxisData& axis, const PowerScale& scale, double fromS,
                                double toS, double lowMw, double highMw);
// The W or mW axis a power of `highestMw` is shown on, as the live chart chooses it.
[[nodiscard]] AxisData axisFor(double highestMw);

// The smallest step of 1, 2 or 5 times a power of ten at or above `rough`.
[[nodiscard]] double niceStep(double rough);
// The label of `value` on an axis with ticks `step` apart.
[[nodiscard]] QString tickText(double value, double step, int minDecimals);

// The labels, titles and grid of `range` over a chart area of `area`, measured with `text`.
[[nodiscard]] ChartLabels layout(const AxesRange& range, QSizeF area, TextPainter& text);

// Draws the axes with their arrowheads, the titles, the labels and the grid of `labels`. The
// painter's origin is the bottom-left corner of the area.
void paint(QPainter& canvas, QSizeF area, const ChartLabels& labels, const QPen& axisPen,
           const QPen& gridPen, TextPainter& text);
// The parts of paint(), in the order it draws them: the axes with their arrowheads, the titles,
// the tick labels of each axis (none of which overlap); then the grid over them.
void paintAxes(QPainter& canvas, QSizeF area, const QPen& axisPen);
void paintTitles(QPainter& canvas, const ChartLabels& labels, TextPainter& text);
void paintTickLabels(QPainter& canvas, const QList<ChartLabel>& labels, TextPainter& text);
void paintGrid(QPainter& canvas, QSizeF area, const ChartLabels& labels, const QPen& gridPen);

// paintGrid() for a grid drawn again at every frame: its lines, and the pixels they fill, are
// worked out again only when the grid, the area, the pen or the canvas's transform changes.
class KeptGrid {
public:
    void paint(QPainter& canvas, QSizeF area, const ChartLabels& labels, const QPen& gridPen);

private:
    bool m_built = false;
    QSizeF m_area;
    QList<double> m_timeGrid;
    QList<double> m_powerGrid;
    QList<QLineF> m_vertical;
    QList<QLineF> m_horizontal;
    chartpaint::StraightLines m_verticalLines;
    chartpaint::StraightLines m_horizontalLines;
};

// The room the axes take around a chart area in the current language: labels, titles and
// arrowheads (left, top, right, bottom).
[[nodiscard]] QMarginsF roomAround(TextPainter& text);

} // namespace chartaxes
