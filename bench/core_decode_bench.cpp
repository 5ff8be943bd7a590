// Throughput of the reply decoder for power lines: decoding, readout refresh, statistics, chart
// buffers and the recording cache, all through Data::update as the link calls it.
#include "data_process.h"
#include "files.h"
#include "global.h"
#include "live_series.h"
#include "memory_store.h"
#include "screen_registry.h"
#include "session_log.h"
#include "timers.h"

#include <QLoggingCategory>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <vector>

namespace {
// The flash timers are not the subject here; they are dropped.
class NoTimers final : public Timers {
public:
    void singleShot(int, std::function<void()>) override {}
    [[nodiscard]] qint64 now() const override { return 0; }
};

// Power lines as the meter sends them, spread over the three bands of automatic ranging.
std::vector<QByteArray> notifications(int linesPerNotification) {
    const char* payloads[] = {"12.50", "187.3", "219.99", "230.0", "1543.2",
                              "2199",  "2200",  "8765.4", "15000", "0.75"};
    std::vector<QByteArray> result;
    for (int start = 0; start < 10; ++start) {
        QByteArray notification;
        for (int i = 0; i < linesPerNotification; ++i)
            notification += QByteArray("PO") + payloads[(start + i) % 10] + "\r\n";
        result.push_back(notification);
    }
    return result;
}

// `spine`: the readings also reach a session log and the live series through the reading feed,
// as in the program.
void decodePowerLines(benchmark::State& state, bool accumulate, bool spine = false) {
    QLoggingCategory::setFilterRules(QStringLiteral("korva.*=false"));
    Global::reset();
    ScreenRegistry::reset();
    QTemporaryDir dir;
    DataStorage storage(dir.path());
    MemoryStore store;
    NoTimers timers;
    Data data(storage, store, timers);
    SessionLog sessionLog(timers, QStringLiteral("bench"),
                          dir.filePath(QStringLiteral("sessions")));
    LiveSeries liveSeries;
    ReadingFeed::Subscription recorded;
    ReadingFeed::Subscription charted;
    if (spine) {
        recorded = data.readings().subscribe(sessionLog);
        charted = data.readings().subscribe([&](const Reading& r) { liveSeries.add(r); });
    }
    data.refreshDivider = 1; // every line refreshes the readout: the heaviest setting
    data.update("MORZA-20H\r\nRA3\r\n");
    Global::meter().isAccumulate = accumulate;

    const int linesPerNotification = int(state.range(0));
    const std::vector<QByteArray> input = notifications(linesPerNotification);
    std::size_t next = 0;
    for (auto _ : state) {
        data.update(input[next]);
        next = (next + 1) % input.size();
        benchmark::DoNotOptimize(data.lisenedPoints.points.constData());
    }
    state.SetItemsProcessed(state.iterations() * linesPerNotification);
    state.counters["chartPoints"] = double(data.powerPointsDy.size());
    Global::reset();
}

void BM_DecodePowerLinesRolling(benchmark::State& state) {
    decodePowerLines(state, false);
}
void BM_DecodePowerLinesAccumulating(benchmark::State& state) {
    decodePowerLines(state, true);
}
void BM_DecodeThroughTheSpine(benchmark::State& state) {
    decodePowerLines(state, false, true);
}
} // namespace

BENCHMARK(BM_DecodePowerLinesRolling)->Arg(1)->Arg(4);
BENCHMARK(BM_DecodePowerLinesAccumulating)->Arg(1)->Arg(4);
BENCHMARK(BM_DecodeThroughTheSpine)->Arg(1)->Arg(4);
BENCHMARK_MAIN();
