// Reading session logs back: both layouts the writer makes, their '#' header, and every kind of
// bad file named by its first bad line, the good rows loaded where that makes sense.
#include "console_capture.h"
#include "energy_meter.h"
#include "manual_clock.h"
#include "reading_maker.h"
#include "session_log.h"
#include "session_log_reader.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {
// The expected problem lines in the tables below count these four lines. Adding or removing one
// here shifts all those numbers.
const QByteArray kComments = "# KORVA Laser Power Meter session log\n"
                             "# program_version: 1.2.3\n"
                             "# started_utc: 2026-12-15T10:20:30.250Z\n"
                             "# wavelength_nm: 1064\n";
const QByteArray kHeader = "time_utc,elapsed_s,power_mW,range,wavelength_nm\n";
// The two extra columns mark the layout with a correction factor. A row must have as many fields
// as its header row, so a five-field row under this header is refused.
const QByteArray kFactorHeader =
    "time_utc,elapsed_s,power_mW,range,wavelength_nm,power_raw_mW,correction_factor\n";

QByteArray rows(int count, int firstIndex = 0) {
    QByteArray text;
    for (int i = firstIndex; i < firstIndex + count; ++i)
        text += "2026-12-15T10:20:31.000Z," + QByteArray::number(i * 0.1, 'f', 3) + "," +
                QByteArray::number(i + 1) + ".5,3,1064\n";
    return text;
}

class SessionLogReaderTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    // Writes the bytes as they are, so a test controls line ends and cut-off tails. The file is
    // closed when the function returns, before the caller reads it. A second call with the same
    // name replaces the content.
    QString write(const QByteArray& content, const QString& name = QStringLiteral("run.csv")) {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
        return path;
    }

    // Collects what the reader says on the console, so that tests can check a problem is reported
    // there as well as in the result.
    ConsoleCapture console;
    QTemporaryDir dir;
};

// Writes a run with SessionLog, reads the file back and compares. The first pass, with factor 1.0,
// gives the five-column layout, and the second, with 1.25, the seven-column one.
TEST_F(SessionLogReaderTest, ReadsWhatTheWriterWroteInBothLayouts) {
    ManualClock clock;
    SessionLog log(clock, QStringLiteral("9.8.7"), dir.filePath(QStringLiteral("sessions")));
    // The wall clock follows the manual clock, so UTC stamps and elapsed times move together and
    // the expected start times can be worked out exactly.
    log.setWallClock([&clock] { return 1797330030250 + clock.now(); });
    // The file closes with the run's energy, a '#' line after the rows.
    EnergyMeter energy;
    log.setEnergy(&energy);
    const MeterIdentity identity{QStringLiteral("RZA-20H"), QStringLiteral("SN42"),
                                 QStringLiteral("H1"), QStringLiteral("F2")};
    for (const double factor : {1.0, 1.25}) {
        SCOPED_TRACE(factor);
        log.startRun(identity, 1064);
        energy.onRunStarted(1, identity, 1064);
        // The manual clock is not set back between the two runs, so elapsed time is taken from
        // this run's own start.
        const qint64 start = clock.now();
        // Hands the same reading to the log and to the energy meter; the closing energy line can
        // then be checked against the rows in the file.
        const auto add = [&](const char* payload, const char* range, int wavelength) {
            const Reading reading = makeTestReading(
                QString::fromLatin1(payload), QString::fromLatin1(range), wavelength, factor,
                1797330030250 + clock.now(), clock.now() - start);
            log.addReading(reading);
            energy.onReading(reading);
        };
        // The steps of 250, 100 and 100 ms put the three rows at 0.25, 0.35 and 0.45 s.
        clock.advance(250);
        // An empty range reads back as -1, which keeps it apart from range 0.
        add("12.50", "", 1064);
        clock.advance(100);
        add("187.3", "2", 532);
        // A hardware version changed in mid-run goes into the file as a further comment line. The
        // identity read back must still be the one the run started with.
        log.setIdentity({identity.model, identity.serialNumber, QStringLiteral("H9"), {}});
        clock.advance(100);
        add("0.75", "2", 532);
        const QString path = log.filePath();
        log.endRun();

        const LoadedSession loaded = readSessionLog(path);
        ASSERT_TRUE(loaded.usable);
        // The reason streamed here is evaluated only if the expectation fails, which is when a
        // problem exists. The optional is therefore not dereferenced while empty.
        EXPECT_FALSE(loaded.firstProblem.has_value()) << loaded.firstProblem->reason.toStdString();
        EXPECT_EQ(loaded.header.programVersion, QStringLiteral("9.8.7"));
        // The second run starts 450 ms after the first, the sum of the first pass's three clock
        // steps.
        EXPECT_EQ(loaded.header.startedUtcMs, 1797330030250 + (factor == 1.0 ? 0 : 450));
        EXPECT_EQ(loaded.header.identity, identity); // as first said
        EXPECT_TRUE(
            loaded.header.comments.contains(QStringLiteral("hardware_version: H9"),
                                            Qt::CaseSensitive) ||
            loaded.header.comments.filter(QStringLiteral("hardware_version: H9 (at")).size() == 1);
        // The header keeps the wavelength given to startRun, although the later rows were measured
        // at 532 nm.
        EXPECT_EQ(loaded.header.wavelengthNm, 1064);
        EXPECT_EQ(loaded.header.withFactor, factor != 1.0);
        EXPECT_EQ(loaded.header.correctionFactor, factor);
        const PowerSeries& series = loaded.series;
        ASSERT_EQ(series.size(), 3);
        EXPECT_EQ(series.elapsedAt(0), 0.25);
        EXPECT_EQ(series.elapsedAt(2), 0.45);
        // The series holds the corrected power: with the factor 1.25, the reading of 12.5 mW comes
        // back as 15.625 mW.
        EXPECT_DOUBLE_EQ(series.powerAt(0), 12.5 * factor);
        EXPECT_DOUBLE_EQ(series.powerAt(1), 187.3 * factor);
        EXPECT_EQ(series.rangeAt(0), -1);
        EXPECT_EQ(series.rangeAt(1), 2);
        EXPECT_EQ(series.wavelengthAt(0), 1064);
        EXPECT_EQ(series.wavelengthAt(2), 532);
        // The means are 99.9 and 94.025 mW; over 0.1 s each they give 19.3925 mJ, written as
        // 0.019393 J. With the factor 1.25 it is 24.240625 mJ, written as 0.024241 J. The list
        // must not be empty before its last entry is taken.
        ASSERT_FALSE(loaded.header.comments.isEmpty());
        // (12.5 + 187.3) / 2 mW and (187.3 + 0.75) / 2 mW for 0.1 s each, times the factor.
        EXPECT_TRUE(loaded.header.comments.last().startsWith(
            factor == 1.0 ? QStringLiteral("energy_J: 0.019393 (at ")
                          : QStringLiteral("energy_J: 0.024241 (at ")))
            << loaded.header.comments.last().toStdString();
    }
}

