// Memory growth of a one-hour stability test at 100 readings/s: the readings go through the
// record's decoder to the session log, the live series, the figures and the test, on the
// manual clock (the hour passes in seconds), then the report is written. Prints the resident
// memory before the test, at its end, the peak while the report was made and the growth.
// Usage: korva_stability_memory_bench [seconds of test, default 3600] [readings/s, default 100]
#include "controls.h"
#include "global.h"
#include "program_on_fakes.h"
#include "report/stability_report.h"
#include "stability_test.h"

#include <QFile>
#include <QGuiApplication>
#include <chrono>
#include <cmath>
#include <cstdio>

namespace {

// A field of /proc/self/status in MB ("VmRSS", "VmHWM").
double statusMb(const char* field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1.0;
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').front().toDouble() / 1024.0;
    return -1.0;
}

// Resets the peak so VmHWM tells the peak of what follows.
void resetPeak() {
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_LOGGING_RULES", "korva.*.debug=false;korva.*.info=false");
    QGuiApplication app(argc, argv);
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 3600;
    const int rate = argc > 2 ? std::atoi(argv[2]) : 100;
    const int stepMs = 1000 / std::max(1, rate);

    ProgramOnFakes program;
    Global::meter().isConnected = true;
    StabilityTest& test = program.core->stabilityTest();
    int sent = 0;
    const auto readFor = [&](qint64 ms) {
        for (qint64 t = 0; t < ms; t += stepMs) {
            program.clock.advance(stepMs);
            ++sent;
            const double mw = 50.0 + std::sin(sent * 0.37) * 0.2 + std::sin(sent * 1e-4) * 0.5;
            program.data->update("PO" + QByteArray::number(mw, 'f', 3) + "\r\n");
        }
    };
    // The program as it runs before a test: connected for a minute.
    readFor(60'000);
    const double before = statusMb("VmRSS");
    const auto started = std::chrono::steady_clock::now();
    if (!program.controls->startStabilityTest({0, seconds, 0}).done()) {
        std::fprintf(stderr, "the test did not start\n");
        return 1;
    }
    readFor(qint64(seconds) * 1000 + 1000);
    program.sessionLog->flush();
    const double atEnd = statusMb("VmRSS");
    resetPeak();
    stabilityreport::Files files;
    QString error;
    if (!test.lastResult() || !stabilityreport::write(*test.lastResult(), &files, &error)) {
        std::fprintf(stderr, "no report: %s\n", qPrintable(error));
        return 1;
    }
    const double reportPeak = statusMb("VmHWM");
    const double after = statusMb("VmRSS");
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("readings_measured=%lld\n",
                static_cast<long long>(test.lastResult()->figures.count));
    std::printf("rss_before_mb=%.1f\nrss_at_end_mb=%.1f\nrss_peak_report_mb=%.1f\n", before, atEnd,
                reportPeak);
    std::printf("rss_after_report_mb=%.1f\ngrowth_mb=%.1f\npeak_growth_mb=%.1f\n", after,
                after - before, std::max(atEnd, reportPeak) - before);
    std::printf("wall_s=%.1f\n", wall);
    return 0;
}
