// Cost of one reading in the stability figures (run and window together) at the meter's highest
// rate, 1000 readings/s, with the longest window (600 s, so 600,000 readings held): the window
// is filled before timing, so expiry, the extremes and the periodic exact recomputation all
// count.
#include "noisy_readings.h"
#include "stability_figures.h"

#include <benchmark/benchmark.h>
#include <vector>

namespace {
void BM_StabilityFiguresPerReading(benchmark::State& state) {
    const std::vector<double> values = noisyReadings();
    const std::size_t mask = values.size() - 1;
    StabilityFigures figures;
    figures.setWindow(StabilityWindow::Seconds600);
    qint64 timeMs = 0;
    for (; timeMs < 600'000; ++timeMs)
        figures.add(timeMs, values[std::size_t(timeMs) & mask]);

    for (auto _ : state) {
        figures.add(timeMs, values[std::size_t(timeMs) & mask]);
        ++timeMs;
    }
    benchmark::DoNotOptimize(figures.window().standardDeviation);
    state.SetItemsProcessed(state.iterations());
    state.counters["windowReadings"] = double(figures.window().count);
}
} // namespace

BENCHMARK(BM_StabilityFiguresPerReading);