// A bad file, what reading it must give: usable or not, the rows loaded, the first problem's
// line (0: none tied to a line; -1: no problem) and a part of its reason.
struct BadFileCase {
    // Becomes part of the test's name, where GoogleTest takes only letters, digits and
    // underscores, and must be unique within the table.
    const char* name;
    QByteArray content;
    bool usable;
    qsizetype rows;
    qint64 problemLine;
    // Counts refused rows only. A file refused for its header has a problem but 0 here, as no row
    // was judged.
    qint64 badRows;
    const char* reasonPart;
};

// GoogleTest finds this overload by the argument's type and prints the case's name on a failure,
// in place of a dump of the struct's bytes.
void PrintTo(const BadFileCase& c, std::ostream* os) {
    *os << c.name;
}

// Takes write() and the console capture from the base fixture and adds GetParam() through the
// interface class, so plain and table tests share one setup.
class SessionLogReaderBadFiles : public SessionLogReaderTest,
                                 public ::testing::WithParamInterface<BadFileCase> {};

TEST_P(SessionLogReaderBadFiles, NameTheFirstBadLineAndLoadTheGoodRowsWhenTheyMakeSense) {
    const BadFileCase& c = GetParam();
    const LoadedSession loaded = readSessionLog(write(c.content));
    EXPECT_EQ(loaded.usable, c.usable);
    EXPECT_EQ(loaded.series.size(), c.rows);
    EXPECT_EQ(loaded.badRows, c.badRows);
    if (c.problemLine < 0) {
        EXPECT_FALSE(loaded.firstProblem.has_value());
        return;
    }
    ASSERT_TRUE(loaded.firstProblem.has_value());
    EXPECT_EQ(loaded.firstProblem->lineNumber, c.problemLine);
    EXPECT_TRUE(loaded.firstProblem->reason.contains(QLatin1String(c.reasonPart)))
        << loaded.firstProblem->reason.toStdString();
    // Said on the console too.
    EXPECT_TRUE(console.contains(QStringLiteral("korva.recording")));
}

