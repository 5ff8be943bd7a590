/*
 * Holds what the explorable chart shows and turns it into a picture, on screen or for export.
 * Setters change the shared state and ask for a repaint. Painting then reads the visible span,
 * reduces the series to one curve entry per pixel column, settles the power range and hands the
 * resulting scene to the painter. The reduced curve and the histogram are cached in the state and
 * rebuilt when the view or the row count differs. Growth of the series goes through a frame timer,
 * while the setters repaint directly. Limits must be refreshed after the series grows, before the
 * span is moved against them.
 */
#include "chart/chart_explorer.h"

#include "chart/chart_explorer_state.h"
#include "chart/explorer_export.h"
#include "chart/explorer_ticks.h"
#include "data_process.h"
#include "global.h"
#include "l10n.h"
#include "power_histogram.h"
#include "power_series.h"
#include "timers.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <cmath>

namespace {
// The narrowest span: this many rows' width at the series' mean row spacing.
constexpr double kMinSpanRows = 4.0;

QString defaultPowerText(double powerMw) {
    return Data::statisticsText(powerMw).value_or(QStringLiteral("-"));
}

} // namespace

QRectF ChartExplorer::State::area(QSizeF widgetSize) const {
    return ExplorerPainter::chartArea(widgetSize, histogramShown);
}

// One column per device pixel, never fewer than one: an area 300.4 wide at scale 1.5 gives 450.6,
// so 451 columns.
int ChartExplorer::State::columnsFor(QSizeF widgetSize, qreal scale) const {
    return std::max(1, int(std::lround(area(widgetSize).width() * scale)));
}

// Counts again only when the span or the row count differs from the last call. The result is a
// reference to the one cached histogram, so a later call for another view overwrites what an
// earlier caller holds.
const SpanHistogram& ChartExplorer::State::histogramInView() const {
    const qsizetype rows = series ? series->size() : 0;
    if (!histogramValid || histogramFromS != span.fromS() || histogramToS != span.toS() ||
        histogramRows != rows) {
        histogram = series ? spanHistogram(*series, span.fromS(), span.toS()) : SpanHistogram{};
        histogramFromS = span.fromS();
        histogramToS = span.toS();
        histogramRows = rows;
        histogramValid = true;
    }
    return histogram;
}

// Keeps a single reduced curve, keyed by span, columns and row count. Rendering at another scale
// replaces it, and the next screen paint reduces the series again.
const ExplorerCurve& ChartExplorer::State::curveFor(int columns) const {
    const qsizetype rows = series ? series->size() : 0;
    if (!curve.matches(span.fromS(), span.toS(), columns, rows)) {
        curve = series ? reduceCurve(*series, span.fromS(), span.toS(), columns) : ExplorerCurve{};
        curve.fromS = span.fromS();
        curve.toS = span.toS();
        curve.columns = columns;
        curve.seriesRows = rows;
    }
    return curve;
}

// Picks the range in order of precedence: the user's box zoom, the axis that was set, the padded
// extremes of the drawn rows, then 0 to 1 when no rows are drawn. A set axis whose maximum is not
// above its minimum is passed over here.
void ChartExplorer::State::powerAxis(const ExplorerCurve& drawn, double& lowMw,
                                     double& highMw) const {
    if (span.powerZoomed()) {
        lowMw = span.powerLowMw();
        highMw = span.powerHighMw();
    } else if (axis && axis->maxY > axis->minY) {
        lowMw = axis->minY;
        highMw = axis->maxY;
    } else if (drawn.anyRows) {
        paddedPowerRange(drawn.minMw, drawn.maxMw, lowMw, highMw);
    } else {
        lowMw = 0.0;
        highMw = 1.0;
    }
    scale.fitSpan(lowMw, highMw);
}

// Snaps to the row nearest the pointer in time, so the point lies on a reading and not under the
// pointer. Its coordinates are relative to the chart area's top left. There is no crosshair during
// a drag.
std::optional<ExplorerCrosshair> ChartExplorer::State::crosshair(QSizeF widgetSize,
                                                                 int columns) const {
    if (!hover || !series || drag != Drag::None)
        return std::nullopt;
    const QRectF area = this->area(widgetSize);
    if (!area.contains(*hover))
        return std::nullopt;
    const qsizetype row =
        series->nearestRow(span.timeAt((hover->x() - area.left()) / area.width()));
    if (row < 0)
        return std::nullopt;
    const double t = series->elapsedAt(row);
    // The nearest row can lie outside the view: with 10 to 12 s shown, rows at 9.9 and 10.6 s and
    // the pointer at 10.1 s, the nearest is 9.9 s and nothing is shown.
    if (t < span.fromS() || t > span.toS())
        return std::nullopt;
    double low = 0.0;
    double high = 1.0;
    powerAxis(curveFor(columns), low, high);
    const double power = series->powerAt(row);
    // Widget y grows downwards while power grows upwards, hence the subtraction: a fraction of
    // 0.25 in an area 200 high lands at y 150.
    const QPointF point(span.fractionOf(t) * area.width(),
                        area.height() - scale.fraction(power, low, high) * area.height());
    return ExplorerCrosshair{point, explorerticks::preciseTime(t - timeOrigin, span.spanS()) +
                                        QStringLiteral(", ") + powerText(power)};
}

