// The long run: the whole program with the built-in meter, connected and in accumulate mode,
// for a given time. It counts the readings the meter delivers, watches the memory and the event
// loop, and at the end compares the delivered readings with the recording file.
//   korva_soak [seconds]        (100 readings/s; scripts/soak sets the platform)
#include "application.h"
#include "ble_central.h"
#include "ble_manage.h"
#include "data_process.h"
#include "files.h"
#include "global.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace {
// Resident memory in KiB.
long residentKiB() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toLong() * (sysconf(_SC_PAGESIZE) / 1024) : -1;
}

// Counts complete power lines in the notification stream, however the link cut them.
class ReadingCounter {
public:
    void add(const QByteArray& bytes) {
        m_line += bytes;
        for (qsizetype end = m_line.indexOf('\n'); end >= 0; end = m_line.indexOf('\n')) {
            if (m_line.startsWith("PO"))
                ++count;
            m_line.remove(0, end + 1);
        }
    }
    qint64 count = 0;

private:
    QByteArray m_line;
};
} // namespace

int main(int argc, char** argv) {
    QApplication qtApp(argc, argv);
    const int seconds = argc > 1 ? std::max(10, atoi(argv[1])) : 600;

    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + "/data").toUtf8());
    Application::Options options;
    options.simulate = true;
    options.dataDirectory = home.path() + "/recording";
    options.simulatedRate = 100;
    Application app(options);
    app.show();

    ReadingCounter delivered;
    QObject::connect(
        &app.central(), &BleCentral::valueChanged, &qtApp,
        [&](const QString&, const QString&, const QByteArray& value) { delivered.add(value); });

    // The longest wait between ticks of a 10 ms timer: how long the event loop was busy.
    QElapsedTimer sinceTick;
    qint64 longestStallMs = 0;
    QTimer ticker;
    ticker.setInterval(10);
    QObject::connect(&ticker, &QTimer::timeout,
                     [&] { longestStallMs = std::max(longestStallMs, sinceTick.restart()); });

    QElapsedTimer clock;
    long startKiB = -1;
    long peakKiB = 0;
    QTimer report;
    report.setInterval(10000);
    QObject::connect(&report, &QTimer::timeout, [&] {
        const long now = residentKiB();
        peakKiB = std::max(peakKiB, now);
        std::printf(
            "%4llds rss %ld KiB  readings %lld  halvings %d  points %lld/%d  stall %lld ms\n",
            static_cast<long long>(clock.elapsed() / 1000), now,
            static_cast<long long>(delivered.count), Global::meter().halfCount,
            static_cast<long long>(app.data().powerPointsDy.size()), Global::meter().pointCount,
            static_cast<long long>(longestStallMs));
        std::fflush(stdout);
    });

    // Connect as the button does; accumulate mode from the first reading.
    Global::meter().isAccumulate = true;
    app.bleManager().autoConnectBle();
    QTimer::singleShot(0, [&] {
        clock.start();
        sinceTick.start();
        ticker.start();
        report.start();
        startKiB = residentKiB();
    });
    QTimer::singleShot(seconds * 1000, &qtApp, &QCoreApplication::quit);
    qtApp.exec();
    app.shutdown();

    QFile file(app.dataStorage().filePath());
    const QByteArray content = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    const qint64 recorded = content.count(',');
    const long endKiB = residentKiB();
    std::printf("connected %s, halvings %d\n", Global::meter().isConnected ? "yes" : "no",
                Global::meter().halfCount);
    std::printf("memory: start %ld KiB, end %ld KiB, peak %ld KiB\n", startKiB, endKiB,
                std::max(peakKiB, endKiB));
    std::printf("readings: delivered %lld, recorded %lld\n",
                static_cast<long long>(delivered.count), static_cast<long long>(recorded));
    std::printf("longest event-loop stall: %lld ms\n", static_cast<long long>(longestStallMs));

    bool ok = Global::meter().isConnected && delivered.count > 0 && recorded == delivered.count;
    // Memory may settle after the start, but must not grow with the run's length.
    ok = ok && endKiB < startKiB + 64 * 1024;
    ok = ok && longestStallMs < 250;
    std::printf("%s\n", ok ? "SOAK PASSED" : "SOAK FAILED");
    return ok ? 0 : 1;
}
