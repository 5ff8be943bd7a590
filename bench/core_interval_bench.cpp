// Cost of one reading through the logging interval's rows at the meter's highest rate (1000
// readings/s, noisy readings of about 1 W): with a 1 s interval each reading adds to the open
// row's mean and spread, and every thousandth closes a row for the outputs.
#include "interval_rows.h"
#include "noisy_readings.h"
#include "reading.h"
#include "session_log.h"

#include <benchmark/benchmark.h>
#include <vector>

namespace {
void BM_IntervalRowsPerReading(benchmark::State& state) {
    const std::vector<double> powers = noisyReadings();
    const std::size_t mask = powers.size() - 1;
    IntervalRows intervals([] { return qint64(1000); });
    qint64 rows = 0;
    ReadingFeed::Subscription heard =
        intervals.rows().subscribe([&rows](const Reading&) { ++rows; });
    intervals.onRunStarted(1, MeterIdentity{}, 1064);
    Reading reading;
    reading.run = 1;
    qint64 elapsedMs = 0;
    for (auto _ : state) {
        reading.elapsedMs = elapsedMs;
        reading.powerMw = powers[std::size_t(elapsedMs) & mask];
        reading.rawMw = reading.powerMw;
        ++elapsedMs;
        intervals.onReading(reading);
    }
    benchmark::DoNotOptimize(rows);
    state.SetItemsProcessed(state.iterations());
}
} // namespace

BENCHMARK(BM_IntervalRowsPerReading);
