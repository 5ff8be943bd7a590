// A logging interval's rows: one per interval of the run's elapsed time, with the mean, extremes,
// sample deviation and count of its readings, closed early at a command, a lost link and the end.
#include "controls.h"
#include "data_fixture.h"
#include "interval_rows.h"
#include "reading_schema.h"
#include "run_steps.h"
#include "session_log_reader.h"
#include "settings.h"

#include <QJsonObject>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

// Doubles as the expected deviation of a row with a single reading and as an unusable interval
// value further down. NaN equals nothing, itself included, so checks against it go through
// std::isnan.
constexpr double kNone = std::numeric_limits<double>::quiet_NaN();

// The readings of the table are made with raw = corrected / 2, a factor of 2.
using namespace run_steps;

// Filled by position in the table below, so the order of the fields matters. At an interval of 0
// only lastMs and mean are compared; the other figures there are filler.
struct Row {
    qint64 lastMs; // the time of the row: its last reading's
    qint64 count;
    double mean, min, max, sd;
};

// The steps are played in order within one run, and rows lists everything the subscriber must have
// heard by the last step.
struct IntervalCase {
    const char* name;
    qint64 intervalMs;
    std::vector<Step> steps;
    std::vector<Row> rows;
};
// GoogleTest finds this by argument-dependent lookup and prints the case's name when a case fails,
// instead of the struct's raw bytes.
void PrintTo(const IntervalCase& c, std::ostream* os) {
    *os << c.name;
}

class IntervalRowsTable : public ::testing::TestWithParam<IntervalCase> {};

// Plays a case's steps into IntervalRows and compares what its feed gives out. Intervals are
// counted from elapsed time 0 and a reading on a boundary opens the next one: with 1000 ms,
// readings at 100, 500 and 900 form one row, while 1000 and 1999 form the second.
TEST_P(IntervalRowsTable, GiveOneRowPerIntervalWithItsFigures) {
    const IntervalCase& c = GetParam();
    IntervalRows intervals([&] { return c.intervalMs; });
    std::vector<Reading> heard;
    // The handler writes into heard by reference, so heard is declared first and outlives the
    // subscription.
    ReadingFeed::Subscription subscription =
        intervals.rows().subscribe([&](const Reading& r) { heard.push_back(r); });
    intervals.onRunStarted(1, MeterIdentity{}, 532);
    quint64 sequence = 0;
    for (const Step& step : c.steps) {
        switch (step.kind) {
        case Step::Read: {
            Reading r;
            r.run = 1;
            r.sequence = ++sequence;
            // A fixed offset ties the two clocks together, so the row's UTC time can be checked
            // from lastMs alone: a last reading at 900 ms gives 1'000'900.
            r.utcMs = 1'000'000 + step.ms;
            r.elapsedMs = step.ms;
            r.powerMw = step.mw;
            r.rawMw = step.mw / 2.0;
            r.payload = QString::number(r.rawMw);
            r.correctionFactor = 2.0;
            r.rangeCode = QStringLiteral("3");
            r.wavelengthNm = 532;
            intervals.onReading(r);
            break;
        }
        // A note closes the open row without moving the interval grid. In the command case 100 and
        // 200 close at the note, 300 opens a row of its own, and 1100 starts another because it
        // lies past the 1000 ms boundary.
        case Step::Note:
            intervals.onRunNote(RunNote{"command", QStringLiteral("zero"), 0});
            break;
        // With a 10000 ms interval, 2000 and 8000 would share a row; the loss between them must
        // split it.
        case Step::Lost:
            intervals.onLinkNews(LinkNews{LinkNews::Kind::Lost, 0, 0});
            break;
        // The last row has no later reading to close it, so it comes out only here.
        case Step::End:
            intervals.onRunEnded();
            break;
        }
    }
    // Has to stop the test on a mismatch, as the loop indexes heard by the expected rows.
    ASSERT_EQ(heard.size(), c.rows.size());
    for (std::size_t i = 0; i < c.rows.size(); ++i) {
        SCOPED_TRACE("row " + std::to_string(i));
        const Row& want = c.rows[i];
        const Reading& got = heard[i];
        EXPECT_EQ(got.elapsedMs, want.lastMs);
        EXPECT_EQ(got.utcMs, 1'000'000 + want.lastMs);
        EXPECT_DOUBLE_EQ(got.powerMw, want.mean);
        if (c.intervalMs == 0) {
            EXPECT_FALSE(got.interval.has_value()) << "every reading is passed on as it is";
            continue;
        }
        ASSERT_TRUE(got.interval.has_value());
        EXPECT_EQ(got.interval->count, want.count);
        EXPECT_DOUBLE_EQ(got.interval->minMw, want.min);
        EXPECT_DOUBLE_EQ(got.interval->maxMw, want.max);
        // EXPECT_NEAR fails on NaN, so a missing deviation needs its own check.
        if (std::isnan(want.sd)) {
            EXPECT_TRUE(std::isnan(got.interval->sdMw)) << got.interval->sdMw;
        } else {
            // The tolerance scales with the mean: for a mean of 15 it is 1.5e-11. This relies on
            // the table's means being positive.
            EXPECT_NEAR(got.interval->sdMw, want.sd, 1e-12 * want.mean);
        }
        // The raw mean goes with the corrected one: the factor is 2 throughout.
        EXPECT_DOUBLE_EQ(got.rawMw, want.mean / 2.0);
        EXPECT_EQ(got.interval->intervalMs, c.intervalMs);
    }
}