// Lines 1-4 are kComments, line 5 the header row, rows from line 6.
INSTANTIATE_TEST_SUITE_P(
    Table, SessionLogReaderBadFiles,
    ::testing::Values(
        BadFileCase{"good", kComments + kHeader + rows(3), true, 3, -1, 0, ""},
        BadFileCase{"crlf_line_ends",
                    QByteArray(kComments + kHeader + rows(3)).replace("\n", "\r\n"), true, 3, -1, 0,
                    ""},
        BadFileCase{"byte_order_mark", "\xEF\xBB\xBF" + kComments + kHeader + rows(2), true, 2, -1,
                    0, ""},
        BadFileCase{"header_without_line_end", kComments + kHeader.chopped(1), true, 0, -1, 0, ""},
        BadFileCase{"partial_last_line", kComments + kHeader + rows(3) + "2026-12-15T10:2", true, 3,
                    9, 1, "no line end"},
        BadFileCase{"partial_last_row_that_parses",
                    kComments + kHeader + rows(3) + rows(1).left(30), true, 3, 9, 1, "cut off"},
        BadFileCase{"too_few_fields", kComments + kHeader + rows(2) + "x,1.0,2.0,3\n" + rows(2, 5),
                    true, 4, 8, 1, "4 fields where the header row has 5"},
        BadFileCase{"too_many_fields",
                    kComments + kHeader + rows(1) + "x,1,2,3,4,5,6,7,8,9,10,11,12\n", true, 1, 7, 1,
                    "more fields"},
        BadFileCase{"power_not_a_number", kComments + kHeader + rows(1) + "x,0.5,abc,3,1064\n",
                    true, 1, 7, 1, "power_mW is not a number: \"abc\""},
        BadFileCase{"power_not_finite",
                    kComments + kHeader + "x,0.5,nan,3,1064\nx,0.6,inf,3,1064\n" + rows(1, 9), true,
                    1, 6, 2, "power_mW"},
        BadFileCase{"elapsed_empty", kComments + kHeader + "x,,1.5,3,1064\n" + rows(1, 9), true, 1,
                    6, 1, "elapsed_s"},
        BadFileCase{"range_not_a_number", kComments + kHeader + rows(1) + "x,0.5,1.5,auto,1064\n",
                    true, 1, 7, 1, "range"},
        BadFileCase{"several_bad_rows_first_named",
                    kComments + kHeader + rows(1) + "a\n" + rows(1, 1) + "b\nc\n" + rows(1, 2),
                    true, 3, 7, 3, "1 fields"},
        BadFileCase{"short_row_in_factor_layout", kComments + kFactorHeader + rows(1), true, 0, 6,
                    1, "5 fields where the header row has 7"},
        BadFileCase{"too_long_row",
                    kComments + kHeader + rows(1) + QByteArray(5000, '9') + "\n" + rows(1, 3), true,
                    2, 7, 1, "longer than 4096 bytes"},
        BadFileCase{"another_csv_layout", "a,b,c\n1,2,3\n", false, 0, 1, 0, "\"a,b,c\""},
        BadFileCase{"another_layout_after_comments", "# made by hand\n#\nTime,Power\n1,2\n", false,
                    0, 3, 0, "\"Time,Power\""},
        BadFileCase{"rows_without_header_row", kComments + rows(3), false, 0, 5, 0,
                    "the header row should be"},
        BadFileCase{"empty_file", "", false, 0, 0, 0, "empty"},
        BadFileCase{"only_comments", kComments, false, 0, 0, 0, "no header row"},
        BadFileCase{"binary_without_line_ends", QByteArray(10000, '\x01'), false, 0, 1, 0,
                    "longer than 4096 bytes"}),
    [](const auto& info) { return std::string(info.param.name); });

// The rows run on at 0.1 s across the lost link, from 0.200 to 0.300 s. The times show no pause,
// so it is the link_lost line that must start the segment at row 3.
TEST_F(SessionLogReaderTest, ALostLinkStartsASegmentAtTheNextRow) {
    const QByteArray text = kComments + kHeader + rows(3) +
                            "# link_lost: 2026-12-16T08:53:15.316Z\n"
                            "# reconnect_attempt: 1 (at 2026-12-16T08:53:15.317Z)\n"
                            "# link_back: 2026-12-16T08:53:15.317Z\n" +
                            rows(2, 3); // the run's time goes on across the lost link
    const LoadedSession loaded = readSessionLog(write(text));
    ASSERT_TRUE(loaded.usable);
    EXPECT_EQ(loaded.series.size(), 5);
    EXPECT_EQ(loaded.series.segmentStarts(), std::vector<qsizetype>{3});
}

// One row at each time, 10 mW, range 3, 1064 nm.
QByteArray rowsAt(std::initializer_list<double> times) {
    // Unlike rows(), this takes the times as they come, so they may repeat, go back or jump. Three
    // decimals are written, so a time finer than a millisecond has to be spelled out as a literal
    // row.
    QByteArray text;
    for (const double t : times)
        text += "2026-12-15T10:20:31.000Z," + QByteArray::number(t, 'f', 3) + ",10,3,1064\n";
    return text;
}

// The stamps of the two hold lines lie six minutes apart in the short hold as well, where the rows
// go on after 0.3 s. The break comes from the hold itself and not from the length between its
// stamps.
const QByteArray kHoldOn = "# command: hold=on (at 2026-12-15T10:20:32.000Z)\n";
const QByteArray kHoldOff = "# command: hold=off (at 2026-12-15T10:26:32.000Z)\n";

// Where the rows of a file break into segments: a pause in the readings is never drawn as if
// it had been measured.
struct GapCase {
    const char* name;
    QByteArray rows; // after the header row
    // Zero-based indexes of the rows that begin a new segment. The first segment's start at row 0
    // is not listed, so an unbroken file gives an empty list.
    std::vector<qsizetype> segmentStarts;
};

void PrintTo(const GapCase& c, std::ostream* os) {
    *os << c.name;
}

class SessionLogReaderGaps : public SessionLogReaderTest,
                             public ::testing::WithParamInterface<GapCase> {};

// A pause is judged against the file's usual interval. At 0.1 s, going from 0.9 to 1.3 s is four
// intervals and no gap, while 0.9 to 1.5 s is six and starts a segment. A meter reading every 2 s
// breaks only between 20 and 60 s. Rows that come in pairs at equal times must not shrink the
// usual interval to nothing.
TEST_P(SessionLogReaderGaps, StartASegmentAfterAPauseOrAHold) {
    const GapCase& c = GetParam();
    const LoadedSession loaded = readSessionLog(write(kComments + kHeader + c.rows));
    ASSERT_TRUE(loaded.usable);
    // A gap breaks the curve but is no fault of the file, so it must not be reported as a problem.
    EXPECT_FALSE(loaded.firstProblem.has_value());
    EXPECT_EQ(loaded.series.segmentStarts(), c.segmentStarts);
}

