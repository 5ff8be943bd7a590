// The session log: one CSV file per run, never overwritten, rows on the disk within a second,
// failures said once and healed, and the records of the measurement record's runs.
#include "controls.h"
#include "data_fixture.h"
#include "energy_meter.h"
#include "l10n.h"
#include "reading_maker.h"
#include "recording_health.h"
#include "session_log.h"
#include "session_log_format.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <csignal>
#include <sys/resource.h>

namespace {
// 2026-12-15T10:20:30.250Z
constexpr qint64 kStartUtc = 1797330030250;

class SessionLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        log = std::make_unique<SessionLog>(clock, QStringLiteral("9.8.7"), folder());
        log->setWallClock([this] { return kStartUtc + clock.now(); });
        log->setHealth(&health);
        log->setEnergy(&energy);
    }
    [[nodiscard]] QString folder() const { return dir.filePath(QStringLiteral("sessions")); }
    [[nodiscard]] QByteArray content() const {
        QFile file(log->filePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    [[nodiscard]] QStringList files() const {
        return QDir(folder()).entryList(QDir::Files | QDir::System, QDir::Name);
    }
    [[nodiscard]] static QString stamp() {
        return QDateTime::fromMSecsSinceEpoch(kStartUtc).toString(u"yyyy-MM-dd_HH-mm-ss");
    }
    void startRun(const MeterIdentity& identity, int wavelength) {
        runStartMs = clock.now();
        log->startRun(identity, wavelength);
        energy.onRunStarted(0, identity, wavelength);
    }
    // A reading as the measurement record makes it, stamped by the test's clocks; the energy
    // hears it after the log, as in the program.
    void addReading(const QString& payload, const QString& range, int wavelength) {
        const Reading reading = makeTestReading(payload, range, wavelength, 1.0,
                                                kStartUtc + clock.now(), clock.now() - runStartMs);
        log->addReading(reading);
        energy.onReading(reading);
    }
    void addReadings(int count, const char* range = "3", int wavelength = 1064) {
        for (int i = 0; i < count; ++i) {
            addReading(QString::number(i + 1) + QStringLiteral(".5"), QString::fromLatin1(range),
                       wavelength);
            clock.advance(100);
        }
    }
    qint64 runStartMs = 0;

    ConsoleCapture console;
    QTemporaryDir dir;
    ManualClock clock;
    QStringList told;
    RecordingHealth health{[this](const QString& text) { told << text; }};
    EnergyMeter energy;
    std::unique_ptr<SessionLog> log;
};

TEST_F(SessionLogTest, ARunIsACsvFileWithCommentsAHeaderOneRowPerReadingAndItsEnergy) {
    startRun({QStringLiteral("RZA-20H"), QStringLiteral("SN42"), QStringLiteral("H1"),
              QStringLiteral("F2")},
             1064);
    clock.advance(250);
    addReadings(2);
    log->endRun();
    EXPECT_EQ(files(), QStringList{stamp() + "_SN42.csv"});
    EXPECT_EQ(QFileInfo(dir.filePath("sessions/" + files().value(0))).permissions() & 0x0077,
              0); // owner only
    const QByteArray expected = "# KORVA Laser Power Meter session log\n"
                                "# program_version: 9.8.7\n"
                                "# started_utc: 2026-12-15T10:20:30.250Z\n"
                                "# meter_model: RZA-20H\n"
                                "# serial_number: SN42\n"
                                "# hardware_version: H1\n"
                                "# firmware_version: F2\n"
                                "# wavelength_nm: 1064\n"
                                "time_utc,elapsed_s,power_mW,range,wavelength_nm\n"
                                "2026-12-15T10:20:30.500Z,0.250,1.5,3,1064\n"
                                "2026-12-15T10:20:30.600Z,0.350,2.5,3,1064\n"
                                // (1.5 mW + 2.5 mW) / 2 for 0.1 s, when the run ended.
                                "# energy_J: 0.000200 (at 2026-12-15T10:20:30.700Z)\n";
    QFile file(dir.filePath("sessions/" + files().value(0)));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), expected);
}