// Sample deviations by hand: {1, 2, 3} → 1; {10, 20} → sqrt(50); {4, 4, 4, 8} → 2.
INSTANTIATE_TEST_SUITE_P(
    Cases, IntervalRowsTable,
    ::testing::Values(
        IntervalCase{"every_reading",
                     0,
                     {at(0, 1), at(100, 2), kEnd},
                     {{0, 1, 1, 1, 1, kNone}, {100, 1, 2, 2, 2, kNone}}},
        IntervalCase{"two_intervals_and_the_end",
                     1000,
                     {at(100, 1), at(500, 2), at(900, 3), at(1000, 10), at(1999, 20), kEnd},
                     {{900, 3, 2, 1, 3, 1.0}, {1999, 2, 15, 10, 20, std::sqrt(50.0)}}},
        IntervalCase{"a_single_reading_has_no_deviation",
                     1000,
                     {at(300, 7), kEnd},
                     {{300, 1, 7, 7, 7, kNone}}},
        IntervalCase{"empty_intervals_give_no_row",
                     1000,
                     {at(100, 4), at(200, 4), at(300, 4), at(400, 8), at(5200, 1), kEnd},
                     {{400, 4, 5, 4, 8, 2.0}, {5200, 1, 1, 1, 1, kNone}}},
        IntervalCase{"a_command_closes_the_row",
                     1000,
                     {at(100, 1), at(200, 3), kNote, at(300, 10), at(1100, 1), kEnd},
                     {{200, 2, 2, 1, 3, std::sqrt(2.0)},
                      {300, 1, 10, 10, 10, kNone},
                      {1100, 1, 1, 1, 1, kNone}}},
        IntervalCase{"a_lost_link_is_not_bridged",
                     10000,
                     {at(1000, 2), at(2000, 4), kLost, at(8000, 6), kEnd},
                     {{2000, 2, 3, 2, 4, std::sqrt(2.0)}, {8000, 1, 6, 6, 6, kNone}}},
        IntervalCase{"nothing_at_all", 1000, {kEnd}, {}},
        IntervalCase{"the_run_end_closes_the_open_row",
                     3600000,
                     {at(10, 5), at(20, 7), kEnd},
                     {{20, 2, 6, 5, 7, std::sqrt(2.0)}}}),
    [](const auto& info) { return std::string(info.param.name); });

// The source is asked at a run's start, not at each reading: changing it to 1000 in run 1 has no
// effect until run 2 begins.
TEST(IntervalRows, TheIntervalIsTakenWhenARunStarts) {
    qint64 interval = 0;
    IntervalRows intervals([&] { return interval; });
    int rows = 0;
    ReadingFeed::Subscription subscription =
        intervals.rows().subscribe([&](const Reading&) { ++rows; });
    intervals.onRunStarted(1, MeterIdentity{}, 532);
    interval = 1000; // chosen while the run goes on
    Reading r;
    r.run = 1;
    intervals.onReading(r);
    intervals.onReading(r);
    EXPECT_EQ(rows, 2) << "the run goes on with every reading";
    intervals.onRunStarted(2, MeterIdentity{}, 532);
    EXPECT_EQ(intervals.runIntervalMs(), 1000);
    r.run = 2;
    // The same reading goes in twice, so both fall in one interval and stay in an open row. Ending
    // the run closes it, which makes 2 + 1 = 3 rows.
    intervals.onReading(r);
    intervals.onReading(r);
    intervals.onRunEnded();
    EXPECT_EQ(rows, 3);
}

