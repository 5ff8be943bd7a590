// The stability test's report: written beside its session log, and its figures equal to what
// an independent script (pandas and numpy) computes from that session log alone.
#include "controls.h"
#include "global.h"
#include "l10n.h"
#include "program_on_fakes.h"
#include "report/stability_report.h"
#include "stability_test.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

namespace {

// Reads the session log as any user's script would: the warm-up, duration and interval from
// the note the test left in it, the rows by their time stamps, nothing from the program.
constexpr const char* kCheckScript = R"PY(
import json, re, sys
import numpy as np
import pandas as pd

log = sys.argv[1]
start = stop = None
for line in open(log, encoding="utf-8"):
    m = re.match(r"# command: stability_test=start warm_up_s=(\d+) duration_s=(\d+) "
                 r"interval_s=(\d+) \(at (\S+)\)", line)
    if m:
        warm, duration, interval = (int(m.group(i)) for i in (1, 2, 3))
        start = pd.Timestamp(m.group(4))
    m = re.match(r"# command: stability_test=stop \(at (\S+)\)", line)
    if m:
        stop = pd.Timestamp(m.group(1))
rows = pd.read_csv(log, comment="#")
t = pd.to_datetime(rows["time_utc"])
begin = start + pd.Timedelta(seconds=warm)
end = begin + pd.Timedelta(seconds=duration)
if stop is not None:
    end = min(end, stop + pd.Timedelta(milliseconds=1))
m = rows[(t >= begin) & (t < end)].copy()
if interval > 0:
    ms = np.rint(m["elapsed_s"] * 1000).astype(np.int64)
    m["slot"] = (ms - ms.iloc[0]) // (interval * 1000)
    m = m.groupby("slot", sort=True).first()
p = m["power_mW"].to_numpy(dtype=float)
h = m["elapsed_s"].to_numpy(dtype=float) / 3600.0
mean = p.mean()
sd = p.std(ddof=1)
slope = np.polyfit(h, p, 1)[0]
print(json.dumps({
    "n": int(p.size), "mean_mW": mean, "sd_mW": sd, "min_mW": p.min(), "max_mW": p.max(),
    "rms_stability": sd / abs(mean), "peak_to_peak_stability": (p.max() - p.min()) / abs(mean),
    "drift_mW_per_h": slope, "drift_change_mW": slope * (h[-1] - h[0]),
    "elapsed_from_s": float(m["elapsed_s"].iloc[0]), "elapsed_to_s": float(m["elapsed_s"].iloc[-1]),
}))
)PY";

// Feeds ten made-up readings a second into the program on a hand-driven clock, runs a stability
// test over them and writes its report. A Python script then works out the same figures from the
// session log alone, and they are compared with the report's JSON. Readings, log and test must
// share one wall clock, because the script selects rows by comparing their time stamps with the
// start noted in the log. The log must also be flushed before the script reads it.
struct RunCase {
    const char* name;
    // Seconds between counted readings; 0 counts every reading. With 7, the first reading of each
    // 7 s slot counts, so 600 s give slots 0 to 85, which is 86 readings.
    int intervalS;
    qint64 stopAfterMs; // 0: runs to the end
    // GoogleTest finds this by argument-dependent lookup and prints the case's name in messages
    // instead of the bytes of the struct.
    friend void PrintTo(const RunCase& c, std::ostream* out) { *out << c.name; }
};

class StabilityReport : public ::testing::TestWithParam<RunCase> {
protected:
    void SetUp() override {
        S::resetForTests();
        S::load(QStringLiteral("en"));
        ASSERT_TRUE(program.dir.isValid());
        // Wall time is a fixed start plus the hand-driven clock, so the time stamps advance
        // exactly with the readings and come out the same in each run.
        const auto wall = [this] { return kEpochMs + program.clock.now(); };
        program.data->setWallClock(wall);
        program.sessionLog->setWallClock(wall);
        test().setWallClock(wall);
        Global::meter().isConnected = true;
        // The index counts from 400 nm, so 633 nm is index 233.
        Global::meter().waveLengthIndex = 633 - 400;
        program.data->update("RA1\r\n");
        // With a factor other than 1, a report and a log that treated it differently would
        // disagree: 50 mW times 1.25 is 62.5 mW.
        ASSERT_TRUE(program.data->setCorrectionFactor(1.25, false));
    }
    void TearDown() override {
        // Language and Global are program-wide, and one of the tests below switches to Chinese.
        S::load(QStringLiteral("en"));
        Global::reset();
    }
    StabilityTest& test() { return program.core->stabilityTest(); }

