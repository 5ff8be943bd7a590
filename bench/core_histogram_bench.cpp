// The histogram of the rows in view, as a frozen or replayed chart recomputes it after a zoom or
// a pan: 1,000,000 and 10,000,000 noisy rows, the whole run in view.
#include "power_histogram.h"
#include "power_series.h"

#include <benchmark/benchmark.h>
#include <cmath>

namespace {
const PowerSeries& noisySeries(qsizetype rows) {
    static PowerSeries series;
    if (series.size() != rows) {
        series.clear();
        series.reserve(rows);
        for (qsizetype row = 0; row < rows; ++row)
            series.append(double(row) / 1000.0,
                          10.0 + std::sin(double(row) * 0.37) + 0.01 * double(row % 97), 3, 1064);
    }
    return series;
}

void SpanHistogramWholeRun(benchmark::State& state) {
    const PowerSeries& series = noisySeries(state.range(0));
    const double last = series.elapsedAt(series.size() - 1);
    for (auto _ : state)
        benchmark::DoNotOptimize(spanHistogram(series, 0.0, last));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(SpanHistogramWholeRun)->Arg(1'000'000)->Arg(10'000'000)->Unit(benchmark::kMillisecond);
} // namespace