// Commands sent as the meter connects come before its first reading: the header says them; later
// ones stand between the rows at their time. A note of an ended run does not reach the next.
TEST_F(SessionLogTest, CommandsAndNotesAreCommentLinesWithTheirTime) {
    const auto now = [this] { return kStartUtc + clock.now(); };
    log->addRunNote({"note", QStringLiteral("before any run"), now()});
    // Ending with no run open must not drop the waiting note: the header of the run started next
    // still carries it.
    log->endRun();
    startRun({}, 633);
    log->addRunNote({"command", QStringLiteral("wavelength_nm=633"), now() + 10});
    // The line break has to become a space. Otherwise "line two" would stand on a line without its
    // # and be read as a row.
    log->addRunNote({"note", QStringLiteral("line one\nline two"), now() + 20});
    addReadings(1, "3", 633);
    // The clock stands at 100 here, so this command and the next reading are both stamped 30.350.
    // Their order in the file follows the order of the calls.
    log->addRunNote({"command", QStringLiteral("range=auto"), now()});
    addReadings(1, "3", 633);
    log->endRun();
    QFile file(dir.filePath("sessions/" + files().value(0)));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_TRUE(text.contains("# wavelength_nm: 633\n"
                              "# note: before any run (at 2026-12-15T10:20:30.250Z)\n"
                              "# command: wavelength_nm=633 (at 2026-12-15T10:20:30.260Z)\n"
                              "# note: line one line two (at 2026-12-15T10:20:30.270Z)\n"
                              "time_utc,"))
        << text.toStdString();
    EXPECT_TRUE(text.contains(",1.5,3,633\n# command: range=auto (at 2026-12-15T10:20:30.350Z)\n"
                              "2026-12-15T10:20:30.350Z,"))
        << text.toStdString();

    startRun({}, 633);
    addReadings(1);
    log->endRun();
    ASSERT_EQ(files().size(), 2);
    // This run starts 200 ms after the first, within the same second, so both names have the same
    // stamp and the later one gets a number at its end. As '.' sorts before '_', the later file is
    // at index 1.
    QFile second(dir.filePath("sessions/" + files().value(1)));
    ASSERT_TRUE(second.open(QIODevice::ReadOnly));
    EXPECT_FALSE(second.readAll().contains("# note:"));
}

TEST_F(SessionLogTest, RowsReachTheDiskWithinOneSecondWithoutWaitingForTheRunToEnd) {
    startRun({}, 980);
    addReadings(3); // 300 ms
    EXPECT_FALSE(content().contains("1.5,"));
    clock.advance(700); // one second after the first reading
    // The third reading came at 200 ms: 30.250 + 0.200 gives 30.450. The row says 1064 although
    // the run was started with 980, because the column takes the wavelength of the reading.
    EXPECT_TRUE(content().endsWith("2026-12-15T10:20:30.450Z,0.200,3.5,3,1064\n"))
        << content().toStdString();
    // Arrives after the first write is done, so it shows that a later reading gets a write of its
    // own within a second.
    addReading(QStringLiteral("4.5"), QStringLiteral("3"), 1064);
    clock.advance(1000);
    EXPECT_TRUE(content().endsWith(",4.5,3,1064\n"));
}

TEST_F(SessionLogTest, TheNameFollowsTheSerialOnceTheMeterSaysIt) {
    startRun({}, 1064);
    addReadings(1);
    // The file is there 100 ms after the first reading, before its rows are due. With neither
    // serial nor model known, the name falls back to "meter".
    EXPECT_EQ(files(), QStringList{stamp() + "_meter.csv"});
    log->setIdentity({QStringLiteral("RZA-20H"), {}, {}, {}});
    // The model stands in while the serial is empty. The list still has one entry, so the file was
    // renamed and not started a second time.
    EXPECT_EQ(files(), QStringList{stamp() + "_RZA-20H.csv"});
    // The slash and the space become underscores in the file name, while the comment line inside
    // the file keeps the serial as the meter gave it.
    log->setIdentity({QStringLiteral("RZA-20H"), QStringLiteral("A/B 7"), {}, {}});
    addReadings(1);
    log->endRun();
    EXPECT_EQ(files(), QStringList{stamp() + "_A_B_7.csv"});
    QFile file(dir.filePath("sessions/" + files().value(0)));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    // What the meter said later is a comment between the rows, with its time.
    EXPECT_TRUE(text.contains("\n# meter_model: RZA-20H (at 2026-12-15T10:20:30.350Z)\n"));
    EXPECT_TRUE(text.contains("\n# serial_number: A/B 7 (at "));
    // One row was written before the renames and one after, both with payload 1.5. Finding two
    // shows that the run went on in the same file.
    EXPECT_EQ(text.count(",1.5,3,1064\n"), 2);
}

