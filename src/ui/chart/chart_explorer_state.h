#pragma once
// What ChartExplorer keeps between events; shared by its drawing and its input halves.
#include "chart/chart_explorer.h"
#include "chart/explorer_curve.h"
#include "chart/explorer_painter.h"
#include "chart/explorer_span.h"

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

    // Drawing caches: the reduction of the span last drawn, the painter's shaped texts.
    mutable ExplorerCurve curve;
    mutable ExplorerPainter painter;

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

    // The reduction of the visible span to `columns`, computed when anything changed.
    const ExplorerCurve& curveFor(int columns) const;
    // The power axis for the curve drawn.
    void powerAxis(const ExplorerCurve& drawn, double& lowMw, double& highMw) const;
    // The crosshair at the row nearest the hover position, when there is one in view.
    [[nodiscard]] std::optional<ExplorerCrosshair> crosshair(QSizeF widgetSize, int columns) const;
};