// rows(n, i) are 0.1 s apart from i * 0.1 s: the usual interval is 0.1 s.
INSTANTIATE_TEST_SUITE_P(
    Table, SessionLogReaderGaps,
    ::testing::Values(
        GapCase{"steady_rows", rows(40), {}},
        GapCase{"six_minute_hold", rows(10) + kHoldOn + kHoldOff + rows(10, 3610), {10}},
        GapCase{"short_hold", rows(10) + kHoldOn + kHoldOff + rows(10, 12), {10}},
        GapCase{"six_minute_pause_without_a_word", rows(10) + rows(10, 3610), {10}},
        GapCase{"pause_of_four_intervals_is_no_gap", rows(10) + rows(10, 13), {}},
        GapCase{"pause_of_six_intervals", rows(10) + rows(10, 15), {10}},
        GapCase{"two_pauses", rows(10) + rows(10, 100) + rows(10, 3000), {10, 20}},
        GapCase{"slow_meter_with_a_pause",
                rowsAt({0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 60, 62, 64}),
                {11}},
        GapCase{"readings_arriving_in_pairs",
                rowsAt({0, 0, 0.2, 0.2, 0.4, 0.4, 0.6, 0.6, 0.8, 0.8, 1.0, 1.0, 1.2, 1.2}),
                {}},
        GapCase{"jitter_is_no_gap",
                rowsAt({0, 0.1, 0.25, 0.3, 0.4, 0.55, 0.6, 0.7, 0.95, 1.0, 1.1, 1.2}),
                {}},
        GapCase{"pause_and_lost_link_start_one_segment",
                rows(10) + "# link_lost: 2026-12-16T08:53:15.316Z\n" + rows(10, 3610),
                {10}}),
    [](const auto& info) { return std::string(info.param.name); });

// Whole numbers written with a decimal point (as pandas writes a column that had an empty
// field) are read as the whole number; a fraction is no range or wavelength.
struct WholeNumberCase {
    const char* range;
    const char* wavelength;
    // The mark for a refused row is -2 because -1 is already a real result, the one for an empty
    // range field.
    int rangeRead; // -2: the row is refused
    // Not compared when the row is refused; the zeros in those cases are fillers.
    int wavelengthRead;
};

// This table has no name function, so GoogleTest numbers its cases. The two fields printed here
// tell which one failed.
void PrintTo(const WholeNumberCase& c, std::ostream* os) {
    *os << c.range << "," << c.wavelength;
}

class SessionLogReaderWholeNumbers : public SessionLogReaderTest,
                                     public ::testing::WithParamInterface<WholeNumberCase> {};

// Puts the two fields into an otherwise sound row, so a refusal can come from nothing but the
// range or the wavelength.
TEST_P(SessionLogReaderWholeNumbers, AcceptAPointFollowedByZerosOnly) {
    const WholeNumberCase& c = GetParam();
    const QByteArray row =
        QByteArray("2026-12-15T10:20:31.000Z,0.5,1.5,") + c.range + "," + c.wavelength + "\n";
    const LoadedSession loaded = readSessionLog(write(kComments + kHeader + row));
    ASSERT_TRUE(loaded.usable);
    // A refused row still leaves the file usable: no rows, one bad row, and a reason that asks for
    // a whole number.
    if (c.rangeRead == -2) {
        EXPECT_EQ(loaded.series.size(), 0);
        EXPECT_EQ(loaded.badRows, 1);
        ASSERT_TRUE(loaded.firstProblem.has_value());
        EXPECT_TRUE(loaded.firstProblem->reason.contains(QLatin1String("whole number")))
            << loaded.firstProblem->reason.toStdString();
        return;
    }
    EXPECT_FALSE(loaded.firstProblem.has_value()) << loaded.firstProblem->reason.toStdString();
    ASSERT_EQ(loaded.series.size(), 1);
    EXPECT_EQ(loaded.series.rangeAt(0), c.rangeRead);
    EXPECT_EQ(loaded.series.wavelengthAt(0), c.wavelengthRead);
}

// The edges are "3.", refused because no zero follows the point, and "3.01", refused because its
// zero is followed by another digit. An empty range is allowed and reads as -1.
INSTANTIATE_TEST_SUITE_P(Table, SessionLogReaderWholeNumbers,
                         ::testing::Values(WholeNumberCase{"3", "1064", 3, 1064},
                                           WholeNumberCase{"3.0", "1064.0", 3, 1064},
                                           WholeNumberCase{"3.00", "1064", 3, 1064},
                                           WholeNumberCase{"0.0", "532.000", 0, 532},
                                           WholeNumberCase{"", "1064.0", -1, 1064},
                                           WholeNumberCase{"3.5", "1064", -2, 0},
                                           WholeNumberCase{"3.01", "1064", -2, 0},
                                           WholeNumberCase{"3.", "1064", -2, 0},
                                           WholeNumberCase{"3", "1064.5", -2, 0}));

