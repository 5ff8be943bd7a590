// Cost of one reading through the energy meter: the pause check and one trapezoid, at the meter's
// highest rate (1000 readings/s) with noisy readings of about 1 W.
#include "energy_meter.h"
#include "noisy_readings.h"
#include "reading.h"
#include "session_log.h"

#include <benchmark/benchmark.h>
#include <vector>

namespace {
// The noisy readings as the record hands them on; the benchmark gives them times 1 ms apart.
std::vector<Reading> readingsOf(const std::vector<double>& powers) {
    std::vector<Reading> readings(powers.size());
    for (std::size_t i = 0; i < powers.size(); ++i) {
        readings[i].run = 1;
        readings[i].powerMw = powers[i];
    }
    return readings;
}

void BM_EnergyMeterPerReading(benchmark::State& state) {
    std::vector<Reading> readings = readingsOf(noisyReadings());
    const std::size_t mask = readings.size() - 1;
    EnergyMeter meter;
    meter.onRunStarted(1, {}, 1064);
    qint64 elapsedMs = 0;
    for (auto _ : state) {
        Reading& reading = readings[std::size_t(elapsedMs) & mask];
        reading.elapsedMs = elapsedMs++;
        meter.onReading(reading);
    }
    benchmark::DoNotOptimize(meter.runJoules());
    state.SetItemsProcessed(state.iterations());
}
} // namespace

BENCHMARK(BM_EnergyMeterPerReading);