    // 10 readings a second for `ms`: 50 mW drifting up 0.3 mW an hour... a few per cent of
    // noise, as the meter sends them (three decimals).
    void readFor(qint64 ms) {
        // The clock moves before each reading, so readFor(5000) sends 50 readings, the last one
        // exactly at the end of the span.
        for (qint64 t = 0; t < ms; t += 100) {
            program.clock.advance(100);
            ++m_sent;
            // Two sine waves stand in for noise, so the figures repeat from run to run. Together
            // they stay within 0.4 + 0.9 = 1.3 mW, under 3 % of the 50 mW level.
            const double noise = std::sin(m_sent * 1.7) * 0.4 + std::sin(m_sent * 0.013) * 0.9;
            // Dividing by 3.6e6 turns milliseconds into hours, so ten minutes add 0.05 mW of
            // drift.
            const double mw = 50.0 + 0.3 * (program.clock.now() / 3.6e6) + noise;
            program.data->update("PO" + QByteArray::number(mw, 'f', 3) + "\r\n");
        }
    }

    // Runs a test of 30 s warm-up and 10 min and writes its report.
    stabilityreport::Files runAndReport(const RunCase& c) {
        // Off the readings' 100 ms grid, so no reading falls on a bound.
        program.clock.advance(50);
        // Puts rows into the log from before the start, which neither the report nor the script
        // may count.
        readFor(5000);
        EXPECT_TRUE(program.controls->startStabilityTest({30, 600, c.intervalS}).done());
        if (c.stopAfterMs > 0) {
            readFor(c.stopAfterMs);
            program.controls->stopStabilityTest();
        }
        // The readings after the start always last 640 s, 10 s more than warm-up and duration
        // together, so a full run ends by itself. A run stopped after 400 s gets 240 s of further
        // readings that must not count.
        readFor(640'000 - c.stopAfterMs);
        EXPECT_FALSE(test().running());
        // The script opens the log as a file, so rows still buffered have to be written out first.
        program.sessionLog->flush();
        stabilityreport::Files files;
        QString error;
        EXPECT_TRUE(stabilityreport::write(*test().lastResult(), &files, &error))
            << error.toStdString();
        return files;
    }

    static constexpr qint64 kEpochMs = 1'798'000'000'000;
    ProgramOnFakes program;
    // Keeps counting across readFor() calls, so the noise runs on instead of starting over.
    int m_sent = 0;
};

// A file that cannot be opened or parsed gives an empty object, so the failure shows up in the
// caller's checks on its values.
QJsonObject readJson(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object()
                                          : QJsonObject();
}

TEST_P(StabilityReport, FiguresEqualAnIndependentScriptOverTheSessionLog) {
    const RunCase& c = GetParam();
    const stabilityreport::Files files = runAndReport(c);
    const QString log = test().lastResult()->sessionLogPath;
    ASSERT_FALSE(log.isEmpty());
    EXPECT_EQ(QFileInfo(files.pdf).fileName(),
              QFileInfo(log).completeBaseName() + QStringLiteral("_stability.pdf"));

    QProcess python;
    // With -c the script itself is an argument, and the log's path after it arrives as
    // sys.argv[1].
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"), QString::fromUtf8(kCheckScript), log});
    ASSERT_TRUE(python.waitForFinished(120'000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    const QJsonObject script = QJsonDocument::fromJson(python.readAllStandardOutput()).object();
    const QJsonObject report = readJson(files.json);
    ASSERT_FALSE(script.isEmpty());
    EXPECT_EQ(report.value(QStringLiteral("n")).toInteger(),
              script.value(QStringLiteral("n")).toInteger());
    // Guards against both sides agreeing on next to no data.
    EXPECT_GT(report.value(QStringLiteral("n")).toInteger(), 50);
    for (const char* key :
         {"mean_mW", "sd_mW", "min_mW", "max_mW", "rms_stability", "peak_to_peak_stability",
          "drift_mW_per_h", "drift_change_mW", "elapsed_from_s", "elapsed_to_s"}) {
        const double want = script.value(QLatin1String(key)).toDouble();
        const QJsonValue got = report.value(QLatin1String(key));
        ASSERT_TRUE(got.isDouble()) << key;
        // The tolerance is relative: for a figure of 50 it is 5e-8. A wanted value of 0 would
        // require an exact match.
        EXPECT_NEAR(got.toDouble(), want, 1e-9 * std::abs(want)) << key;
    }
    EXPECT_EQ(report.value(QStringLiteral("end")).toString(),
              c.stopAfterMs ? QStringLiteral("stopped") : QStringLiteral("completed"));

    // The HTML shows the same figures with their units, and stands on its own.
    QFile html(files.html);
    ASSERT_TRUE(html.open(QIODevice::ReadOnly));
    const QString page = QString::fromUtf8(html.readAll());
    const QString mean =
        QString::number(report.value(QStringLiteral("mean_mW")).toDouble(), 'g', 6) +
        QStringLiteral(" mW");
    EXPECT_TRUE(page.contains(QStringLiteral("<th>Mean</th><td>") + mean)) << mean.toStdString();
    EXPECT_EQ(page.count(QStringLiteral("src=\"data:image/png;base64,")), 2);
    EXPECT_EQ(page.contains(S::current().stabilityTestStopped()), c.stopAfterMs > 0);
    QFile pdf(files.pdf);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.read(5) == "%PDF-");
    // Qt keeps file permissions in hex digits, 0x0070 for the group and 0x0007 for others, so a
    // zero result means that neither has any rights.
    for (const QString& path : {files.html, files.pdf, files.json})
        EXPECT_EQ(QFile::permissions(path) & 0x0077, 0) << path.toStdString() << " owner-only";
}

INSTANTIATE_TEST_SUITE_P(Runs, StabilityReport,
                         ::testing::Values(RunCase{"EveryReading", 0, 0},
                                           RunCase{"Interval7s", 7, 0},
                                           RunCase{"StoppedEarly", 0, 400'000}),
                         [](const auto& info) { return std::string(info.param.name); });

// Plain tests on the same fixture. They have no parameter, so they must not call GetParam() and
// hand runAndReport() a RunCase of their own.
class StabilityReportFiles : public StabilityReport {};

TEST_F(StabilityReportFiles, NeverReplaceAnEarlierReportAndFollowTheLanguage) {
    const stabilityreport::Files first = runAndReport({"", 0, 0});
    QFile html(first.html);
    ASSERT_TRUE(html.open(QIODevice::ReadOnly));
    const QByteArray before = html.readAll();
    // Closed so that the file can be opened again below and read from its start, as it is on disk
    // after the second report.
    html.close();

    S::load(QStringLiteral("zh"));
    stabilityreport::Files second;
    QString error;
    ASSERT_TRUE(stabilityreport::write(*test().lastResult(), &second, &error));
    // Both reports take their name from the same session log, so the second one gets a number
    // before its extension.
    EXPECT_TRUE(second.html.endsWith(QStringLiteral("_stability_2.html")));
    ASSERT_TRUE(html.open(QIODevice::ReadOnly));
    EXPECT_EQ(html.readAll(), before);
    QFile chinese(second.html);
    ASSERT_TRUE(chinese.open(QIODevice::ReadOnly));
    const QString page = QString::fromUtf8(chinese.readAll());
    EXPECT_TRUE(page.contains(QStringLiteral("稳定性测试报告")));
    EXPECT_TRUE(page.contains(QStringLiteral("lang=\"zh-CN\"")));
}

TEST_F(StabilityReportFiles, SayWhyWhenNoSessionLogHoldsTheReadings) {
    StabilityTestResult result;
    // The result has a series but no session log path, so the refusal comes from the missing log
    // and not from a null series.
    result.series = std::make_shared<PowerSeries>();
    QString error;
    EXPECT_FALSE(stabilityreport::write(result, nullptr, &error));
    EXPECT_EQ(error, S::current().stabilityTestNoSessionLog());
}

TEST_F(StabilityReportFiles, SayWhyWhenTheFolderIsGone) {
    runAndReport({"", 0, 0});
    // A copy, so that pointing it at another folder leaves the finished test's own result alone.
    StabilityTestResult result = *test().lastResult();
    // The session log's folder was removed (or unplugged) before the report came.
    const QString folder = program.dir.filePath(QStringLiteral("gone"));
    result.sessionLogPath = folder + QStringLiteral("/2026-12-23_04-26-40_meter.csv");
    QString error;
    EXPECT_FALSE(stabilityreport::write(result, nullptr, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("cannot make"))) << error.toStdString();
    // A failed write must not bring the missing folder back into being.
    EXPECT_FALSE(QFileInfo::exists(folder));
}

} // namespace