// The first skipped row's line and a part of its reason; a line of 0: nothing was skipped.
void expectFirstProblem(const LoadedSession& loaded, qint64 firstLine, const char* reasonPart) {
    if (firstLine == 0) {
        EXPECT_FALSE(loaded.firstProblem.has_value()) << loaded.firstProblem->reason.toStdString();
        return;
    }
    // A failed ASSERT leaves this helper but not the test that called it. It guards the
    // dereferences below; both callers make this their last step, so nothing after it relies on
    // the outcome.
    ASSERT_TRUE(loaded.firstProblem.has_value());
    EXPECT_EQ(loaded.firstProblem->lineNumber, firstLine);
    EXPECT_TRUE(loaded.firstProblem->reason.contains(QLatin1String(reasonPart)))
        << loaded.firstProblem->reason.toStdString();
}

// Rows no meter gives are skipped and counted by kind, while the sound rows around them load.
struct SkipCase {
    const char* name;
    QByteArray rows; // after the header row (line 6 on)
    qsizetype loadedRows;
    // The order of the counts is the reader's order of kinds. Lists of four numbers leave the
    // remaining place, rows ahead, at zero.
    std::array<qint64, kSkipKindCount> skipped; // unreadable, power, time, backwards, ahead
    // Looked at only when the counts above are not all zero.
    qint64 firstLine;
    const char* reasonPart;
};

void PrintTo(const SkipCase& c, std::ostream* os) {
    *os << c.name;
}

class SessionLogReaderSkips : public SessionLogReaderTest,
                              public ::testing::WithParamInterface<SkipCase> {};

TEST_P(SessionLogReaderSkips, LoadTheSoundRowsAndCountTheRestByKind) {
    const SkipCase& c = GetParam();
    const LoadedSession loaded = readSessionLog(write(kComments + kHeader + c.rows));
    ASSERT_TRUE(loaded.usable);
    EXPECT_EQ(loaded.series.size(), c.loadedRows);
    EXPECT_EQ(loaded.skipped, c.skipped);
    qint64 total = 0;
    for (const qint64 count : c.skipped)
        total += count;
    // Each skipped row belongs to exactly one kind, so the kinds must add up to the total.
    EXPECT_EQ(loaded.badRows, total);
    for (qsizetype row = 0; row < loaded.series.size(); ++row) {
        // The bound itself is allowed, in both directions: 1000000 and -1e6 mW load, 2e6 mW does
        // not.
        EXPECT_LE(std::abs(loaded.series.powerAt(row)), kMaxPowerMw);
        EXPECT_GE(loaded.series.elapsedAt(row), 0.0);
        if (row > 0) {
            // Times in the series must not fall, even where the file's do slightly. A row at
            // 0.1995 s after one at 0.2 s is within a millisecond and loads, yet this check must
            // still hold for it.
            EXPECT_GE(loaded.series.elapsedAt(row), loaded.series.elapsedAt(row - 1));
        }
    }
    expectFirstProblem(loaded, total == 0 ? 0 : c.firstLine, c.reasonPart);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SessionLogReaderSkips,
    ::testing::Values(SkipCase{"sound_rows", rows(5), 5, {0, 0, 0, 0}, 0, ""},
                      SkipCase{"power_at_the_bound",
                               rows(1) + "x,0.5,1000000,3,1064\nx,0.6,-1e6,3,1064\n",
                               3,
                               {0, 0, 0, 0},
                               0,
                               ""},
                      SkipCase{"power_beyond_any_meter",
                               rows(1) + "x,0.5,-1e308,3,1064\nx,0.6,2e6,3,1064\n" + rows(1, 7),
                               2,
                               {0, 2, 0, 0},
                               7,
                               "power_mW"},
                      SkipCase{"power_not_finite",
                               "x,0.5,nan,3,1064\nx,0.6,inf,3,1064\nx,0.7,-inf,3,1064\n" +
                                   rows(1, 9),
                               1,
                               {0, 3, 0, 0},
                               6,
                               "power_mW"},
                      SkipCase{"power_beyond_double",
                               rows(1) + "x,0.5,1e400,3,1064\n",
                               1,
                               {0, 1, 0, 0},
                               7,
                               "power_mW"},
                      SkipCase{"time_negative_or_not_finite",
                               "x,-1,1.5,3,1064\nx,nan,1.5,3,1064\nx,inf,1.5,3,1064\n" + rows(2),
                               2,
                               {0, 0, 3, 0},
                               6,
                               "elapsed_s"},
                      SkipCase{"time_beyond_any_run",
                               rows(2) + "x,1e300,1.5,3,1064\n" + rows(2, 2),
                               4,
                               {0, 0, 1, 0},
                               8,
                               "elapsed_s"},
                      SkipCase{"time_going_backwards",
                               rows(5) + rowsAt({0.1, 0.2}) + rows(3, 5),
                               8,
                               {0, 0, 0, 2},
                               11,
                               "backwards"},
                      SkipCase{"time_back_within_a_millisecond",
                               rows(3) + rowsAt({0.2}) + "x,0.1995,10,3,1064\n" + rows(2, 3),
                               7,
                               {0, 0, 0, 0},
                               0,
                               ""},
                      SkipCase{"every_kind",
                               rows(3) + "x,0.3,-1e308,3,1064\nbroken\n" + rowsAt({0.05}) +
                                   "x,-5,1,3,1064\nx,0.4,1e7,3,1064\n" + rows(2, 5),
                               5,
                               {1, 2, 1, 1},
                               9,
                               "power_mW"}),
    [](const auto& info) { return std::string(info.param.name); });

