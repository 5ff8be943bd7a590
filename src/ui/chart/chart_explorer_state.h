#pragma once
// What ChartExplorer keeps between events; shared by its drawing and its input halves.
#include "chart/chart_explorer.h"
#include "chart/explorer_curve.h"
#include "chart/explorer_painter.h"
#include "chart/explorer_span.h"
#include "power_histogram.h"

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <functional>
#include <optional>

class Timers;

struct ChartExplorer::State {
    const PowerSeries* series = nullptr;
    Timers* timers = nullptr;
    ExplorerSpan span;
    std::function<QString(double)> powerText;
    std::optional<AxisData> axis;
    PowerScale scale;
    double timeOrigin = 0.0;
    QColor background = Qt::black;
    QColor curveColor;
    qint64 runStartUtcMs = 0;
    QList<RunMark> marks;
    // The histogram beside the curve: off until the user asks, per view, not saved.
    bool histogramShown = false;

    // Drawing caches: the reduction of the span last drawn, the painter's shaped texts.
    mutable ExplorerCurve curve;
    mutable ExplorerPainter painter;
    // The histogram of the rows in view, recomputed when the span or the series changed.
    mutable SpanHistogram histogram;
    mutable double histogramFromS = 0.0;
    mutable double histogramToS = 0.0;
    mutable qsizetype histogramRows = -1;
    mutable bool histogramValid = false;

    // Repaints of growth, at most one per frame.
    bool frameRunning = false;
    bool frameWanted = false;

    // The pointer: a drag that pans or draws a box, and the hover position.
    enum class Drag { None, Pan, Box };
    Drag drag = Drag::None;
    QPointF pressPos;
    double pressFromS = 0.0;
    double pressToS = 0.0;
    QRectF box;
    std::optional<QPointF> hover;

    // Where the curve goes in a widget of `widgetSize` (narrower beside a histogram).
    [[nodiscard]] QRectF area(QSizeF widgetSize) const;
    // The device pixel columns of that area.
    [[nodiscard]] int columnsFor(QSizeF widgetSize, qreal scale) const;
    [[nodiscard]] const SpanHistogram& histogramInView() const;
    // The reduction of the visible span to `columns`, computed when anything changed.
    const ExplorerCurve& curveFor(int columns) const;
    // The power axis for the curve drawn.
    void powerAxis(const ExplorerCurve& drawn, double& lowMw, double& highMw) const;
    // The crosshair at the row nearest the hover position, when there is one in view.
    [[nodiscard]] std::optional<ExplorerCrosshair> crosshair(QSizeF widgetSize, int columns) const;
};
