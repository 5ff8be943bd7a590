// Cost of one reading through the pairing of two meters for a derived channel: both at 100
// readings/s (B 3 ms after A; with the automatic tolerance and with a set one), and at different
// rates (A 100/s with B 30/s, and the reverse). Each reading carries its payload text, as the
// record makes it.
#include "noisy_readings.h"
#include "reading.h"
#include "reading_pairer.h"

#include <QString>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <vector>

namespace {

struct Arrival {
    bool a;
    qint64 ms;
};

// One 100 ms period of both streams in time order (A first at equal times).
std::vector<Arrival> period(qint64 aStepMs, const std::vector<qint64>& bTimes) {
    std::vector<Arrival> out;
    for (qint64 ms = 0; ms < 100; ms += aStepMs)
        out.push_back({true, ms});
    for (const qint64 ms : bTimes)
        out.push_back({false, ms});
    std::stable_sort(out.begin(), out.end(), [](const Arrival& l, const Arrival& r) {
        return l.ms < r.ms || (l.ms == r.ms && l.a && !r.a);
    });
    return out;
}

// The automatic tolerance (half the slower meter's usual interval) unless one is given.
void runPairing(benchmark::State& state, const std::vector<Arrival>& arrivals,
                ReadingPairer::Options options = {}) {
    const std::vector<double> powers = noisyReadings();
    const std::size_t mask = powers.size() - 1;
    quint64 pairs = 0;
    ReadingPairer pairer(options, [&pairs](const ReadingPair&) { ++pairs; });
    Reading reading;
    reading.run = 1;
    reading.payload = QStringLiteral("1000.123");
    reading.rangeCode = QStringLiteral("3");
    reading.wavelengthNm = 1064;
    std::size_t next = 0;
    qint64 periodMs = 0;
    std::size_t count = 0;
    for (auto _ : state) {
        const Arrival& arrival = arrivals[next];
        reading.elapsedMs = periodMs + arrival.ms;
        reading.powerMw = powers[count++ & mask];
        if (arrival.a)
            pairer.addA(reading);
        else
            pairer.addB(reading);
        if (++next == arrivals.size()) {
            next = 0;
            periodMs += 100;
        }
    }
    benchmark::DoNotOptimize(pairs);
    state.counters["unpaired"] =
        double(pairer.counts().unpairedA + pairer.counts().unpairedB) / double(count);
    state.SetItemsProcessed(state.iterations());
}

void BM_PairingBoth100PerS(benchmark::State& state) {
    runPairing(state, period(10, {3, 13, 23, 33, 43, 53, 63, 73, 83, 93}));
}
void BM_PairingBoth100PerSSetTolerance(benchmark::State& state) {
    ReadingPairer::Options options;
    options.toleranceMs = 5;
    runPairing(state, period(10, {3, 13, 23, 33, 43, 53, 63, 73, 83, 93}), options);
}
void BM_PairingA100B30PerS(benchmark::State& state) {
    runPairing(state, period(10, {0, 33, 67}));
}
void BM_PairingA30B100PerS(benchmark::State& state) {
    std::vector<Arrival> arrivals = period(10, {0, 33, 67});
    for (Arrival& arrival : arrivals)
        arrival.a = !arrival.a;
    runPairing(state, arrivals);
}

} // namespace

BENCHMARK(BM_PairingBoth100PerS);
BENCHMARK(BM_PairingBoth100PerSSetTolerance);
BENCHMARK(BM_PairingA100B30PerS);
BENCHMARK(BM_PairingA30B100PerS);