// A time far ahead of its neighbours is one corrupted row when the rows after it go on from the
// row before it: that row is left out and the rest loads. Rows earlier than every row before
// them are a clock set back or a file written twice and stay skipped; a pause that the rows
// after it go on from is kept, as a break in the curve.
struct JumpCase {
    const char* name;
    QByteArray rows; // after the header row (line 6 on)
    // A row far ahead counts as loaded when no later row shows it to be wrong, as when it is the
    // last in the file.
    qsizetype loadedRows;
    std::array<qint64, kSkipKindCount> skipped; // unreadable, power, time, backwards, ahead
    qint64 firstLine;                           // 0: no problem
    const char* reasonPart;
    // A lone row that was left out must leave no break behind, so its list is empty. A pause that
    // was kept has its break at row 10.
    std::vector<qsizetype> segmentStarts;
    // Shows which side of a jump was believed. After a lone row at 1e8 s the 3000 rows from index
    // 10 end at 300.9 s; had the jump been kept, they would all be earlier than it.
    double lastS; // the time of the last row loaded
};

void PrintTo(const JumpCase& c, std::ostream* os) {
    *os << c.name;
}

class SessionLogReaderJumps : public SessionLogReaderTest,
                              public ::testing::WithParamInterface<JumpCase> {};

// The rows after a jump decide. If they go on from the time before it, as 1.0 s does after 0.9 s,
// the jump was one corrupted row. If they start again at 0.0 s, as in
// clock_set_back_after_a_pause, the row at 360.0 s stays and the five rows after it are skipped as
// going backwards.
TEST_P(SessionLogReaderJumps, LeaveOutALoneRowFarAheadAndKeepRealPauses) {
    const JumpCase& c = GetParam();
    const LoadedSession loaded = readSessionLog(write(kComments + kHeader + c.rows));
    ASSERT_TRUE(loaded.usable);
    EXPECT_EQ(loaded.series.size(), c.loadedRows);
    EXPECT_EQ(loaded.skipped, c.skipped);
    EXPECT_EQ(loaded.series.segmentStarts(), c.segmentStarts);
    // Must stop the test on an empty series, because the next line takes the index size() - 1.
    ASSERT_FALSE(loaded.series.isEmpty());
    EXPECT_DOUBLE_EQ(loaded.series.elapsedAt(loaded.series.size() - 1), c.lastS);
    expectFirstProblem(loaded, c.firstLine, c.reasonPart);
}

// rows(n, i) are 0.1 s apart from i * 0.1 s.
INSTANTIATE_TEST_SUITE_P(
    Table, SessionLogReaderJumps,
    ::testing::Values(
        JumpCase{"lone_row_far_ahead",
                 rows(10) + rowsAt({1e8}) + rows(3000, 10),
                 3010,
                 {0, 0, 0, 0, 1},
                 16,
                 "elapsed_s jumps ahead: \"100000000.000\" after 0.900",
                 {},
                 300.9},
        JumpCase{"lone_row_far_ahead_after_three_rows",
                 rowsAt({1.0, 1.1, 1.2, 1e8, 1.3, 1.4, 1.5}),
                 6,
                 {0, 0, 0, 0, 1},
                 9,
                 "jumps ahead",
                 {},
                 1.5},
        JumpCase{"lone_row_far_ahead_after_the_first_row",
                 rowsAt({1.0, 1e8, 1.1, 1.2}),
                 3,
                 {0, 0, 0, 0, 1},
                 7,
                 "jumps ahead",
                 {},
                 1.2},
        JumpCase{"two_lone_rows_far_ahead",
                 rows(10) + rowsAt({1e8}) + rows(10, 10) + rowsAt({5e7}) + rows(10, 20),
                 30,
                 {0, 0, 0, 0, 2},
                 16,
                 "jumps ahead",
                 {},
                 2.9},
        JumpCase{"row_far_ahead_named_before_a_later_bad_row",
                 rows(10) + rowsAt({1e8}) + "broken\n" + rows(5, 10),
                 15,
                 {1, 0, 0, 0, 1},
                 16,
                 "jumps ahead",
                 {},
                 1.4},
        JumpCase{
            "row_far_ahead_as_the_last_row", rows(10) + rowsAt({1e8}), 11, {}, 0, "", {10}, 1e8},
        JumpCase{"long_real_pause", rows(10) + rows(10, 3610), 20, {}, 0, "", {10}, 361.9},
        JumpCase{"clock_set_back",
                 rows(20) + rows(10, 5),
                 20,
                 {0, 0, 0, 10, 0},
                 26,
                 "goes backwards",
                 {},
                 1.9},
        JumpCase{"file_written_twice", // its last row is at the same time as the first copy's
                 rows(10) + rows(10),
                 11,
                 {0, 0, 0, 9, 0},
                 16,
                 "goes backwards",
                 {},
                 0.9},
        JumpCase{"clock_set_back_after_a_pause",
                 rows(10) + rows(1, 3600) + rows(5),
                 11,
                 {0, 0, 0, 5, 0},
                 17,
                 "goes backwards",
                 {10},
                 360.0}),
    [](const auto& info) { return std::string(info.param.name); });

