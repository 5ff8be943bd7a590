// One full repaint of the chart area (axes, grid, labels, logo and an 800-point curve) at the
// chart size of a 1000 x 700 window, 930 x 200, into an image. Our painters are measured next to
// QCustomPlot and Qt Charts set up to draw the same things: both axes with titles, 21 vertical and
// 11 horizontal grid lines, 11 time and 11 power labels, and the curve.
#include "chart/chart_canvas.h"
#include "chart/coordinate_system.h"
#include "chart/painter_chart.h"
#include "global.h"
#include "l10n.h"
#include "point_value.h"

#include <QApplication>
#include <QChart>
#include <QGraphicsScene>
#include <QImage>
#include <QLineSeries>
#include <QPainter>
#include <QValueAxis>
#include <benchmark/benchmark.h>
#include <cmath>
#include <qcustomplot.h>

namespace {
constexpr int kPoints = 800;
constexpr double kSeconds = 20.0;
constexpr double kTopMilliwatts = 10.0;
const QSizeF kChartSize(930.0, 200.0);

// The whole canvas: the chart area plus the room its labels and arrowheads take around it.
QSize canvasSize() {
    // The margins are added on both sides of the 930 x 200 chart, so the image is larger than the
    // chart area. All four benchmarks draw on an image of this size, which keeps their fill and
    // clear costs equal.
    const QMargins m = ChartCanvas::overflowMargins();
    return QSize(int(kChartSize.width()) + m.left() + m.right(),
                 int(kChartSize.height()) + m.top() + m.bottom());
}

// Premultiplied ARGB is a format Qt's raster engine blends into directly, so no pixel conversion
// enters the measurement.
QImage blankCanvas() {
    QImage image(canvasSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    return image;
}

// A noisy, drifting laser reading in mW over the time axis.
double reading(int i) {
    // The three amplitudes add up to 3.5, so a value stays between 1.5 and 8.5 mW and the curve
    // never leaves the 0 to 10 mW axis.
    return 5.0 + 3.0 * std::sin(i * 0.021) + 0.4 * std::sin(i * 1.7) + 0.1 * std::cos(i * 13.1);
}
double secondsOf(int i) {
    // The step is 20 / 800 = 0.025 s, so the last point, i = 799, lies at 19.975 s, just short of
    // the axis end.
    return kSeconds / kPoints * i;
}

enum class Layer {
    Kept,    // the usual frame: a new curve over the kept axes layer
    Range,   // the time axis alternates between 20 and 20.2 s, as it grows during a run
    Resized, // the area alternates between two heights 0.001 px apart: all of it is drawn again,
             // as after a change of the window's size or of the language
};

void chartRepaintKorva(benchmark::State& state, Layer layer) {
    Global::reset();
    Global::size = kChartSize;
    Global::meter().coordinate.axisData = Global::axisRange10mW;
    PointValues points;
    for (int i = 0; i < kPoints; ++i)
        points.points.append(QPointF(secondsOf(i) / kSeconds * kChartSize.width(),
                                     reading(i) / kTopMilliwatts * kChartSize.height()));
    CoordinateSystem coordinate(Global::meter().coordinate);
    PainterBox box(points, coordinate);
    const QMargins margins = ChartCanvas::overflowMargins();
    QImage image = blankCanvas();
    bool odd = false;
    for (auto _ : state) {
        odd = !odd;
        if (layer == Layer::Range)
            Global::meter().singleMaxX = odd ? 20.2 : 20.0;
        const QSizeF size =
            layer == Layer::Resized && odd ? kChartSize + QSizeF(0.0, 0.001) : kChartSize;
        image.fill(Qt::black);
        QPainter painter(&image);
        painter.translate(margins.left(), margins.top());
        box.paint(painter, size);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
    state.SetItemsProcessed(state.iterations());
    Global::reset();
}

void BM_ChartRepaint_Korva(benchmark::State& state) {
    chartRepaintKorva(state, Layer::Kept);
}
void BM_ChartRepaint_KorvaColdLayer(benchmark::State& state) {
    chartRepaintKorva(state, Layer::Range);
}
void BM_ChartRepaint_KorvaResizedLayer(benchmark::State& state) {
    chartRepaintKorva(state, Layer::Resized);
}

// The same frame with four meters' 800-point curves overlaid on one axis, as the chart screen
// draws them with "All meters" on (the curves placed once, as a frame draws what was placed).
void BM_ChartRepaint_KorvaFourMeters(benchmark::State& state) {
    Global::reset();
    Global::size = kChartSize;
    Global::meter().coordinate.axisData = Global::axisRange10mW;
    PointValues points;
    CurveOverlay overlay{Global::axisRange10mW, {}};
    for (int meter = 0; meter < 4; ++meter) {
        ChartCurve curve;
        curve.color = 0xFF4DD0E1 + std::uint32_t(meter) * 0x00101010;
        for (int i = 0; i < kPoints; ++i)
            curve.points.append(QPointF(secondsOf(i) / kSeconds * kChartSize.width(),
                                        reading(i + 97 * meter) * (1.0 - 0.15 * meter) /
                                            kTopMilliwatts * kChartSize.height()));
        overlay.curves.append(curve);
    }
    CoordinateSystem coordinate(Global::meter().coordinate);
    PainterBox box(points, coordinate);
    const QMargins margins = ChartCanvas::overflowMargins();
    QImage image = blankCanvas();
    for (auto _ : state) {
        image.fill(Qt::black);
        QPainter painter(&image);
        painter.translate(margins.left(), margins.top());
        box.paint(painter, kChartSize, &overlay);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
    state.SetItemsProcessed(state.iterations());
    Global::reset();
}

// QCustomPlot places major ticks only; one sub-tick between them gives the other ten grid lines.
class OneSubTickTicker final : public QCPAxisTickerFixed {
protected:
    int getSubTickCount(double) override { return 1; }
};

void BM_ChartRepaint_QCustomPlot(benchmark::State& state) {
    QCustomPlot plot;
    plot.resize(canvasSize());
    plot.setBackground(Qt::black);
    // QCustomPlot decides antialiasing per kind of element, so curve, axes and grid are named here
    // instead of setting a render hint on the painter.
    plot.setAntialiasedElements(QCP::aePlottables | QCP::aeAxes | QCP::aeGrid);
    QVector<double> keys, values;
    for (int i = 0; i < kPoints; ++i) {
        keys.append(secondsOf(i));
        values.append(reading(i));
    }
    QCPGraph* graph = plot.addGraph();
    // The last argument says the keys are already sorted, which holds because secondsOf grows with
    // i. Keys in another order would need false here.
    graph->setData(keys, values, true);
    graph->setPen(QPen(QColor::fromRgba(0xFF18B923), 1.0));

    // A step of 2 s over 0 to 20 s gives 11 labelled ticks, and one sub-tick in each of the 10
    // gaps brings the grid to 21 lines. ssNone keeps the step exactly as set.
    auto timeTicks = QSharedPointer<OneSubTickTicker>::create();
    timeTicks->setTickStep(2.0);
    timeTicks->setScaleStrategy(QCPAxisTickerFixed::ssNone);
    auto powerTicks = QSharedPointer<QCPAxisTickerFixed>::create();
    powerTicks->setTickStep(1.0);
    powerTicks->setScaleStrategy(QCPAxisTickerFixed::ssNone);
    // fromRgba reads 0xAARRGGBB and keeps the alpha, here 0xD2 or 210 of 255. The QColor
    // constructor taking a QRgb would drop it and draw opaque lines.
    const QPen axisPen(QColor::fromRgba(0xD23255C6), 1.0);
    const QPen gridPen(QColor::fromRgba(0xC6818181), 0.5);
    const QColor labelColor = QColor::fromRgba(0x8AFFFFFF);
    for (QCPAxis* axis : {plot.xAxis, plot.yAxis}) {
        axis->setBasePen(axisPen);
        axis->setTickPen(axisPen);
        axis->setSubTickPen(axisPen);
        axis->setTickLabelColor(labelColor);
        axis->setLabelColor(QColor::fromRgba(0xB3FFFFFF));
        axis->grid()->setPen(gridPen);
        axis->grid()->setSubGridPen(gridPen);
        axis->grid()->setZeroLinePen(gridPen);
    }
    plot.xAxis->setTicker(timeTicks);
    // The sub-grid is hidden by default; without this call only the 11 major vertical lines would
    // be drawn.
    plot.xAxis->grid()->setSubGridVisible(true);
    plot.xAxis->setRange(0.0, kSeconds);
    plot.xAxis->setLabel(QStringLiteral("Time/s"));
    plot.yAxis->setTicker(powerTicks);
    // The power axis has a line at each whole mW, 11 in all, so sub-ticks would add marks the
    // other charts lack.
    plot.yAxis->setSubTicks(false);
    plot.yAxis->setRange(0.0, kTopMilliwatts);
    plot.yAxis->setLabel(QStringLiteral("Power/ mW"));

    QImage image = blankCanvas();
    for (auto _ : state) {
        image.fill(Qt::black);
        QCPPainter painter(&image);
        plot.toPainter(&painter, image.width(), image.height());
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
    // Read after the loop because the tick vectors are filled while the plot is laid out. Both
    // counters should show 11; another number means the charts no longer draw the same labels.
    state.counters["timeLabels"] = double(plot.xAxis->tickVector().size());
    state.counters["powerLabels"] = double(plot.yAxis->tickVector().size());
    state.SetItemsProcessed(state.iterations());
}

void BM_ChartRepaint_QtCharts(benchmark::State& state) {
    // The scene owns the chart once it is added, and the chart takes over the series and axes
    // added below, so the plain new calls need no delete.
    QGraphicsScene scene;
    auto* chart = new QChart;
    scene.addItem(chart);
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->legend()->hide();
    chart->setBackgroundBrush(Qt::black);
    chart->setGeometry(QRectF(QPointF(0, 0), canvasSize()));
    scene.setSceneRect(chart->geometry());

    auto* series = new QLineSeries;
    QList<QPointF> data;
    for (int i = 0; i < kPoints; ++i)
        data.append(QPointF(secondsOf(i), reading(i)));
    // Replacing the whole list at once notifies the chart a single time instead of once per point.
    series->replace(data);
    series->setPen(QPen(QColor::fromRgba(0xFF18B923), 1.0));
    chart->addSeries(series);

    auto* time = new QValueAxis;
    time->setRange(0.0, kSeconds);
    // The tick count includes both ends: 11 ticks over 20 s are 2 s apart, and one minor tick per
    // gap makes 21 vertical lines.
    time->setTickCount(11);
    time->setMinorTickCount(1);
    time->setLabelFormat(QStringLiteral("%.0f"));
    time->setTitleText(QStringLiteral("Time/s"));
    auto* power = new QValueAxis;
    power->setRange(0.0, kTopMilliwatts);
    power->setTickCount(11);
    power->setLabelFormat(QStringLiteral("%.0f"));
    power->setTitleText(QStringLiteral("Power/ mW"));
    const QPen gridPen(QColor::fromRgba(0xC6818181), 0.5);
    for (QValueAxis* axis : {time, power}) {
        axis->setLinePen(QPen(QColor::fromRgba(0xD23255C6), 1.0));
        axis->setGridLinePen(gridPen);
        axis->setMinorGridLinePen(gridPen);
        axis->setLabelsBrush(QColor::fromRgba(0x8AFFFFFF));
        axis->setTitleBrush(QColor::fromRgba(0xB3FFFFFF));
    }
    // Series and axes must belong to the chart before attachAxis links them; the attached axes
    // then give the series its scale.
    chart->addAxis(time, Qt::AlignBottom);
    chart->addAxis(power, Qt::AlignLeft);
    series->attachAxis(time);
    series->attachAxis(power);

    QImage image = blankCanvas();
    // The same rectangle serves as source and target, so the scene is drawn at 1:1 without
    // scaling.
    const QRectF target(QPointF(0, 0), canvasSize());
    for (auto _ : state) {
        image.fill(Qt::black);
        QPainter painter(&image);
        // Each frame has a new QPainter, which starts without antialiasing, so the hints are set
        // inside the loop.
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        scene.render(&painter, target, target);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
    state.SetItemsProcessed(state.iterations());
}
} // namespace

BENCHMARK(BM_ChartRepaint_Korva)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ChartRepaint_KorvaColdLayer)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ChartRepaint_KorvaResizedLayer)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ChartRepaint_KorvaFourMeters)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ChartRepaint_QCustomPlot)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ChartRepaint_QtCharts)->Unit(benchmark::kMicrosecond);

// The platform variable has to be set before QApplication is constructed, as that is when Qt picks
// its platform plugin; a value from the environment is kept. Initialize takes the benchmark flags
// out of argv, so whatever remains is reported as unknown and ends the program with 1.
int main(int argc, char** argv) {
    // Painting needs no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    AppLocalizationDelegate::load(QStringLiteral("en"));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
