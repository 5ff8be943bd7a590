#pragma once
#include "chart/painter_chart.h"

#include "axis_range.h"
#include "point_value.h"

#include <QList>
#include <QMargins>
#include <QPointF>
#include <QWidget>
#include <cstdint>
#include <optional>

class CoordinateSystem;
class PointValues;
class Timers;

// The chart's own paint layer: update() on it repaints the chart alone, and the screen around it
// repaints without it. The chart area is Global::size; axis labels, titles and arrowheads are
// drawn outside the area, so the widget is larger by overflowMargins() on each side (the room
// the frozen and replayed charts leave too) and the area sits at chartArea().
class ChartCanvas : public QWidget {
    Q_OBJECT

public:
    // Changes are shown at most once per kFrameMilliseconds, timed by `timers`.
    ChartCanvas(PointValues& points, CoordinateSystem& coordinate, Timers& timers,
                QWidget* parent = nullptr);

    // A fast meter refreshes the screen up to a hundred times a second; the curve is shown at
    // about thirty frames a second, which is smooth for a power trace and a third of the work.
    static constexpr int kFrameMilliseconds = 33;

    // Room around the chart area for what is drawn outside it.
    [[nodiscard]] static QMargins overflowMargins();
    // The chart area inside the widget.
    [[nodiscard]] QRectF chartArea() const;
    // Where the power title and the logo above the chart area end, from the widget's left edge.
    [[nodiscard]] qreal titlesRight();

    // Takes the current Global::size and repaints when anything the chart shows has changed.
    void refresh();
    // Several meters' curves on one power axis in place of the point buffer's curve, from the
    // next refresh(); nullopt: the buffer's curve on the model's axis again.
    void setOverlay(std::optional<CurveOverlay> overlay);
    [[nodiscard]] const std::optional<CurveOverlay>& overlay() const { return m_overlay; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Everything a frame is drawn from. The screen refreshes at every reading and twice per
    // flash of the data indicator; the chart repaints only when one of these has changed, and
    // only its area when just the curve has.
    struct Scene {
        AxisData axis;
        double singleMaxX = 0.0;
        QSizeF chartSize;
        std::uint32_t curveColor = 0;
        QString timeTitle;
        QString powerTitle;
        friend bool operator==(const Scene&, const Scene&) = default;
    };
    struct FrameInputs {
        QList<QPointF> points;
        Scene scene;
        QList<MarkPlace> marks;
        std::optional<CurveOverlay> overlay;
    };
    [[nodiscard]] FrameInputs currentInputs() const;
    void resizeToChartSize();
    // Repaints now, or at the end of the running frame when one was shown within it.
    void requestFrame();
    void frameEnded();

    PointValues& m_points;
    CoordinateSystem& m_coordinate;
    Timers& m_timers;
    bool m_frameRunning = false;
    bool m_frameWanted = false;
    bool m_sceneChanged = false; // since the last repaint: the whole canvas, not just the curve
    PainterBox m_box;
    QSizeF m_chartSize;
    FrameInputs m_shown;
    std::optional<CurveOverlay> m_overlay;
};