// Files of many blocks: every row arrives, a bad row far in is named by its true line number
// and a too-long line across a block's end is skipped as one line.
TEST_F(SessionLogReaderTest, LineNumbersAndRowsSurviveBlockEnds) {
    const int count = 60000; // about 3 MB: several blocks
    QByteArray text = kComments + kHeader + rows(count);
    // The search starts 1 MiB into the text, and the step past the line end found there gives the
    // start of a row, so the insertion does not split one.
    const qsizetype middle = text.indexOf('\n', 1 << 20) + 1; // a line starting after 1 MiB
    // One line of 1.5 MiB, far over the limit of 4096 bytes. It must count as a single bad row and
    // a single line, however many pieces it is read in.
    text.insert(middle, QByteArray(3 * 1024 * 1024 / 2, 'x') + "\n");
    // The line ends before the insertion, plus one, give the long line's own number, independent
    // of how the reader counts.
    const qint64 badLine = text.left(middle).count('\n') + 1;
    // Has four fields where five are due. It makes the second bad row, while the long line further
    // up stays the first problem.
    text += "x,1e9,2.0,3\n"; // a short row near the end
    const LoadedSession loaded = readSessionLog(write(text));
    ASSERT_TRUE(loaded.usable);
    EXPECT_EQ(loaded.series.size(), count);
    EXPECT_EQ(loaded.badRows, 2);
    ASSERT_TRUE(loaded.firstProblem.has_value());
    EXPECT_EQ(loaded.firstProblem->lineNumber, badLine);
    // The last row has the index 59999 and so the power 60000.5 mW; a row lost or doubled at a
    // block's end would show here.
    EXPECT_EQ(loaded.series.powerAt(count - 1), count + 0.5);
    // Bounds the memory per row at 24 bytes, so that long logs stay affordable to load.
    EXPECT_LE(double(loaded.series.memoryBytes()) / double(count), 24.0);
}