TEST_F(SessionLogTest, AnExistingFileOrALinkAtTheNameIsNeverWrittenThrough) {
    ASSERT_TRUE(QDir().mkpath(folder()));
    const QString taken = folder() + "/" + stamp() + "_SN1.csv";
    QFile existing(taken);
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("someone else's\n");
    existing.close();
    const QString target = dir.filePath(QStringLiteral("target.txt"));
    // The target does not exist, so an exists() check on this link says false and the name looks
    // free. Opening it for writing in the usual way would create target.txt through the link.
    ASSERT_TRUE(QFile::link(target, folder() + "/" + stamp() + "_SN1_2.csv"));

    startRun({{}, QStringLiteral("SN1"), {}, {}}, 1064);
    addReadings(1);
    log->endRun();
    // The plain name is taken by a file and _2 by the link, so the run ends up at _3.
    EXPECT_TRUE(QFileInfo::exists(folder() + "/" + stamp() + "_SN1_3.csv"));
    ASSERT_TRUE(existing.open(QIODevice::ReadOnly));
    EXPECT_EQ(existing.readAll(), QByteArray("someone else's\n"));
    EXPECT_FALSE(QFileInfo::exists(target));
}

TEST_F(SessionLogTest, EachRunHasItsOwnFileAndAnEmptyRunNone) {
    startRun({}, 1064);
    startRun({}, 1064); // a Clear before any reading
    addReadings(2);
    // The clock goes from 200 to 1200, which moves the stamp from second 30 to 31 and makes the
    // second file sort after the first.
    clock.advance(1000); // a new second: a new name
    // Starting a run closes the open one without a call to endRun(), and its two rows must stay in
    // its own file.
    startRun({}, 1064);
    addReadings(3);
    log->endRun();
    ASSERT_EQ(files().size(), 2);
    for (const QString& name : files()) {
        QFile file(folder() + "/" + name);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // A row begins with its UTC year right after a line break. The header's started_utc also
        // holds the year, but not at the start of a line, so it is not counted.
        EXPECT_EQ(file.readAll().count("\n2026-"), name == files()[0] ? 2 : 3);
    }
}

TEST_F(SessionLogTest, FieldsThatNeedItAreQuoted) {
    startRun({}, 1064);
    addReading(QStringLiteral("1.5"), QStringLiteral("a,\"b\""), 1064);
    log->endRun();
    QFile file(dir.filePath("sessions/" + files().value(0)));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains(",1.5,\"a,\"\"b\"\"\",1064\n# energy_J: "));
}

TEST_F(SessionLogTest, AFailingFolderKeepsTheRowsSaysSoOnceAndSaysWhenItWorksAgain) {
    // A file where the folder should be: nothing can be made inside it.
    QFile blocker(folder());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    startRun({}, 1064);
    addReadings(5);
    // Several write intervals pass, so a message for each failed attempt would show up as more
    // than one entry in told.
    clock.advance(3000);
    EXPECT_GT(log->pendingBytes(), 0);
    EXPECT_EQ(told, QStringList{S::current().recordingFailing()});

    // Only the blocking file is removed. The log has to make the folder itself at its next
    // attempt.
    ASSERT_TRUE(QFile::remove(folder()));
    addReadings(1);
    clock.advance(1000);
    EXPECT_EQ(log->pendingBytes(), 0);
    EXPECT_EQ(told,
              (QStringList{S::current().recordingFailing(), S::current().recordingRestored()}));
    const QByteArray text = content();
    EXPECT_TRUE(text.startsWith("# KORVA Laser Power Meter session log\n"));
    // Five rows kept during the failure and one added after it. The header was kept too, since the
    // file could not be created until now.
    EXPECT_EQ(text.count("\n2026-"), 6);
}

