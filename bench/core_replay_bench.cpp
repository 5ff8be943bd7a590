// Replay of session logs: reading a 1,000,000-row log (and pandas.read_csv on the same file),
// the memory a loaded run takes, and one zoom or pan frame's reduction to 930 pixel columns.
// KORVA_BENCH_HUGE=1 also reads a 10,000,000-row log (about 470 MB in the temporary folder).
#include "power_series.h"
#include "session_log_reader.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <charconv>
#include <cmath>
#include <map>
#include <memory>

namespace {
constexpr int kColumns = 930;

// A session log as the writer makes it at 1000 readings/s: a noisy beam with a spike now and then.
QString generatedLog(qint64 rows) {
    static QTemporaryDir dir;
    static std::map<qint64, QString> made;
    if (const auto found = made.find(rows); found != made.end())
        return found->second;
    const QString path = dir.filePath(QStringLiteral("bench_%1.csv").arg(rows));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return {};
    QByteArray block = "# KORVA Laser Power Meter session log\n# program_version: bench\n"
                       "# started_utc: 2026-12-15T10:00:00.000Z\n# serial_number: SN42\n"
                       "# wavelength_nm: 1064\ntime_utc,elapsed_s,power_mW,range,wavelength_nm\n";
    char number[32];
    for (qint64 row = 0; row < rows; ++row) {
        const qint64 ms = row + 513;
        const qint64 second = ms / 1000;
        block += "2026-12-15T";
        block += QByteArray::number(10 + second / 3600 % 14).rightJustified(2, '0') + ':' +
                 QByteArray::number(second / 60 % 60).rightJustified(2, '0') + ':' +
                 QByteArray::number(second % 60).rightJustified(2, '0') + '.' +
                 QByteArray::number(ms % 1000).rightJustified(3, '0') + "Z,";
        block += QByteArray::number(ms / 1000) + '.' +
                 QByteArray::number(ms % 1000).rightJustified(3, '0') + ',';
        const double power = 11800.0 + 40.0 * std::sin(double(row) * 0.001) +
                             double((row * 7919) % 100) * 0.1 + (row % 50'000 == 7 ? 900.0 : 0.0);
        const auto end =
            std::to_chars(number, number + sizeof number, power, std::chars_format::fixed, 2).ptr;
        block.append(number, end - number);
        block += ",3,1064\n";
        if (block.size() > (1 << 20)) {
            file.write(block);
            block.clear();
        }
    }
    file.write(block);
    made[rows] = path;
    return path;
}

void readLog(benchmark::State& state, qint64 rows) {
    QLoggingCategory::setFilterRules(QStringLiteral("korva.*=false"));
    const QString path = generatedLog(rows);
    double bytesPerRow = 0;
    for (auto _ : state) {
        LoadedSession loaded = readSessionLog(path);
        if (!loaded.usable || loaded.series.size() != rows) {
            state.SkipWithError("the generated log did not read back");
            return;
        }
        bytesPerRow = double(loaded.series.memoryBytes()) / double(rows);
        benchmark::DoNotOptimize(loaded);
    }
    state.SetItemsProcessed(state.iterations() * rows);
    state.counters["bytes_per_row"] = bytesPerRow;
}

void ReadSessionLog(benchmark::State& state) {
    readLog(state, state.range(0));
}
BENCHMARK(ReadSessionLog)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->UseRealTime();

// pandas.read_csv on the same file, timed inside Python (without starting it and importing
// pandas): the figure a user would otherwise get.
void PandasReadCsv(benchmark::State& state) {
    const QString path = generatedLog(state.range(0));
    const QString python = QFile::exists(QStringLiteral("/usr/bin/python3"))
                               ? QStringLiteral("/usr/bin/python3")
                               : QStringLiteral("python3");
    const QString script = QStringLiteral("import sys, time, pandas\n"
                                          "start = time.perf_counter()\n"
                                          "frame = pandas.read_csv(sys.argv[1], comment='#')\n"
                                          "print(time.perf_counter() - start, len(frame))\n");
    for (auto _ : state) {
        QProcess process;
        process.start(python, {QStringLiteral("-c"), script, path});
        if (!process.waitForFinished(120'000) || process.exitCode() != 0) {
            state.SkipWithError("python3 with pandas could not read the file");
            return;
        }
        const QList<QByteArray> parts = process.readAllStandardOutput().trimmed().split(' ');
        if (parts.size() != 2 || parts[1].toLongLong() != state.range(0)) {
            state.SkipWithError("pandas read another number of rows");
            return;
        }
        state.SetIterationTime(parts[0].toDouble());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(PandasReadCsv)
    ->Arg(1'000'000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);

// A loaded 1,000,000-row run (1000 s at 1000 readings/s), as the chart holds it.
const PowerSeries& millionRows() {
    static const PowerSeries series = [] {
        PowerSeries s;
        for (qint64 row = 0; row < 1'000'000; ++row)
            s.append(double(row) * 0.001, 11800.0 + double((row * 7919) % 100), 3, 1064);
        return s;
    }();
    return series;
}

// The whole run in view: about 1075 rows a column.
void ReduceFullView(benchmark::State& state) {
    const PowerSeries& series = millionRows();
    for (auto _ : state)
        benchmark::DoNotOptimize(series.reduce(0.0, 1000.0, kColumns));
    state.SetLabel("1M rows to 930 columns");
}
BENCHMARK(ReduceFullView)->Unit(benchmark::kMicrosecond);

// Zoomed to 1/20 of the run and panned a little every frame.
void ReduceZoomedPan(benchmark::State& state) {
    const PowerSeries& series = millionRows();
    double from = 100.0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(series.reduce(from, from + 50.0, kColumns));
        from = from > 900.0 ? 100.0 : from + 0.37;
    }
    state.SetLabel("50 s of 1000 s to 930 columns");
}
BENCHMARK(ReduceZoomedPan)->Unit(benchmark::kMicrosecond);

// Opt-in: a 10,000,000-row log, the largest a user is expected to open.
const bool kHugeRegistered = [] {
    if (qEnvironmentVariableIntValue("KORVA_BENCH_HUGE") == 1)
        benchmark::RegisterBenchmark("ReadSessionLog/10000000",
                                     [](benchmark::State& state) { readLog(state, 10'000'000); })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(2);
    return true;
}();
} // namespace