// Opening a FIFO for reading normally waits until something opens it for writing. Nothing does
// here, so a reader that opened it that way would hang the test instead of failing it.
TEST_F(SessionLogReaderTest, MissingFoldersFifosAndLinksToThemAreNotReadAndNeverBlock) {
    const QString fifo = dir.filePath(QStringLiteral("fifo.csv"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString link = dir.filePath(QStringLiteral("link.csv"));
    // The link itself looks harmless; what counts is the kind of file it leads to.
    ASSERT_TRUE(QFile::link(fifo, link));
    const QString goodLink = dir.filePath(QStringLiteral("good-link.csv"));
    ASSERT_TRUE(QFile::link(write(kComments + kHeader + rows(2)), goodLink));
    for (const QString& path :
         {dir.filePath(QStringLiteral("missing.csv")), dir.path(), fifo, link}) {
        SCOPED_TRACE(path.toStdString());
        const LoadedSession loaded = readSessionLog(path);
        EXPECT_FALSE(loaded.usable);
        ASSERT_TRUE(loaded.firstProblem.has_value());
        // The problem concerns the file as a whole, so it is tied to no line.
        EXPECT_EQ(loaded.firstProblem->lineNumber, 0);
        EXPECT_FALSE(loaded.firstProblem->reason.isEmpty());
        EXPECT_TRUE(console.contains(path));
    }
    // A link the user picked to a regular file is followed.
    EXPECT_EQ(readSessionLog(goodLink).series.size(), 2);
}

// Reads the same file twice: first to the end, collecting the progress values, then with a cancel
// flag that is raised from within the progress callback.
TEST_F(SessionLogReaderTest, ProgressRisesToTheEndAndCancelStopsTheRead) {
    const QString path = write(kComments + kHeader + rows(100000)); // several blocks
    std::vector<double> seen;
    const LoadedSession whole =
        readSessionLog(path, nullptr, [&seen](double p) { seen.push_back(p); });
    ASSERT_GE(seen.size(), 3u);
    // Equal neighbours pass; progress may stand still but not fall.
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_EQ(seen.back(), 1.0);
    EXPECT_EQ(whole.series.size(), 100000);

    std::atomic_bool cancel{false};
    int calls = 0;
    const LoadedSession cancelled = readSessionLog(path, &cancel, [&](double) {
        ++calls;
        // Raised during the first report. The read must notice it before reporting again, so the
        // count of calls stays at 1.
        cancel = true;
    });
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(cancelled.usable);
    // Rows read before the cancel are given up, so a caller cannot mistake part of a run for the
    // whole.
    EXPECT_TRUE(cancelled.series.isEmpty());
    ASSERT_TRUE(cancelled.firstProblem.has_value());
    EXPECT_TRUE(cancelled.firstProblem->reason.contains(QLatin1String("cancelled")));
}

// ---- Marks ----------------------------------------------------------------------------------

// Rows 0.1 s apart from `fromS`, each written at its time on a wall clock whose elapsed 0 is
// 10:20:30.250Z, as the writer makes them.
QByteArray timedRows(int count, double fromS) {
    QByteArray text;
    for (int i = 0; i < count; ++i) {
        // For t = 1.0 s, 250 + 1000 ms is 1250 ms, which gives the second 31 and the milliseconds
        // 250: 10:20:31.250Z. Nothing carries into the minutes, so the times must stay below 29.75
        // s.
        const double t = fromS + 0.1 * i;
        // Rounds because sums such as 1.0 + 0.1 * i are not exact in binary; cutting off could
        // lose a millisecond and set the two time columns apart.
        const qint64 ms = std::llround(t * 1000);
        text += "2026-12-15T10:20:" + QByteArray::number(30 + (250 + ms) / 1000) + "." +
                QByteArray::number((250 + ms) % 1000).rightJustified(3, '0') + "Z," +
                QByteArray::number(t, 'f', 3) + ",10,3,1064\n";
    }
    return text;
}

// A file whose rows run from 1.0 s to 1.9 s with `line` between the rows of 1.4 s and 1.5 s.
QByteArray betweenRows(const QByteArray& line) {
    return kComments + kHeader + timedRows(5, 1.0) + line + timedRows(5, 1.5);
}

struct MarkCase {
    const char* name;
    QByteArray text; // the whole file
    // The mark's own stamp counted from the wall clock's elapsed 0: 10:20:31.685Z less
    // 10:20:30.250Z is 1.435 s.
    double elapsedS; // where its one mark is
    // An untitled mark brings its number from the text, so "Mark 3" is 3 though it is the file's
    // only one. A mark with a text is numbered by its place, here 1.
    int number;
    QString label;
    friend void PrintTo(const MarkCase& c, std::ostream* out) { *out << c.name; }
};

class SessionLogReaderMarks : public SessionLogReaderTest,
                              public ::testing::WithParamInterface<MarkCase> {};

// The stamp gives the time, and the neighbouring rows limit it. Between rows at 1.4 and 1.5 s, a
// stamp of 11:00 ends at 1.5 s and one of 09:00 at 1.4 s. A mark without a stamp takes the time of
// the row before it.
TEST_P(SessionLogReaderMarks, AreReadAtTheirPlaceAmongTheRows) {
    const MarkCase& c = GetParam();
    const LoadedSession loaded = readSessionLog(write(c.text));
    ASSERT_TRUE(loaded.usable);
    EXPECT_FALSE(loaded.firstProblem.has_value());
    // The marks are checked before the first is taken, and a note line counts as a mark as well.
    ASSERT_EQ(loaded.marks.all().size(), 1);
    const RunMark& mark = loaded.marks.all().first();
    EXPECT_NEAR(mark.elapsedS, c.elapsedS, 1e-9);
    EXPECT_EQ(mark.number, c.number);
    EXPECT_EQ(mark.label(), c.label);
    // The marks are comment lines like any other.
    EXPECT_EQ(loaded.series.size(), 10);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SessionLogReaderMarks,
    ::testing::Values(
        MarkCase{"BetweenTwoRows", betweenRows("# mark: beam A (at 2026-12-15T10:20:31.685Z)\n"),
                 1.435, 1, QStringLiteral("beam A")},
        MarkCase{"UntitledKeepsItsNumber",
                 betweenRows("# mark: Mark 3 (at 2026-12-15T10:20:31.685Z)\n"), 1.435, 3,
                 QStringLiteral("Mark 3")},
        MarkCase{"ANoteOfAnOlderFile",
                 betweenRows("# note: beam A (at 2026-12-15T10:20:31.685Z)\n"), 1.435, 1,
                 QStringLiteral("beam A")},
        MarkCase{"InTheHeader",
                 kComments + "# mark: Mark 1 (at 2026-12-15T10:20:30.950Z)\n" + kHeader +
                     timedRows(10, 1.0),
                 0.7, 1, QStringLiteral("Mark 1")},
        MarkCase{"AfterTheLastRow",
                 kComments + kHeader + timedRows(10, 1.0) +
                     "# mark: end (at 2026-12-15T10:20:34.250Z)\n",
                 4.0, 1, QStringLiteral("end")},
        // A clock set while measuring cannot move a mark off the rows it was written between.
        MarkCase{"WallClockAheadStaysBeforeTheNextRow",
                 betweenRows("# mark: late (at 2026-12-15T11:00:00.000Z)\n"), 1.5, 1,
                 QStringLiteral("late")},
        MarkCase{"WallClockBackStaysAfterTheRowBefore",
                 betweenRows("# mark: early (at 2026-12-15T09:00:00.000Z)\n"), 1.4, 1,
                 QStringLiteral("early")},
        MarkCase{"WithoutATimeAtTheRowBefore", betweenRows("# mark: edited by hand\n"), 1.4, 1,
                 QStringLiteral("edited by hand")},
        // A file started anew for a correction factor keeps the run's elapsed time, not its
        // started_utc: the rows' own clocks place the mark.
        MarkCase{"StartedUtcOfAnotherClock",
                 "# started_utc: 2026-12-15T10:25:00.000Z\n" + kHeader + timedRows(10, 1.0) +
                     "# mark: end (at 2026-12-15T10:20:34.250Z)\n",
                 4.0, 1, QStringLiteral("end")}),
    [](const auto& info) { return std::string(info.param.name); });
} // namespace