struct IntervalValue {
    double seconds;
    bool usable;
};
class LoggingIntervalValues : public ::testing::TestWithParam<IntervalValue> {};
TEST_P(LoggingIntervalValues, AreZeroOrOneSecondToOneHour) {
    EXPECT_EQ(IntervalRows::isInterval(GetParam().seconds), GetParam().usable);
}
// Both ends, 1 and 3600, are included, and 0 stands apart as the choice of every reading. NaN and
// infinity are listed because a careless range comparison could let NaN through.
INSTANTIATE_TEST_SUITE_P(
    Bounds, LoggingIntervalValues,
    ::testing::Values(IntervalValue{0, true}, IntervalValue{1, true}, IntervalValue{3600, true},
                      IntervalValue{0.999, false}, IntervalValue{3600.5, false},
                      IntervalValue{-1, false}, IntervalValue{kNone, false},
                      IntervalValue{std::numeric_limits<double>::infinity(), false}));

// ---- Through the program: the session log of a run with a logging interval -------------------

class LoggedIntervals : public SessionDataFixture {
protected:
    // Bound while the fixture is being constructed, so program.controls must already exist before
    // SetUp runs.
    Controls& controls = *program.controls;
};

TEST_F(LoggedIntervals, TheSessionLogHoldsOneRowPerIntervalThatTheReplayReads) {
    // Comes before the run starts, since a run keeps the interval it started with.
    ASSERT_TRUE(controls.setLoggingInterval(1.0));
    EXPECT_EQ(Settings(store).value(settings::loggingInterval), 1.0);
    storage->createPointDataFile(); // a run starts, as at a connection
    feedLine("RA3");
    for (int i = 0; i < 25; ++i) {
        // The clock moves before each line, so the first reading is at 0.1 s and the 25th at 2.5
        // s.
        clock.advance(100);
        feedLine(i % 2 ? "PO10.00" : "PO20.00");
    }
    // Closes the unfinished third row, 2.0 to 2.5 s, before the log is read.
    data->endMeasurementRun();
    const QList<QByteArray> files = runs();
    ASSERT_FALSE(files.isEmpty());
    const QByteArray& log = files.last();
    EXPECT_TRUE(log.contains("\n# logging_interval_s: 1\n")) << log.constData();
    EXPECT_TRUE(log.contains("time_utc,elapsed_s,power_mW,range,wavelength_nm,power_min_mW,"
                             "power_max_mW,power_sd_mW,count\n"))
        << log.constData();
    // 0.1 .. 0.9 s, 1.0 .. 1.9 s, 2.0 .. 2.5 s: nine, ten and six readings of 20, 10, 20, ...
    QList<QList<QByteArray>> rows;
    for (const QByteArray& line : log.split('\n'))
        if (!line.isEmpty() && !line.startsWith('#') && !line.startsWith("time_utc"))
            rows << line.split(',');
    ASSERT_EQ(rows.size(), 3) << log.constData();
    // Leaves out time_utc, which mid(1) cuts from each row below. The first row has five readings
    // of 20 and four of 10: 140 / 9 = 15.5556, with a sample deviation of sqrt(222.22 / 8) =
    // 5.2705.
    const QList<QByteArray> want[] = {
        {"0.900", "15.55555556", "3", "450", "10", "20", "5.270462767", "9"},
        {"1.900", "15", "3", "450", "10", "20", "5.270462767", "10"},
        {"2.500", "15", "3", "450", "10", "20", "5.477225575", "6"}};
    for (qsizetype i = 0; i < rows.size(); ++i) {
        ASSERT_EQ(rows[i].size(), 9);
        EXPECT_EQ(rows[i].mid(1), want[i]) << log.constData();
    }

    const LoadedSession loaded = readSessionLog(
        QDir(dir.filePath(QStringLiteral("sessions")))
            .filePath(
                QDir(dir.filePath(QStringLiteral("sessions"))).entryList(QDir::Files).last()));
    // The message is evaluated only when the check fails, so firstProblem is not dereferenced for
    // a usable log.
    ASSERT_TRUE(loaded.usable) << loaded.firstProblem->reason.toStdString();
    EXPECT_EQ(loaded.series.size(), 3);
    EXPECT_EQ(loaded.badRows, 0);
}

