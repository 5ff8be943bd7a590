#pragma once
#include "axis_range.h"
#include "chart/chart_axes.h"
#include "chart/explorer_curve.h"
#include "chart/text_painter.h"
#include "power_histogram.h"
#include "run_marks.h"

#include <QColor>
#include <QImage>
#include <QMargins>
#include <QPen>
#include <QRectF>
#include <QString>
#include <optional>
#include <vector>

class PowerSeries;
class QPainter;

// What one frame of the explorable chart shows.
struct ExplorerScene {
    const PowerSeries* series = nullptr;
    double fromS = 0.0;
    double toS = 1.0;
    double powerLowMw = 0.0;
    double powerHighMw = 1.0;
    QColor curveColor;
    // Fills the widget first; transparent on the chart screen, where the box shows through.
    QColor background = Qt::black;
    // Times are labelled from this one (the left end of the live curve when it was frozen).
    double timeOriginS = 0.0;
    // The unit and decimals of the power axis, and how it places powers.
    AxisData axis;
    PowerScale scale;
    // The run's marks, drawn where they fall in the span.
    QList<RunMark> marks;
    // The readings in view as a histogram beside the curve; none when null.
    const SpanHistogram* histogram = nullptr;
};

// A crosshair at one row: where it is in the chart area and its label.
struct ExplorerCrosshair {
    QPointF point; // in the chart area's coordinates (origin top-left)
    QString text;
};

// Paints the explorable chart with the live chart's axes (chartaxes: titles, ticks, grid, logo),
// the curve drawn per device pixel column from min to max, and the run's marks (chartmarks).
class ExplorerPainter {
public:
    ExplorerPainter();

    // Room around the chart area for the labels, titles and arrowheads in the current language.
    [[nodiscard]] static QMargins margins();
    // With a histogram the area is narrower: the panel stands right of its right margin.
    [[nodiscard]] static QRectF chartArea(QSizeF widgetSize, bool withHistogram = false);
    // Where the histogram goes (beside chartArea(widgetSize, true), as high as it).
    [[nodiscard]] static QRectF histogramPanel(QSizeF widgetSize);

    // The whole widget: the painter's origin is its top-left corner.
    void paint(QPainter& canvas, QSizeF widgetSize, const ExplorerScene& scene,
               const ExplorerCurve& curve);
    // `area` is the chart area the curve was drawn in (chartArea()).
    void paintCrosshair(QPainter& canvas, const QRectF& area, const ExplorerCrosshair& crosshair);
    void paintBand(QPainter& canvas, const QRectF& band);
    // The axes' texts of `scene` over a chart area of `area`, as paint() draws them.
    [[nodiscard]] ChartLabels labels(const ExplorerScene& scene, QSizeF area);

    QPen axisPen;
    QPen gridPen;

private:
    void drawCurve(QPainter& canvas, QSizeF area, const ExplorerScene& scene,
                   const ExplorerCurve& curve);
    void drawLogo(QPainter& canvas, const QRectF& target);

    TextPainter m_text;
    std::vector<QPointF> m_points;
    std::vector<std::size_t> m_segmentStarts;
    // The logo, as the live chart shows it, scaled once for the device size it is drawn at.
    QImage m_logo;
    QImage m_scaledLogo;
};
