// One frame of the explorable chart after a zoom and after a pan, over a 1,000,000-row series,
// with a 930 x 200 chart area, into an image. Ours reduces the visible rows per pixel column
// (PowerSeries::reduce) and draws each column's min..max; QCustomPlot draws the same points with
// its adaptive sampling, its power axis following the visible rows as ours does. A third
// figure repaints an unchanged span, the drawing alone.
#include "chart/chart_explorer.h"
#include "chart/explorer_painter.h"
#include "power_series.h"

#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <cmath>
#include <qcustomplot.h>

namespace {
constexpr int kRows = 1'000'000;
constexpr double kRowSeconds = 0.001; // 1000 readings/s: 1000 s in all
const QSize kArea(930, 200);

QSize widgetSize() {
    const QMargins m = ExplorerPainter::margins();
    return {kArea.width() + m.left() + m.right(), kArea.height() + m.top() + m.bottom()};
}

double reading(int i) {
    return 5.0 + 3.0 * std::sin(i * 2.1e-5) + 0.4 * std::sin(i * 1.7) + 0.1 * std::cos(i * 13.1) +
           (i % 99'991 == 0 ? 4.0 : 0.0);
}

const PowerSeries& series() {
    static const PowerSeries rows = [] {
        PowerSeries s;
        s.reserve(kRows);
        for (int i = 0; i < kRows; ++i)
            s.append(i * kRowSeconds, reading(i), 1, 1064);
        return s;
    }();
    return rows;
}

// The spans of successive frames: a zoom between the whole series and 80 % of it around the
// middle, or a pan of a 90 % view by 2 % steps back and forth.
struct Span {
    double from;
    double to;
};
Span frameSpan(bool pan, int frame) {
    const double whole = (kRows - 1) * kRowSeconds;
    if (!pan)
        return frame % 2 ? Span{whole * 0.1, whole * 0.9} : Span{0.0, whole};
    const int step = frame % 10 < 5 ? frame % 5 : 5 - frame % 5;
    const double from = whole * 0.02 * step;
    return {from, from + whole * 0.9};
}

// held: the span stays, so only the drawing is measured (a hover or growth-free repaint keeps
// the reduction of the span last drawn).
void exploreKorva(benchmark::State& state, bool pan, bool held = false) {
    ChartExplorer chart;
    chart.resize(widgetSize());
    chart.setSeries(&series());
    int frame = 0;
    for (auto _ : state) {
        const Span span = frameSpan(pan, held ? 0 : frame++);
        chart.setTimeSpan(span.from, span.to);
        const QImage image = chart.renderImage(1.0);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["rows"] = double(series().size());
    state.SetItemsProcessed(state.iterations());
}

void exploreQCustomPlot(benchmark::State& state, bool pan) {
    QCustomPlot plot;
    plot.resize(widgetSize());
    plot.setBackground(Qt::black);
    plot.setAntialiasedElements(QCP::aePlottables | QCP::aeAxes | QCP::aeGrid);
    QVector<double> keys(kRows);
    QVector<double> values(kRows);
    for (int i = 0; i < kRows; ++i) {
        keys[i] = i * kRowSeconds;
        values[i] = reading(i);
    }
    QCPGraph* graph = plot.addGraph();
    graph->setData(keys, values, true);
    graph->setAdaptiveSampling(true);
    graph->setPen(QPen(QColor::fromRgba(0xFFF44336), 1.0));
    const QPen gridPen(QColor::fromRgba(0xC6818181), 0.5);
    for (QCPAxis* axis : {plot.xAxis, plot.yAxis}) {
        axis->setBasePen(QPen(QColor::fromRgba(0xD23255C6), 1.0));
        axis->setTickLabelColor(QColor::fromRgba(0x8AFFFFFF));
        axis->setLabelColor(QColor::fromRgba(0xB3FFFFFF));
        axis->grid()->setPen(gridPen);
    }
    plot.xAxis->setLabel(QStringLiteral("Time/s"));
    plot.yAxis->setLabel(QStringLiteral("Power"));
    QImage image(widgetSize(), QImage::Format_ARGB32_Premultiplied);
    int frame = 0;
    for (auto _ : state) {
        const Span span = frameSpan(pan, frame++);
        plot.xAxis->setRange(span.from, span.to);
        graph->rescaleValueAxis(false, true);
        image.fill(Qt::black);
        QCPPainter painter(&image);
        plot.toPainter(&painter, image.width(), image.height());
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_ExploreZoom_Korva(benchmark::State& state) {
    exploreKorva(state, false);
}
void BM_ExplorePan_Korva(benchmark::State& state) {
    exploreKorva(state, true);
}
void BM_ExploreRepaint_Korva(benchmark::State& state) {
    exploreKorva(state, false, true);
}
void BM_ExploreZoom_QCustomPlot(benchmark::State& state) {
    exploreQCustomPlot(state, false);
}
void BM_ExplorePan_QCustomPlot(benchmark::State& state) {
    exploreQCustomPlot(state, true);
}
} // namespace

BENCHMARK(BM_ExploreZoom_Korva)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExploreZoom_QCustomPlot)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExplorePan_Korva)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExplorePan_QCustomPlot)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExploreRepaint_Korva)->Unit(benchmark::kMillisecond);