TEST_F(LoggedIntervals, ANoIntervalValueChangesNothing) {
    ASSERT_TRUE(controls.setLoggingInterval(10.0));
    // A refused value must leave both the running interval and the saved one at 10.
    EXPECT_FALSE(controls.setLoggingInterval(0.5));
    EXPECT_FALSE(controls.setLoggingInterval(kNone));
    EXPECT_EQ(data->loggingInterval(), 10.0);
    EXPECT_EQ(Settings(store).value(settings::loggingInterval), 10.0);
    // For this run only: the saved value stays.
    ASSERT_TRUE(controls.setLoggingInterval(0.0, Controls::Keep::ThisRun));
    EXPECT_EQ(data->loggingInterval(), 0.0);
    EXPECT_EQ(Settings(store).value(settings::loggingInterval), 10.0);
}

TEST(IntervalSchema, AnIntervalRowCarriesItsFiguresAndAReadingDoesNot) {
    Reading reading;
    reading.powerMw = 2.5;
    reading.payload = QStringLiteral("2.5");
    const QJsonObject plain = reading_schema::json(reading);
    EXPECT_FALSE(plain.contains(QStringLiteral("count")));
    EXPECT_FALSE(plain.contains(QStringLiteral("power_sd_mW")));
    // By position: minimum, maximum, deviation, count and interval in ms. A count of 1 goes with a
    // NaN deviation.
    reading.interval = IntervalFigures{1.0, 4.0, kNone, 1, 1000};
    const QJsonObject row = reading_schema::json(reading);
    EXPECT_EQ(row.value(QStringLiteral("count")).toInteger(), 1);
    EXPECT_EQ(row.value(QStringLiteral("power_min_mW")).toDouble(), 1.0);
    EXPECT_EQ(row.value(QStringLiteral("power_max_mW")).toDouble(), 4.0);
    // JSON has no NaN, so the deviation is written as null. A missing key would read as undefined
    // and fail here, so this also proves the key is present.
    EXPECT_TRUE(row.value(QStringLiteral("power_sd_mW")).isNull());
    QByteArray csv;
    reading_schema::appendCsvRow(
        csv, reading, reading_schema::withIntervalColumns({reading_schema::Field::PowerMw}));
    // The missing deviation leaves an empty field between two commas, which keeps count in its own
    // column.
    EXPECT_EQ(csv, "2.5,1,4,,1\n") << csv.constData();
}

// Changes only, switched off and on again, compares with the first row after the switch, not
// with a row from before it was off.
TEST(IntervalRows, ChangesOnlyStartsAfreshWhenItIsSwitchedAgain) {
    // An interval of 0 passes each reading on as a row, so only the change filter decides what is
    // heard.
    IntervalRows intervals([] { return qint64(0); });
    std::vector<double> heard;
    ReadingFeed::Subscription subscription =
        intervals.rows().subscribe([&](const Reading& r) { heard.push_back(r.powerMw); });
    intervals.onRunStarted(1, MeterIdentity{}, 532);
    Reading r;
    r.run = 1;
    intervals.setChangePercent(10.0);
    // 105 is 5 % from the last row, 100, and is held back.
    for (const double mw : {100.0, 105.0}) {
        r.powerMw = mw;
        intervals.onReading(r);
    }
    intervals.setChangePercent(0.0);
    r.powerMw = 200.0;
    intervals.onReading(r);
    intervals.setChangePercent(10.0);
    // 101 passes as the first row after the switch; compared with the old 100 it would be dropped.
    // 104 is about 3 % from 101 and is held back, 120 is about 19 % away and passes.
    for (const double mw : {101.0, 104.0, 120.0}) {
        r.powerMw = mw;
        intervals.onReading(r);
    }
    EXPECT_EQ(heard, (std::vector<double>{100.0, 200.0, 101.0, 120.0}));
}

} // namespace