TEST_F(SessionLogTest, AFullDiskKeepsTheRowsAndWritesThemWhenThereIsRoomAgain) {
    startRun({}, 1064);
    addReadings(2);
    clock.advance(1000);
    const qint64 before = content().size();
    // No room beyond what the file holds now (writes fail with EFBIG, as on a full disk).
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit full = saved;
    // Only the soft limit goes down. An unprivileged process may not raise its hard limit again,
    // so lowering that would make the restore below fail.
    full.rlim_cur = rlim_t(before);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &full), 0);
    addReadings(20);
    clock.advance(1000);
    // Stored first and checked after the limit is lifted, because the limit holds for the whole
    // process and would also cut off a test report that goes to a file.
    const bool keptWhileFull = log->pendingBytes() > 0;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &saved), 0);
    EXPECT_TRUE(keptWhileFull);
    EXPECT_EQ(told, QStringList{S::current().recordingFailing()});
    // No reading is added here: the clock alone has to bring the retry.
    clock.advance(1000);
    EXPECT_EQ(log->pendingBytes(), 0);
    // The 2 rows from before and the 20 kept ones, with none lost and none written twice.
    EXPECT_EQ(content().count("\n2026-"), 22);
    EXPECT_EQ(told.size(), 2);
}

TEST_F(SessionLogTest, AFileDeletedDuringTheRunIsMadeAgainWithItsHeader) {
    startRun({}, 1064);
    addReadings(2);
    clock.advance(1000);
    // On Unix, writes to an open file still succeed after its name is deleted, so the log has to
    // notice that the name is gone or later rows vanish with it.
    ASSERT_TRUE(QFile::remove(log->filePath()));
    addReadings(1);
    log->endRun();
    ASSERT_EQ(files().size(), 1);
    QFile file(folder() + "/" + files()[0]);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_TRUE(text.startsWith("# KORVA Laser Power Meter session log\n"));
    EXPECT_EQ(text.count("\n2026-"), 1); // the rows before the deletion went with the file
}

TEST_F(SessionLogTest, RowsKeptForAFailingDiskAreBounded) {
    QFile blocker(folder());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    startRun({}, 1064);
    const QString payload(100, QLatin1Char('7'));
    // Each row is longer than its 100-character payload, so this many rows pass the cap by well
    // over 100,000 bytes. The clock stands still meanwhile.
    for (qsizetype i = 0; i < SessionLog::kMaxPendingBytes / 100 + 1000; ++i)
        addReading(payload, QStringLiteral("3"), 1064);
    EXPECT_LE(log->pendingBytes(), SessionLog::kMaxPendingBytes);
    // One line is expected however many rows are dropped, or a long failure would flood the
    // console.
    EXPECT_EQ(console.count(QStringLiteral("oldest rows are dropped")), 1);
}

struct NameCase {
    const char* text;
    const char* part;
};
class NamePart : public ::testing::TestWithParam<NameCase> {};
TEST_P(NamePart, KeepsOnlyCharactersSafeInFileNames) {
    EXPECT_EQ(session_log_format::namePart(QString::fromUtf8(GetParam().text)),
              QString::fromUtf8(GetParam().part));
}
// Each refused character becomes one underscore, also one outside ASCII: 号001 gives _001. An empty
// or blank text gives "meter", and so does a path that climbs out of the folder, instead of a row
// of underscores.
INSTANTIATE_TEST_SUITE_P(Texts, NamePart,
                         ::testing::Values(NameCase{"SN-001_a.b", "SN-001_a.b"},
                                           NameCase{"../../etc/passwd", "meter"},
                                           NameCase{"a/b\\c:d*e?f\"g<h>i|j", "a_b_c_d_e_f_g_h_i_j"},
                                           NameCase{"", "meter"}, NameCase{"   ", "meter"},
                                           NameCase{"号001", "_001"}));

// The measurement record hands every accepted reading to the session log, run by run.
using DataSessions = SessionDataFixture;

