// korva-laserpower --headless with the built-in meter, as a script runs it: no display, the
// readings on standard output (csv or jsonl, one line each as they come), the session log
// written, and the end by --count, --duration or SIGTERM with every printed reading recorded.
#include "headless_support.h"

#include <QDir>
#include <QFileInfo>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QRegularExpression>
#include <QTcpServer>
#include <gtest/gtest.h>

#include <ostream>
#include <sys/stat.h>
#include <utility>

namespace {
using headless::Home;
using headless::Program;

// Alone it asks for one meter; a number after it, as its own argument or joined with an equals
// sign, asks for several.
const QString kSimulate = QStringLiteral("--simulate");
const QString kRate = QStringLiteral("--simulate-rate");
// Anchored at both ends, so a time needs exactly three millisecond digits and a closing Z:
// 2030-01-02T03:04:05.678Z matches, while 03:04:05Z without a fraction does not.
const QRegularExpression kUtc(QStringLiteral(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$)"));
// The column order here fixes the indices used below: 2 is power_mW, 4 the wavelength, 6 the
// correction factor. Runs with a logging interval append four columns to this same text.
const QByteArray
    kCsvHeader("time_utc,elapsed_s,power_mW,range,wavelength_nm,power_raw_mW,correction_factor");

// The power_mW of a reading line in either format.
QByteArray csvPower(const QByteArray& line) {
    // The checks here are EXPECT, not ASSERT, because a function that returns a value cannot use
    // ASSERT. They read fields with value(), which yields an empty field for a missing index, so a
    // short line is reported as a failure instead of reading past the list.
    const QList<QByteArray> fields = line.split(',');
    EXPECT_EQ(fields.size(), 7) << line.toStdString();
    EXPECT_TRUE(kUtc.match(QString::fromLatin1(fields.value(0))).hasMatch()) << line.toStdString();
    bool ok = false;
    fields.value(1).toDouble(&ok);
    EXPECT_TRUE(ok) << line.toStdString();
    fields.value(2).toDouble(&ok);
    EXPECT_TRUE(ok) << line.toStdString();
    EXPECT_GT(fields.value(4).toInt(), 0) << line.toStdString();
    // Compared as text: the run sets no correction, so the column must read exactly 1, and 1.0
    // would fail.
    EXPECT_EQ(fields.value(6), "1") << line.toStdString();
    return fields.value(2);
}

// Gives the power as text, as csvPower does, so the caller can treat both formats alike.
QByteArray jsonPower(const QByteArray& line) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(line, &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << line.toStdString();
    const QJsonObject object = document.object();
    // Keys are looked up by name, so their order within the object does not matter, unlike the CSV
    // columns.
    for (const char* key : {"time_utc", "elapsed_s", "power_mW", "range", "wavelength_nm",
                            "power_raw_mW", "correction_factor"})
        EXPECT_TRUE(object.contains(QLatin1String(key))) << key << ": " << line.toStdString();
    EXPECT_TRUE(kUtc.match(object.value(QStringLiteral("time_utc")).toString()).hasMatch());
    EXPECT_TRUE(object.value(QStringLiteral("power_mW")).isDouble()) << line.toStdString();
    EXPECT_GT(object.value(QStringLiteral("wavelength_nm")).toInt(), 0);
    // Twelve significant digits, without trailing zeros: 0.25 becomes "0.25". The caller parses
    // the text back into a double, so a power printed with up to twelve digits survives the round
    // trip.
    return QByteArray::number(object.value(QStringLiteral("power_mW")).toDouble(), 'g', 12);
}

// One case of the format test. The csv flag chooses both the parser and whether a header line is
// expected, so it must agree with the arguments. googletest finds PrintTo by argument-dependent
// lookup and shows the name in failure messages instead of raw bytes.
struct Format {
    const char* name;
    QStringList arguments;
    bool csv;
    friend void PrintTo(const Format& format, std::ostream* out) { *out << format.name; }
};

// Holds no state; it only carries the parameter, and each test builds its own Home and Program.
class HeadlessFormats : public ::testing::TestWithParam<Format> {};

TEST_P(HeadlessFormats, PrintsCountReadingsThatTheSessionLogHolds) {
    Home home;
    ASSERT_TRUE(home.isValid());
    Program program(home.environment(),
                    QStringList{kSimulate, kRate, QStringLiteral("50"), QStringLiteral("--count"),
                                QStringLiteral("5")} +
                        GetParam().arguments);
    // Waiting comes first for two reasons: the exit code means something only once the process has
    // ended, and waitForEnd() also collects what is left on both streams, so lines() below sees
    // the whole output.
    ASSERT_TRUE(program.waitForEnd()) << program.err().toStdString();
    EXPECT_TRUE(program.endedWith(0)) << program.exitCode() << program.err().toStdString();

    QList<QByteArray> lines = program.lines();
    // The header is taken off so that lines[i] and rows[i] speak of the same reading. The
    // emptiness check has to be fatal, since takeFirst() needs a non-empty list. JSON lines carry
    // their own keys and have no header.
    if (GetParam().csv) {
        ASSERT_FALSE(lines.isEmpty());
        EXPECT_EQ(lines.takeFirst(), kCsvHeader);
    }
    ASSERT_EQ(lines.size(), 5) << program.out().toStdString();
    const QList<QByteArray> sessions = home.sessionFiles();
    // A fresh home holds no earlier logs, so one file means that this run opened exactly one
    // session.
    ASSERT_EQ(sessions.size(), 1) << program.err().toStdString();
    const QList<QByteArray> rows = Home::rows(sessions.first());
    ASSERT_EQ(rows.size(), 5) << sessions.first().toStdString();
    for (int i = 0; i < 5; ++i) {
        const QByteArray printed = GetParam().csv ? csvPower(lines[i]) : jsonPower(lines[i]);
        // The session log is CSV whichever format is printed, so its power is at index 2 in all
        // three cases.
        const QByteArray recorded = rows[i].split(',').value(2);
        // Compared as numbers, so two spellings of one value, such as 0.5 and 0.50, count as
        // equal.
        EXPECT_DOUBLE_EQ(printed.toDouble(), recorded.toDouble()) << i;
    }
    // The console stays off standard output.
    EXPECT_FALSE(program.out().contains("korva.")) << program.out().toStdString();
}

// CsvByDefault passes no --format at all, which pins the default to CSV. The last argument turns
// each case's name into the test's suffix; googletest needs those names to be unique and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Output, HeadlessFormats,
    ::testing::Values(Format{"CsvByDefault", {}, true},
                      Format{"Csv", {QStringLiteral("--format"), QStringLiteral("csv")}, true},
                      Format{
                          "Jsonl", {QStringLiteral("--format"), QStringLiteral("jsonl")}, false}),
    [](const auto& info) { return std::string(info.param.name); });

// With a logging interval each line and session log row holds an interval's figures.
TEST(Headless, ALoggingIntervalPrintsAndRecordsOneRowPerInterval) {
    Home home;
    ASSERT_TRUE(home.isValid());
    // With an interval, --count counts printed intervals and not single readings: three lines of 1
    // s each make a run of about 3 s, during which a 50/s meter delivers some 150 readings.
    Program program(home.environment(),
                    {kSimulate, kRate, QStringLiteral("50"), QStringLiteral("--log-interval"),
                     QStringLiteral("1"), QStringLiteral("--count"), QStringLiteral("3")});
    ASSERT_TRUE(program.waitForEnd()) << program.err().toStdString();
    EXPECT_TRUE(program.endedWith(0)) << program.exitCode() << program.err().toStdString();
    QList<QByteArray> lines = program.lines();
    ASSERT_FALSE(lines.isEmpty());
    // Seven usual columns and four for the interval, which gives the 11 fields checked below: 7 is
    // the minimum, 8 the maximum, 9 the standard deviation and 10 the number of readings.
    EXPECT_EQ(lines.takeFirst(), kCsvHeader + ",power_min_mW,power_max_mW,power_sd_mW,count");
    ASSERT_EQ(lines.size(), 3) << program.out().toStdString();
    const QList<QByteArray> sessions = home.sessionFiles();
    ASSERT_EQ(sessions.size(), 1) << program.err().toStdString();
    const QByteArray& log = sessions.first();
    // The line breaks on both sides make this match a whole comment line, so an interval of 10 or
    // a longer key would not pass.
    EXPECT_TRUE(log.contains("\n# logging_interval_s: 1\n")) << log.toStdString();
    // The log may end with the interval that the run's end cut short.
    const QList<QByteArray> rows = Home::rows(sessions.first());
    // Three rows for the printed intervals, plus at most one for the unfinished one. Only the
    // first three are compared with the output.
    ASSERT_GE(rows.size(), 3) << log.toStdString();
    ASSERT_LE(rows.size(), 4) << log.toStdString();
    for (int i = 0; i < 3; ++i) {
        const QList<QByteArray> fields = lines[i].split(',');
        ASSERT_EQ(fields.size(), 11) << lines[i].toStdString();
        const double mean = fields[2].toDouble();
        // The smallest and largest reading must enclose the mean; equality is allowed because an
        // interval with a single reading has all three the same.
        EXPECT_LE(fields[7].toDouble(), mean) << lines[i].toStdString();
        EXPECT_GE(fields[8].toDouble(), mean) << lines[i].toStdString();
        // A whole interval of a 50/s meter, or the part of the first after the connection.
        EXPECT_GE(fields[10].toInt(), 1) << lines[i].toStdString();
        // A full interval should hold about 50 readings. The bounds of 30 and 60 leave room for
        // timer jitter on a busy machine, yet would still reveal intervals of half or double the
        // length.
        EXPECT_LE(fields[10].toInt(), 60) << lines[i].toStdString();
        if (i > 0) {
            EXPECT_GE(fields[10].toInt(), 30) << lines[i].toStdString();
        }
        // Exact equality, unlike the format test: both sides are CSV, so the same mean should be
        // written the same way in each.
        EXPECT_EQ(rows[i].split(',').value(2).toDouble(), mean) << i;
    }
}

TEST(Headless, SigtermMidRunRecordsEveryPrintedReading) {
    Home home;
    ASSERT_TRUE(home.isValid());
    // Neither --count nor --duration is given, so only the signal can end this run.
    Program program(home.environment(), {kSimulate, kRate, QStringLiteral("100")});
    // Lines arrive while the run goes on: each is flushed as it is printed.
    ASSERT_TRUE(program.waitForLines(40)) << program.err().toStdString();
    // Sent while readings keep coming every 10 ms, so some may be under way at that moment. Those
    // are the ones that could be printed but not recorded, or the reverse.
    program.signal(SIGTERM);
    ASSERT_TRUE(program.waitForEnd()) << program.err().toStdString();
    EXPECT_TRUE(program.endedWith(0)) << program.exitCode() << program.err().toStdString();
    EXPECT_TRUE(program.err().contains(QStringLiteral("closed the link to the meter")))
        << program.err().toStdString();

    // Counted after the end and not before the signal, because lines may still be printed in
    // between.
    const qsizetype printed = program.lines().size() - 1; // the header
    const QList<QByteArray> sessions = home.sessionFiles();
    ASSERT_EQ(sessions.size(), 1);
    // Equality checks both directions: no printed reading is missing from the log, and the log has
    // no row that was not printed.
    EXPECT_EQ(Home::rows(sessions.first()).size(), printed) << program.err().toStdString();
}

TEST(Headless, EachLineReachesAPipeAsItIsPrinted) {
    Home home;
    ASSERT_TRUE(home.isValid());
    // At 2 readings/s a block-buffered output would hold back about 25 s of lines.
    Program program(home.environment(), {kSimulate, kRate, QStringLiteral("2")});
    // The header and three readings, due after roughly 1.5 s at this rate. The limit of 10 s lies
    // well below the time a full buffer would take, so buffered output fails here instead of
    // passing late.
    ASSERT_TRUE(program.waitForLines(1 + 3, 10000)) << program.err().toStdString();
    program.signal(SIGTERM);
    ASSERT_TRUE(program.waitForEnd());
    EXPECT_TRUE(program.endedWith(0)) << program.exitCode() << program.err().toStdString();
}

TEST(Headless, DurationEndsTheRun) {
    Home home;
    ASSERT_TRUE(home.isValid());
    Program program(home.environment(), {kSimulate, kRate, QStringLiteral("20"),
                                         QStringLiteral("--duration"), QStringLiteral("1.5")});
    ASSERT_TRUE(program.waitForEnd()) << program.err().toStdString();
    EXPECT_TRUE(program.endedWith(0)) << program.exitCode() << program.err().toStdString();
    // About 30 readings in 1.5 s at 20/s; the meter's start may cost a few.
    EXPECT_GE(program.lines().size() - 1, 15);
    // The header is subtracted again. At 20/s the bounds of 15 and 40 readings correspond to 0.75
    // s and 2 s, so a duration that was ignored, or cut to whole seconds with a slow start, falls
    // outside or close to them.
    EXPECT_LE(program.lines().size() - 1, 40);
}

// With several simulated meters, --address picks one; an address none of them has fails to
// connect as with one meter.
struct MeterAtAddress {
    const char* name;
    QStringList arguments;
    // The exit status expected, which also decides how many lines must be printed: 0 when the
    // meter is reached, 5 when none answers at the address.
    int status;
    // Text that must occur somewhere in the console output, not the whole of it.
    const char* says;
    friend void PrintTo(const MeterAtAddress& meter, std::ostream* out) { *out << meter.name; }
};

// Like HeadlessFormats, an empty fixture that only carries the case.
class HeadlessSimulatedMeters : public ::testing::TestWithParam<MeterAtAddress> {};

TEST_P(HeadlessSimulatedMeters, ConnectsTheMeterAtTheAddressGiven) {
    Home home;
    ASSERT_TRUE(home.isValid());
    Program program(home.environment(),
                    GetParam().arguments +
                        QStringList{QStringLiteral("--count"), QStringLiteral("3")});
    ASSERT_TRUE(program.waitForEnd()) << program.err().toStdString();
    EXPECT_TRUE(program.endedWith(GetParam().status))
        << program.exitCode() << program.err().toStdString();
    EXPECT_TRUE(program.err().contains(QLatin1String(GetParam().says)))
        << program.err().toStdString();
    // Four lines are the header and the three readings asked for. After a failed connection there
    // is still one, the header, since it is printed before any meter answers; runs refused with
    // status 7 or 8 print not even that.
    EXPECT_EQ(program.lines().size(), GetParam().status == 0 ? 4 : 1)
        << program.out().toStdString();
}

// The cases cover both ways of giving the number of meters, joined and as a separate argument. A
// simulated meter's address ends in its position, so with two meters 20:01 and 20:02 exist and
// 20:03 does not. The same address with three meters connects, which shows that the number of
// meters decides.
INSTANTIATE_TEST_SUITE_P(
    Meters, HeadlessSimulatedMeters,
    ::testing::Values(MeterAtAddress{"ThirdOfThree",
                                     {QStringLiteral("--simulate=3"), QStringLiteral("--address"),
                                      QStringLiteral("5A:1C:00:00:20:03")},
                                     0,
                                     "connected to 5A:1C:00:00:20:03"},
                      MeterAtAddress{"FirstOfFour",
                                     {kSimulate, QStringLiteral("4"), QStringLiteral("--address"),
                                      QStringLiteral("5A:1C:00:00:20:01")},
                                     0,
                                     "connected to 5A:1C:00:00:20:01"},
                      MeterAtAddress{"ThirdOfTwo",
                                     {kSimulate, QStringLiteral("2"), QStringLiteral("--address"),
                                      QStringLiteral("5A:1C:00:00:20:03")},
                                     5,
                                     "no device answers at 5A:1C:00:00:20:03"}),
    [](const auto& info) { return std::string(info.param.name); });

// Two meters in one run: every line names its meter, and each meter's session log holds the
// lines printed for it.
TEST(Headless, TwoMetersPrintAMeterColumnAndRecordApart) {
    Home home;
    ASSERT_TRUE(home.isValid());
    Program program(home.environment(),
                    {kSimulate, QStringLiteral("2"), kRate, QStringLiteral("50"),
                     QStringLiteral("--format"), QStringLiteral("jsonl"), QStringLiteral("--count"),
                     QStringLiteral("40")});
    ASSERT_TRUE(program.waitForEnd()) << program.err().toStdString();
    EXPECT_TRUE(program.endedWith(0)) << program.exitCode() << program.err().toStdString();

    // Keyed by the meter's address, with the powers in the order printed, so each list can be
    // compared with one log row by row.
    QMap<QString, QList<double>> printed;
    // JSON lines have no header, so each line is a reading. One without a meter key would be filed
    // under an empty name and upset the size check below.
    for (const QByteArray& line : program.lines()) {
        const QJsonObject object = QJsonDocument::fromJson(line).object();
        printed[object.value(QStringLiteral("meter")).toString()]
            << object.value(QStringLiteral("power_mW")).toDouble();
    }
    ASSERT_EQ(printed.size(), 2) << program.out().toStdString();
    EXPECT_TRUE(printed.contains(QStringLiteral("5A:1C:00:00:20:01")));
    EXPECT_TRUE(printed.contains(QStringLiteral("5A:1C:00:00:20:02")));
    // Each session log is named after its meter (its address: the run ends before the
    // meters tell their serials).
    const QDir sessions(home.dataDirectory() + QStringLiteral("/sessions"));
    // Read from the folder directly instead of through sessionFiles(), because the file names are
    // needed here to tell the meters apart.
    const QStringList names = sessions.entryList({QStringLiteral("*.csv")}, QDir::Files);
    ASSERT_EQ(names.size(), 2) << program.err().toStdString();
    for (const QString& name : names) {
        QFile file(sessions.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QList<double> recorded;
        for (const QByteArray& row : Home::rows(file.readAll()))
            recorded << row.split(',').value(2).toDouble();
        // Drops the first two parts separated by underscores, then the four characters of ".csv",
        // and turns the rest back into an address: a_b_5A_1C_00_00_20_01.csv gives
        // 5A_1C_00_00_20_01 and then 5A:1C:00:00:20:01, the key used in the map.
        QString meter = name.section(QLatin1Char('_'), 2).chopped(4);
        meter.replace(QLatin1Char('_'), QLatin1Char(':'));
        // Every printed reading is recorded; the other meter's reading handled in the same
        // moment as the last one printed may be recorded without being printed.
        const QList<double> lines = printed.value(meter);
        // mid() stops at the end of the list, so a log with fewer rows than printed lines gives a
        // shorter list and fails the comparison. The values are compared in order, which also
        // catches readings swapped between the meters.
        EXPECT_EQ(recorded.mid(0, lines.size()), lines) << name.toStdString();
        EXPECT_LE(recorded.size(), lines.size() + 1) << name.toStdString();
    }
}

// A ratio of the two meters gets a log of its own, closed with its counts as the run ends; a
// channel naming a meter the run does not read ends the run.
TEST(Headless, ARatioOfTwoMetersIsRecordedInItsOwnLog) {
    Home home;
    ASSERT_TRUE(home.isValid());
    Program program(home.environment(),
                    {kSimulate, QStringLiteral("2"), kRate, QStringLiteral("50"),
                     QStringLiteral("--derive"), QStringLiteral("ratio"), QStringLiteral("--count"),
                     QStringLiteral("40")});
    ASSERT_TRUE(program.waitForEnd()) << program.err().toStdString();
    EXPECT_TRUE(program.endedWith(0)) << program.exitCode() << program.err().toStdString();
    const QDir sessions(home.dataDirectory() + QStringLiteral("/sessions"));
    // The folder also receives the logs of the two meters, so the pattern picks out the ratio's by
    // name.
    const QStringList ratios = sessions.entryList({QStringLiteral("*_ratio_*.csv")}, QDir::Files);
    ASSERT_EQ(ratios.size(), 1) << sessions.entryList().join(' ').toStdString();
    QFile file(sessions.filePath(ratios.first()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray log = file.readAll();
    EXPECT_TRUE(log.contains("\ntime_utc,elapsed_s,value,unit,delta_ms,")) << log.data();
    // This line is written as the log is closed, so finding it shows that the log was finished and
    // not just cut off when the process ended.
    EXPECT_TRUE(log.contains("\n# counts: paired=")) << log.data();

    // Uses the same home again, which works because the first run has ended and given up the data
    // directory. Only meters 1 and 2 exist, so the sum names one that is not there; without
    // --count, the refusal alone ends this run.
    Program refused(home.environment(), {kSimulate, QStringLiteral("2"), QStringLiteral("--derive"),
                                         QStringLiteral("sum:1,3")});
    ASSERT_TRUE(refused.waitForEnd()) << refused.err().toStdString();
    EXPECT_TRUE(refused.endedWith(8)) << refused.exitCode() << refused.err().toStdString();
    EXPECT_TRUE(refused.err().contains(QStringLiteral("meter 1 or 3 is not read in this run")))
        << refused.err().toStdString();
}

TEST(Headless, ASecondRunOnTheSameDataDirectoryIsRefused) {
    Home home;
    ASSERT_TRUE(home.isValid());
    Program first(home.environment(), {kSimulate});
    // The header and one reading: by then the first run is at work and holds the data directory.
    // Starting the second at once would leave it open which of the two is refused.
    ASSERT_TRUE(first.waitForLines(2)) << first.err().toStdString();
    Program second(home.environment(), {kSimulate});
    ASSERT_TRUE(second.waitForEnd()) << second.err().toStdString();
    EXPECT_TRUE(second.endedWith(7)) << second.exitCode() << second.err().toStdString();
    EXPECT_TRUE(second.err().contains(QStringLiteral("another korva-laserpower uses the data")))
        << second.err().toStdString();
    // Not even the header may appear, so a script reading the output cannot take the refused run
    // for one without readings.
    EXPECT_TRUE(second.out().isEmpty());
    // Ends the first run and, through its status, shows that the refused one did not disturb it.
    // It also covers SIGINT, which must end a run as cleanly as SIGTERM.
    first.signal(SIGINT);
    ASSERT_TRUE(first.waitForEnd());
    EXPECT_TRUE(first.endedWith(0)) << first.err().toStdString();
}
// `| head -n 3`: the reader closes the pipe; the run ends as on SIGTERM, and every reading that
// reached the program is in the session log.
TEST(Headless, AClosedOutputEndsTheRunWithEveryReadingRecorded) {
    Home home;
    ASSERT_TRUE(home.isValid());
    QProcess pipeline;
    pipeline.setProcessEnvironment(home.environment());
    // bash gives the first argument after the script to it as $0, so the program's path needs no
    // quoting inside the script. PIPESTATUS[0] passes on the program's own status, where a
    // pipeline would otherwise report that of head. At 100/s the count would take 1000 s, far
    // beyond the 30 s limit, so only the closed pipe can end the run in time.
    pipeline.start(
        QStringLiteral("bash"),
        {QStringLiteral("-c"),
         QStringLiteral("\"$0\" --headless --simulate --simulate-rate 100 --count 100000 | "
                        "head -n 3; exit \"${PIPESTATUS[0]}\""),
         QStringLiteral(KORVA_PROGRAM)});
    ASSERT_TRUE(pipeline.waitForFinished(headless::kEndLimitMs))
        << pipeline.errorString().toStdString();
    const QString console = QString::fromUtf8(pipeline.readAllStandardError());
    EXPECT_EQ(pipeline.exitCode(), 0) << console.toStdString();
    EXPECT_EQ(pipeline.readAllStandardOutput().count('\n'), 3);
    EXPECT_TRUE(console.contains(QStringLiteral("standard output was closed by its reader")))
        << console.toStdString();
    EXPECT_TRUE(console.contains(QStringLiteral("closed the link to the meter")))
        << console.toStdString();

    // The recording file and the session log hold the same readings, at least those printed.
    static const QRegularExpression kRecorded(QStringLiteral(R"(shutdown: (\d+) readings)"));
    // The number of readings comes from the program's own closing message, since the output seen
    // here was cut short by head and cannot tell how many there were.
    const QRegularExpressionMatch recorded = kRecorded.match(console);
    ASSERT_TRUE(recorded.hasMatch()) << console.toStdString();
    const QList<QByteArray> sessions = home.sessionFiles();
    ASSERT_EQ(sessions.size(), 1);
    const qsizetype rows = Home::rows(sessions.first()).size();
    EXPECT_EQ(rows, recorded.captured(1).toLongLong()) << console.toStdString();
    // head passed on three lines, the first of them the header, so at least two readings were
    // printed. More may have been recorded before the program noticed the closed pipe.
    EXPECT_GE(rows, 2);
    // The lock file must be gone as after an ordinary end.
    EXPECT_FALSE(
        QFileInfo::exists(home.dataDirectory() + QStringLiteral("/korva-laserpower.lock")));
}

// nohup ignores SIGHUP for the program it starts: a hang-up (the SSH session closing) must not
// end the run; SIGTERM still does.
TEST(Headless, UnderNohupAHangUpDoesNotEndTheRun) {
    Home home;
    ASSERT_TRUE(home.isValid());
    // nohup replaces itself with the program, so the process ID stays the same and signal()
    // reaches the program itself. The ignored SIGHUP is inherited across that step. Standard
    // output is a pipe and not a terminal, so nohup leaves it alone and the lines still arrive
    // here.
    Program program(home.environment(), QStringLiteral("nohup"),
                    {kSimulate, kRate, QStringLiteral("50")});
    ASSERT_TRUE(program.waitForLines(3)) << program.err().toStdString();
    program.signal(SIGHUP);
    // Counted after the signal, so the ten further lines, about 0.2 s at 50/s, must come from a
    // run that outlived it.
    const qsizetype before = program.lines().size();
    ASSERT_TRUE(program.waitForLines(before + 10)) << program.err().toStdString();
    program.signal(SIGTERM);
    ASSERT_TRUE(program.waitForEnd()) << program.err().toStdString();
    EXPECT_TRUE(program.endedWith(0)) << program.exitCode() << program.err().toStdString();
    // The message must be absent as well: the run is to leave the signal ignored, not to receive
    // it and carry on.
    EXPECT_FALSE(program.err().contains(QStringLiteral("received SIGHUP")))
        << program.err().toStdString();
}

// Without nohup a hang-up ends the run as SIGTERM does.
TEST(Headless, AHangUpEndsTheRunCleanly) {
    Home home;
    ASSERT_TRUE(home.isValid());
    Program program(home.environment(), {kSimulate, kRate, QStringLiteral("50")});
    // Waits until the run is under way. A SIGHUP that came before the program had set up its
    // handling would kill it by the system's default, and endedWith() accepts only a normal exit.
    ASSERT_TRUE(program.waitForLines(3)) << program.err().toStdString();
    program.signal(SIGHUP);
    ASSERT_TRUE(program.waitForEnd()) << program.err().toStdString();
    EXPECT_TRUE(program.endedWith(0)) << program.exitCode() << program.err().toStdString();
    EXPECT_TRUE(program.err().contains(QStringLiteral("received SIGHUP")))
        << program.err().toStdString();
}

// The data folders and files are for their owner only, whatever the umask.
TEST(Headless, TheRecordingsAreForTheirOwnerOnly) {
    Home home;
    ASSERT_TRUE(home.isValid());
    // With a umask of 0 nothing is masked from the modes the program asks for, so the permissions
    // found below are its own doing. The child inherits the value when it is started, which is why
    // it can be restored right after the constructor.
    const mode_t before = ::umask(0);
    Program program(home.environment(),
                    {kSimulate, QStringLiteral("--count"), QStringLiteral("2")});
    ::umask(before);
    ASSERT_TRUE(program.waitForEnd()) << program.err().toStdString();
    ASSERT_TRUE(program.endedWith(0)) << program.exitCode() << program.err().toStdString();
    const QString data = home.dataDirectory();
    const QString sessions = data + QStringLiteral("/sessions");
    const QString session =
        sessions + QLatin1Char('/') + QDir(sessions).entryList(QDir::Files).value(0);
    const auto owner = QFile::ReadOwner | QFile::WriteOwner;
    const auto ownerDir = owner | QFile::ExeOwner;
    // Qt reports the rights of the current user in flags of their own, beside those of the owner.
    // They are masked out before comparing, which leaves owner, group and others.
    const auto user = QFile::ReadUser | QFile::WriteUser | QFile::ExeUser;
    for (const auto& [path, expected] :
         {std::pair{data, ownerDir}, std::pair{sessions, ownerDir},
          std::pair{data + QStringLiteral("/pointData.txt"), owner}, std::pair{session, owner}}) {
        // Equality, so one extra right for group or others fails: folders must be 0700 and files
        // 0600.
        EXPECT_EQ(QFile::permissions(path) & ~user, expected) << path.toStdString();
    }
}
// What the command line asked the run to use and cannot be had ends the run with status 8 and a
// line saying what; nothing is printed or recorded.
TEST(Headless, ATakenApiPortEndsTheRun) {
    Home home;
    ASSERT_TRUE(home.isValid());
    QTcpServer taken;
    // No port is given, so the system picks a free one. The server lives until the test ends and
    // keeps the port occupied for the whole run.
    ASSERT_TRUE(taken.listen(QHostAddress::LocalHost));
    Program program(home.environment(),
                    {kSimulate, QStringLiteral("--api"), QString::number(taken.serverPort())});
    ASSERT_TRUE(program.waitForEnd()) << program.err().toStdString();
    EXPECT_TRUE(program.endedWith(8)) << program.exitCode() << program.err().toStdString();
    EXPECT_TRUE(program.err().contains(QStringLiteral("the local API cannot listen")))
        << program.err().toStdString();
    // The API is tried before anything is printed, so the header is missing too.
    EXPECT_TRUE(program.out().isEmpty());
    EXPECT_TRUE(home.sessionFiles().isEmpty());
}

// As with --api: a run asked to serve SCPI that cannot, ends at once and says why.
TEST(Headless, ATakenScpiPortEndsTheRun) {
    Home home;
    ASSERT_TRUE(home.isValid());
    QTcpServer taken;
    ASSERT_TRUE(taken.listen(QHostAddress::LocalHost));
    // --scpi turns the service on and --scpi-port names its port, here the one held by the server
    // above.
    Program program(home.environment(),
                    {kSimulate, QStringLiteral("--scpi"), QStringLiteral("--scpi-port"),
                     QString::number(taken.serverPort())});
    ASSERT_TRUE(program.waitForEnd()) << program.err().toStdString();
    EXPECT_TRUE(program.endedWith(8)) << program.exitCode() << program.err().toStdString();
    EXPECT_TRUE(
        program.err().contains(QStringLiteral("korva.scpi: SCPI cannot listen on 127.0.0.1 port %1")
                                   .arg(taken.serverPort())))
        << program.err().toStdString();
    // The console must also point to the option concerned, so the user knows what to change.
    EXPECT_TRUE(program.err().contains(QStringLiteral("the port given with --scpi")))
        << program.err().toStdString();
    EXPECT_TRUE(program.out().isEmpty());
    EXPECT_TRUE(home.sessionFiles().isEmpty());
}

TEST(Headless, ABrokerThatDoesNotTakeTheConnectionEndsTheRun) {
    Home home;
    ASSERT_TRUE(home.isValid());
    quint16 closedPort = 0;
    {
        QTcpServer probe; // a port nobody listens on once the probe is gone
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
        // Kept outside the block because the number is needed after the probe has closed and
        // released the port.
        closedPort = probe.serverPort();
    }
    Program program(home.environment(), {kSimulate, QStringLiteral("--mqtt"),
                                         QStringLiteral("127.0.0.1:%1").arg(closedPort)});
    ASSERT_TRUE(program.waitForEnd()) << program.err().toStdString();
    EXPECT_TRUE(program.endedWith(8)) << program.exitCode() << program.err().toStdString();
    // The run gives the broker 10 s before it gives up, which fits within the 30 s that
    // waitForEnd() allows.
    EXPECT_TRUE(program.err().contains(QStringLiteral("did not take the connection within 10 s")))
        << program.err().toStdString();
}

TEST(Headless, ASessionFolderThatCannotBeMadeEndsTheRun) {
    Home home;
    ASSERT_TRUE(home.isValid());
    // The suffix makes this a neighbour of the data directory, not an entry in it, so the
    // program's own folder can still be created.
    QFile inTheWay(home.dataDirectory() + QStringLiteral("-file"));
    // A new home has no data folders yet, and opening a file does not create its parents.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(inTheWay).path()));
    ASSERT_TRUE(inTheWay.open(QIODevice::WriteOnly));
    inTheWay.close();
    // The folder asked for would lie beneath a regular file. Creating it fails whatever the
    // permissions, so the test holds even when run as root.
    Program program(home.environment(), {kSimulate, QStringLiteral("--session-dir"),
                                         inTheWay.fileName() + QStringLiteral("/sessions")});
    ASSERT_TRUE(program.waitForEnd()) << program.err().toStdString();
    EXPECT_TRUE(program.endedWith(8)) << program.exitCode() << program.err().toStdString();
    EXPECT_TRUE(program.err().contains(QStringLiteral("cannot be made or written to")))
        << program.err().toStdString();
}
} // namespace
