#pragma once
#include "axis_range.h"
#include "chart/chart_axes.h"
#include "run_marks.h"

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class PowerSeries;
class Timers;
struct ExplorerScene;

// A chart that can be explored: the power of a PowerSeries over time, drawn per pixel column
// (minimum to maximum, so no peak is hidden at any zoom) with the live chart's axes. The mouse
// wheel zooms the time axis around the pointer, a drag pans, Shift + drag zooms into a box, a
// double-click asks to return (to the live view or to the whole series), and a crosshair shows
// the nearest point's time and value. From the keyboard + and - zoom around the middle, Left and
// Right pan, Home shows everything and H shows the histogram; the tooltip names the gestures. The
// series is not owned and may grow while shown (live recording): call seriesGrew().
class ChartExplorer : public QWidget {
    Q_OBJECT
public:
    // Repaints after growth are timed by `timers` (a QTimer when null).
    explicit ChartExplorer(QWidget* parent = nullptr, Timers* timers = nullptr);
    ~ChartExplorer() override;

    // Growth is shown at most once per frame of this length, like the live chart.
    static constexpr int kFrameMilliseconds = 33;

    void setSeries(const PowerSeries* series);
    // New rows were appended: repainted when they fall in view (at most once a frame).
    void seriesGrew();
    // The value text of the crosshair, from a power in mW ("12.50mW", "-3.2dBm"); W/mW when
    // not set.
    void setPowerText(std::function<QString(double powerMw)> text);
    // The power axis of the live chart: its unit, decimals and range (until a box zoom). Without
    // one the axis follows the rows in view in the unit the live chart would take for them.
    void setPowerAxis(std::optional<AxisData> axis);
    // How the power axis places and labels powers (the readout's unit); mW/W by default.
    void setPowerScale(const PowerScale& scale);
    // Times are labelled in seconds from this one (elapsed seconds of the series); 0 by default.
    void setTimeOrigin(double seconds);
    [[nodiscard]] double timeOriginS() const;
    // Filled behind the chart (black by default); transparent lets the parent show through.
    void setBackground(QColor color);
    void setCurveColor(QColor color);
    // The run's start (ms since the epoch, UTC): time_utc of the exported rows.
    void setRunStartUtc(qint64 utcMs);
    // The run's marks, drawn as labelled lines at their elapsed seconds (moving with zoom and
    // pan).
    void setMarks(const QList<RunMark>& marks);
    [[nodiscard]] const QList<RunMark>& marks() const;

    // The distribution of the readings in view as a histogram right of the curve, on its power
    // axis; the chart area narrows to make room. Off by default; the H key toggles it.
    void setHistogramShown(bool shown);
    [[nodiscard]] bool histogramShown() const;
    // Where the histogram is drawn inside the widget; empty while it is off.
    [[nodiscard]] QRectF histogramArea() const;

    // The whole series in view, the power axis following it.
    void showAll();
    void setTimeSpan(double fromS, double toS);
    [[nodiscard]] double visibleFromS() const;
    [[nodiscard]] double visibleToS() const;
    [[nodiscard]] bool powerZoomed() const;
    // The power axis as shown (mW): the user's box, or the visible rows with some room.
    [[nodiscard]] double powerLowMw() const;
    [[nodiscard]] double powerHighMw() const;
    // Where the curve is drawn inside the widget.
    [[nodiscard]] QRectF chartArea() const;
    // The axes' texts as drawn now, in the chart area's frame (origin bottom-left).
    [[nodiscard]] ChartLabels axesLabels() const;
    // The crosshair's label ("12.345 s, 3.21mW"); empty when it is hidden.
    [[nodiscard]] QString crosshairText() const;

    // The chart as shown, at `scale` times the screen's pixels (1 or 2).
    [[nodiscard]] QImage renderImage(qreal scale) const;
    // The rows in view as a session log's CSV (header row and rows); false with `error` set
    // when the file cannot be written.
    bool exportCsv(const QString& path, QString* error) const;
    bool exportPng(const QString& path, qreal scale, QString* error) const;
    void copyImageToClipboard() const;

signals:
    // The user changed the visible span (zoom, pan, rubber band).
    void visibleSpanChanged(double fromS, double toS);
    // A double-click: back to the live view (or the whole series).
    void returnRequested();
    // The histogram was shown or hidden (by the H key or setHistogramShown).
    void histogramShownChanged(bool shown);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    struct State;
    void refreshLimits();
    void requestFrame();
    void frameEnded();
    void userChangedSpan(double oldFrom, double oldTo);
    void paintChart(QPainter& painter, QSizeF size, qreal scale) const;
    [[nodiscard]] ExplorerScene scene(QSizeF size, qreal scale) const;
    [[nodiscard]] double fractionAt(QPointF pos) const;

    std::unique_ptr<State> m;
};
