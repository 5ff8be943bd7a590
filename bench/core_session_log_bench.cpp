// The session log writer: rows per second from addReading to a synced file, as a fast meter
// would fill it (the flush of every second is one sync per this many rows).
#include "session_log.h"
#include "timers.h"

#include <QDir>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {
// A clock that moves 1 ms per reading; the flush timers are replaced by explicit flushes.
class SteppingClock final : public Timers {
public:
    void singleShot(int, std::function<void()>) override {}
    [[nodiscard]] qint64 now() const override { return ++m_now; }

private:
    mutable qint64 m_now = 0;
};

void SessionLogRows(benchmark::State& state) {
    QLoggingCategory::setFilterRules(QStringLiteral("korva.*=false"));
    QTemporaryDir dir;
    SteppingClock clock;
    SessionLog log(clock, QStringLiteral("bench"), dir.path());
    qint64 utc = 1797330030250;
    log.setWallClock([&utc] { return ++utc; });
    log.startRun({QStringLiteral("RZA-20H"), QStringLiteral("SN42"), {}, {}}, 1064);
    Reading readings[4];
    const char* payloads[] = {"12.50", "187.3", "1543.2", "0.75"};
    for (int i = 0; i < 4; ++i) {
        readings[i].payload = QString::fromLatin1(payloads[i]);
        readings[i].rawMw = readings[i].powerMw = readings[i].payload.toDouble();
        readings[i].rangeCode = QStringLiteral("3");
        readings[i].wavelengthNm = 1064;
    }
    const qint64 rowsPerSync = state.range(0);
    qint64 rows = 0;
    for (auto _ : state) {
        Reading& reading = readings[rows & 3];
        reading.utcMs = ++utc;
        reading.elapsedMs = clock.now();
        log.addReading(reading);
        if (++rows % rowsPerSync == 0)
            log.flush();
    }
    log.endRun();
    state.SetItemsProcessed(rows);
}
// A sync per 100 rows is one per second at 100 readings/s; per 100,000 rows the writer's own pace.
BENCHMARK(SessionLogRows)->Arg(100)->Arg(100000)->UseRealTime()->Unit(benchmark::kNanosecond);
} // namespace