ChartExplorer::ChartExplorer(QWidget* parent, Timers* timers)
    : QWidget(parent), m(std::make_unique<State>()) {
    m->timers = timers;
    m->powerText = defaultPowerText;
    m->curveColor = QColor::fromRgba(Global::powerChartColor);
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    setToolTip(S::current().chartExplorerHint());
    setMinimumSize(240, 120);
}

ChartExplorer::~ChartExplorer() = default;

void ChartExplorer::setSeries(const PowerSeries* series) {
    m->series = series;
    // The caches are keyed by span and row count, not by series, so another series of the same
    // length and times would otherwise be shown with the old curve.
    m->curve = {};
    m->histogramValid = false;
    refreshLimits();
    m->span.showAll();
    update();
}

void ChartExplorer::seriesGrew() {
    refreshLimits();
    requestFrame();
}

void ChartExplorer::refreshLimits() {
    const PowerSeries* series = m->series;
    if (!series || series->isEmpty()) {
        m->span.setData(0.0, 1.0, 1e-3);
        return;
    }
    const double first = series->elapsedAt(0);
    const double last = series->elapsedAt(series->size() - 1);
    const qsizetype gaps = series->size() - 1;
    // 101 rows over 10 s have a mean spacing of 0.1 s, so the span cannot go below 0.4 s. A single
    // row, or rows all at one time, has no spacing and takes 1 s.
    const double minSpan =
        gaps > 0 && last > first ? kMinSpanRows * (last - first) / double(gaps) : 1.0;
    m->span.setData(first, last, minSpan);
}

void ChartExplorer::setPowerText(std::function<QString(double)> text) {
    // The crosshair calls this function unchecked, so an empty one is replaced by the default.
    m->powerText = text ? std::move(text) : defaultPowerText;
    update();
}

void ChartExplorer::setPowerAxis(std::optional<AxisData> axis) {
    m->axis = std::move(axis);
    update();
}

void ChartExplorer::setPowerScale(const PowerScale& scale) {
    if (m->scale == scale)
        return;
    m->scale = scale;
    // A power zoom made on the other scale would not read as the same box on this one.
    m->span.resetPower();
    update();
}

// Shifts only the labels; the span and the rows keep the series' own seconds. A value that is not
// finite counts as 0.
void ChartExplorer::setTimeOrigin(double seconds) {
    m->timeOrigin = std::isfinite(seconds) ? seconds : 0.0;
    update();
}

double ChartExplorer::timeOriginS() const {
    return m->timeOrigin;
}

void ChartExplorer::setBackground(QColor color) {
    m->background = color;
    // Qt may skip painting what lies beneath only while the fill covers every pixel, so the
    // attribute follows the colour's alpha.
    setAttribute(Qt::WA_OpaquePaintEvent, color.alpha() == 255);
    update();
}

void ChartExplorer::setCurveColor(QColor color) {
    m->curveColor = color;
    update();
}

// No repaint: the value goes into the CSV export and not into the scene.
void ChartExplorer::setRunStartUtc(qint64 utcMs) {
    m->runStartUtcMs = utcMs;
}

void ChartExplorer::setMarks(const QList<RunMark>& marks) {
    if (marks == m->marks)
        return;
    m->marks = marks;
    update();
}

const QList<RunMark>& ChartExplorer::marks() const {
    return m->marks;
}

void ChartExplorer::showAll() {
    // The series may have grown unseen while the explorer was hidden.
    refreshLimits();
    m->span.showAll();
    update();
}

// Takes the limits first, so the requested span is set against the rows present now.
void ChartExplorer::setTimeSpan(double fromS, double toS) {
    refreshLimits();
    m->span.setTimeSpan(fromS, toS);
    update();
}

double ChartExplorer::visibleFromS() const {
    return m->span.fromS();
}
double ChartExplorer::visibleToS() const {
    return m->span.toS();
}
bool ChartExplorer::powerZoomed() const {
    return m->span.powerZoomed();
}

// Uses the same column count as the screen paint, so it reads the cached curve and agrees with the
// axis drawn. The box zoom relies on this to turn pixels into powers.
double ChartExplorer::powerLowMw() const {
    double low = 0.0;
    double high = 1.0;
    m->powerAxis(m->curveFor(m->columnsFor(size(), devicePixelRatioF())), low, high);
    return low;
}

double ChartExplorer::powerHighMw() const {
    double low = 0.0;
    double high = 1.0;
    m->powerAxis(m->curveFor(m->columnsFor(size(), devicePixelRatioF())), low, high);
    return high;
}