TEST_F(DataSessions, EveryAcceptedReadingIsInTheRunItBelongsTo) {
    feedLine("RA3");
    feedLine("WA0650");
    feedLine("PO1.25");
    Global::meter().isHold = true;
    feedLine("PO9.99"); // not accepted while held
    Global::meter().isHold = false;
    feedLine("POxyz"); // no number
    feedLine("PO2.50");
    clock.advance(1000);
    data->clearChartData(); // Clear: the next readings are a new run
    feedLine("PO3.75");
    data->endMeasurementRun();
    const QList<QByteArray> files = runs();
    ASSERT_EQ(files.size(), 2);
    EXPECT_TRUE(files[0].contains(",1.25,3,650\n"));
    EXPECT_TRUE(files[0].contains(",2.50,3,650\n# energy_J: "));
    EXPECT_FALSE(files[0].contains(",9.99,") || files[0].contains("xyz"));
    EXPECT_TRUE(files[1].contains(",3.75,3,650\n# energy_J: "));
    // The values the Clear took from pointData.txt's cache are in the first run's file.
    EXPECT_EQ(data->cacheCount, 1);
}

// Each run's file closes with the energy of that run alone: a Clear ends one run and starts the
// next, and the energy of the run that ends is written before the new run's starts counting.
TEST_F(DataSessions, EachRunsFileClosesWithItsOwnEnergy) {
    feedLine("RA3");
    for (int i = 0; i <= 20; ++i) { // 250 mW for 2 s
        feedLine("PO250");
        clock.advance(100);
    }
    data->clearChartData();
    for (int i = 0; i <= 10; ++i) { // 100 mW for 1 s
        feedLine("PO100");
        clock.advance(100);
    }
    data->endMeasurementRun();
    const QList<QByteArray> files = runs();
    ASSERT_EQ(files.size(), 2);
    const auto closing = [](const QByteArray& file) {
        const QList<QByteArray> lines = file.trimmed().split('\n');
        return lines.isEmpty() ? QByteArray() : lines.last();
    };
    EXPECT_TRUE(closing(files[0]).startsWith("# energy_J: 0.500000 (at 20"))
        << files[0].toStdString();
    EXPECT_TRUE(closing(files[1]).startsWith("# energy_J: 0.100000 (at 20"))
        << files[1].toStdString();
    EXPECT_EQ(files[1].count("# energy_J:"), 1);
}

// With a logging interval the rows are the intervals' means, but the energy is of every reading,
// and it closes the file after the last interval's row.
TEST_F(DataSessions, WithALoggingIntervalTheEnergyOfEveryReadingFollowsTheLastRow) {
    ASSERT_TRUE(program.controls->setLoggingInterval(1.0));
    storage->createPointDataFile(); // a run starts, as at a connection
    feedLine("RA3");
    for (int i = 0; i < 25; ++i) { // 20 and 10 mW by turns, 0.1 s apart
        clock.advance(100);
        feedLine(i % 2 ? "PO10.00" : "PO20.00");
    }
    data->endMeasurementRun();
    const QList<QByteArray> files = runs();
    ASSERT_FALSE(files.isEmpty());
    const QList<QByteArray> lines = files.last().trimmed().split('\n');
    ASSERT_GE(lines.size(), 2);
    // 24 steps of 0.1 s at 15 mW on average.
    EXPECT_TRUE(lines.last().startsWith("# energy_J: 0.036000 (at ")) << files.last().constData();
    EXPECT_TRUE(lines[lines.size() - 2].endsWith(",6")) << files.last().constData();
}

TEST_F(DataSessions, WhatTheMeterSaysAboutItselfReachesTheFile) {
    // Sent after a reading on purpose: the run's header is already fixed, so model and serial
    // appear as comment lines with a time. The two-letter prefix is cut off, and the serial stays
    // text, which keeps the leading zeros of 0042.
    feedLine("PO1.25");
    feedLine("MORZA-40H");
    feedLine("XN0042");
    data->endMeasurementRun();
    const QList<QByteArray> files = runs();
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(files[0].contains("\n# meter_model: RZA-40H (at "));
    EXPECT_TRUE(files[0].contains("\n# serial_number: 0042 (at "));
    EXPECT_TRUE(QFileInfo(sessions->directory()).isDir());
    EXPECT_TRUE(QDir(sessions->directory()).entryList(QDir::Files).value(0).endsWith("_0042.csv"));
}
} // namespace
