// Cost of one reading through the readout's averaging: added to the window and the mean taken,
// as the readout does at a refresh of every reading. The windows are full before timing, so the
// oldest reading leaves at every step and the periodic exact sum counts.
#include "noisy_readings.h"
#include "reading_average.h"

#include <benchmark/benchmark.h>
#include <vector>

namespace {
void BM_ReadingAveragePerReading(benchmark::State& state) {
    const std::vector<double> values = noisyReadings();
    const std::size_t mask = values.size() - 1;
    ReadingAverage average;
    average.setWindow(state.range(0) == 0 ? AveragingWindow::lastReadings(1000)
                                          : AveragingWindow::lastSeconds(3600));
    qint64 timeMs = 0;
    for (; timeMs < 100'000; ++timeMs)
        average.add(values[std::size_t(timeMs) & mask], timeMs);

    for (auto _ : state) {
        average.add(values[std::size_t(timeMs) & mask], timeMs);
        benchmark::DoNotOptimize(average.mean());
        ++timeMs;
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["windowReadings"] = double(average.size());
}
} // namespace

BENCHMARK(BM_ReadingAveragePerReading)->Arg(0)->Arg(1);