QRectF ChartExplorer::chartArea() const {
    return m->area(size());
}

// The early return also ends the echo when a control both sets this and listens to the signal.
void ChartExplorer::setHistogramShown(bool shown) {
    if (shown == m->histogramShown)
        return;
    m->histogramShown = shown;
    update();
    emit histogramShownChanged(shown);
}

bool ChartExplorer::histogramShown() const {
    return m->histogramShown;
}

QRectF ChartExplorer::histogramArea() const {
    return m->histogramShown ? ExplorerPainter::histogramPanel(size()) : QRectF();
}

QString ChartExplorer::crosshairText() const {
    const auto crosshair = m->crosshair(size(), m->columnsFor(size(), devicePixelRatioF()));
    return crosshair ? crosshair->text : QString();
}

// The first request repaints at once and starts a frame; requests during that frame merge into one
// repaint at its end.
void ChartExplorer::requestFrame() {
    if (m->frameRunning) {
        m->frameWanted = true;
        return;
    }
    update();
    m->frameRunning = true;
    // The timer may fire after the widget is gone, so the callback holds a guarded pointer.
    auto ended = [self = QPointer<ChartExplorer>(this)] {
        if (self)
            self->frameEnded();
    };
    if (m->timers)
        m->timers->singleShot(kFrameMilliseconds, ended);
    else
        QTimer::singleShot(kFrameMilliseconds, this, ended);
}

// A repaint held back during the frame starts a new one, so steady growth repaints once per frame
// and the timer rests when nothing was asked for.
void ChartExplorer::frameEnded() {
    m->frameRunning = false;
    if (m->frameWanted) {
        m->frameWanted = false;
        requestFrame();
    }
}

// The scene points at the series and the cached histogram without owning them, so it is meant for
// use at once, before the state changes.
ExplorerScene ChartExplorer::scene(QSizeF size, qreal scale) const {
    const ExplorerCurve& curve = m->curveFor(m->columnsFor(size, scale));
    ExplorerScene scene;
    scene.series = m->series;
    scene.fromS = m->span.fromS();
    scene.toS = m->span.toS();
    m->powerAxis(curve, scene.powerLowMw, scene.powerHighMw);
    scene.curveColor = m->curveColor;
    scene.background = m->background;
    scene.timeOriginS = m->timeOrigin;
    scene.scale = m->scale;
    scene.marks = m->marks;
    scene.histogram = m->histogramShown ? &m->histogramInView() : nullptr;
    // Without a set axis, the end of larger magnitude decides: a range of -5 to 2 mW takes the
    // axis for 5 mW.
    scene.axis =
        m->axis
            ? *m->axis
            : chartaxes::axisFor(std::max(std::abs(scene.powerLowMw), std::abs(scene.powerHighMw)));
    return scene;
}

void ChartExplorer::paintChart(QPainter& painter, QSizeF size, qreal scale) const {
    m->painter.paint(painter, size, scene(size, scale), m->curveFor(m->columnsFor(size, scale)));
}

ChartLabels ChartExplorer::axesLabels() const {
    return m->painter.labels(scene(size(), devicePixelRatioF()), chartArea().size());
}

void ChartExplorer::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    const qreal scale = devicePixelRatioF();
    paintChart(painter, size(), scale);
    // Crosshair and band are drawn here and not in paintChart(), which keeps them out of exported
    // images.
    if (const auto crosshair = m->crosshair(size(), m->columnsFor(size(), scale)))
        m->painter.paintCrosshair(painter, chartArea(), *crosshair);
    if (m->drag == State::Drag::Box && !m->box.isEmpty())
        m->painter.paintBand(painter, m->box);
}

QImage ChartExplorer::renderImage(qreal scale) const {
    scale = std::clamp(scale, 0.25, 8.0);
    QImage image((QSizeF(size()) * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    // Lets the chart be painted in widget coordinates: an 800 by 400 widget at scale 2 fills 1600
    // by 800 pixels.
    image.setDevicePixelRatio(scale);
    // An exported picture stands on its own: black where the screen shows the box.
    image.fill(m->background.alpha() == 255 ? m->background : QColor(Qt::black));
    QPainter painter(&image);
    paintChart(painter, size(), scale);
    return image;
}

bool ChartExplorer::exportCsv(const QString& path, QString* error) const {
    if (!m->series) {
        if (error)
            *error = QStringLiteral("no rows to export");
        return false;
    }
    return explorerexport::writeCsv(path, *m->series, m->span.fromS(), m->span.toS(),
                                    m->runStartUtcMs, error);
}

bool ChartExplorer::exportPng(const QString& path, qreal scale, QString* error) const {
    return explorerexport::writePng(path, renderImage(scale), error);
}

void ChartExplorer::copyImageToClipboard() const {
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setImage(renderImage(1.0));
}
