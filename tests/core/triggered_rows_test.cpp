// Triggered logging and "changes only": which readings reach the session log and the outputs,
// at the edges of the threshold, the hysteresis band and the hold time, and the files it makes.
#include "controls.h"
#include "data_fixture.h"
#include "interval_rows.h"
#include "run_steps.h"
#include "settings.h"
#include "triggered_rows.h"

#include <limits>
#include <string>
#include <vector>

namespace {

using namespace run_steps;

Reading readingAt(qint64 ms, double mw) {
    Reading r;
    r.run = 1;
    r.utcMs = 1'000'000 + ms;
    r.elapsedMs = ms;
    r.powerMw = mw;
    r.rawMw = mw;
    r.payload = QString::number(mw);
    r.rangeCode = QStringLiteral("3");
    r.wavelengthNm = 532;
    return r;
}

// What the outputs hear, one text per event: "start", "row 100", "note trigger: ...", "end".
struct Trace final : ReadingSubscriber {
    void onReading(const Reading& r) override {
        events.push_back("row " + std::to_string(r.elapsedMs));
    }
    void onRunStarted(quint64, const MeterIdentity&, int) override { events.push_back("start"); }
    void onRunEnded() override { events.push_back("end"); }
    void onLinkNews(const LinkNews&) override { events.push_back("lost"); }
    void onRunNote(const RunNote& note) override {
        events.push_back("note " + note.key.toStdString() + ": " + note.value.toStdString());
    }
    std::vector<std::string> events;
};

template <typename Stage> void play(Stage& stage, const std::vector<Step>& steps) {
    stage.onRunStarted(1, MeterIdentity{}, 532);
    for (const Step& step : steps) {
        switch (step.kind) {
        case Step::Read:
            stage.onReading(readingAt(step.ms, step.mw));
            break;
        case Step::Note:
            stage.onRunNote(RunNote{"command", QStringLiteral("zero"), 0});
            break;
        case Step::Lost:
            stage.onLinkNews(LinkNews{LinkNews::Kind::Lost, 0, 0});
            break;
        case Step::End:
            stage.onRunEnded();
            break;
        }
    }
}

// ---- The trigger: 10 mW, re-armed below 9 mW (10 %), a hold of 1 s --------------------------

const std::string kAbove = "note trigger: above 10 mW";
const std::string kHeld = "note trigger_end: below 9 mW for 1 s";

struct TriggerCase {
    const char* name;
    std::vector<Step> steps;
    std::vector<std::string> heard; // after the armed stage's own run start (none)
};
void PrintTo(const TriggerCase& c, std::ostream* os) {
    *os << c.name;
}

class TriggerTable : public ::testing::TestWithParam<TriggerCase> {};

TEST_P(TriggerTable, StartsAboveTheThresholdAndEndsAfterTheHold) {
    TriggeredRows trigger;
    trigger.setSettings({10.0, 10.0, 1.0});
    Trace trace;
    ReadingFeed::Subscription subscription = trigger.rows().subscribe(trace);
    play(trigger, GetParam().steps);
    EXPECT_EQ(trace.events, GetParam().heard);
}

INSTANTIATE_TEST_SUITE_P(
    Edges, TriggerTable,
    ::testing::Values(
        TriggerCase{"just_below_the_threshold", {at(0, 9.999), at(100, 5), kEnd}, {}},
        TriggerCase{"at_the_threshold_is_not_above", {at(0, 10.0), kEnd}, {}},
        // The run's elapsed time starts at the reading that rose above the threshold.
        TriggerCase{"just_above_the_threshold",
                    {at(0, 5), at(300, 10.001), at(400, 12), kEnd},
                    {"start", kAbove, "row 0", "row 100", "end"}},
        // Between 9 and 10 mW the run goes on however long; below 9 mW for 1 s it ends.
        TriggerCase{"the_hysteresis_band_keeps_it_going",
                    {at(0, 11), at(100, 9.0), at(5000, 9.5), at(5100, 8.999), at(6000, 8),
                     at(6100, 8), at(6200, 1), kEnd},
                    {"start", kAbove, "row 0", "row 100", "row 5000", "row 5100", "row 6000",
                     "row 6100", kHeld, "end"}},
        // A spike above starts a run; it falls back at once, yet the run lasts the hold.
        TriggerCase{
            "a_spike_shorter_than_the_hold",
            {at(0, 1), at(100, 50), at(200, 1), at(1199, 1), at(1200, 1), at(1300, 1), kEnd},
            {"start", kAbove, "row 0", "row 100", "row 1099", "row 1100", kHeld, "end"}},
        // A dip below the re-arm level that is shorter than the hold does not end the run, and
        // the hold counts again from the next time the power falls.
        TriggerCase{"a_dip_shorter_than_the_hold",
                    {at(0, 20), at(100, 1), at(1099, 1), at(1150, 9.5), at(1200, 1), at(2199, 1),
                     at(2200, 1), kEnd},
                    {"start", kAbove, "row 0", "row 100", "row 1099", "row 1150", "row 1200",
                     "row 2199", "row 2200", kHeld, "end"}},
        // Exactly the hold time below ends it; then it is armed again for the next run.
        TriggerCase{"exactly_the_hold_then_a_second_run",
                    {at(0, 20), at(1000, 1), at(2000, 1), at(2500, 1), at(3000, 30), at(3100, 2),
                     at(4100, 2), kEnd},
                    {"start", kAbove, "row 0", "row 1000", "row 2000", kHeld, "end", "start",
                     kAbove, "row 0", "row 100", "row 1100", kHeld, "end"}},
        // The meter stops sending: the lost link ends the run (its line first); the power
        // that comes back after it must rise above the threshold again.
        TriggerCase{
            "a_lost_link_while_triggered",
            {at(0, 20), at(100, 20), kLost, at(5000, 9.5), at(6000, 11), kEnd},
            {"start", kAbove, "row 0", "row 100", "lost", "end", "start", kAbove, "row 0", "end"}},
        TriggerCase{"the_record_run_ends_while_triggered",
                    {at(0, 20), at(100, 1), kEnd},
                    {"start", kAbove, "row 0", "row 100", "end"}},
        // Commands and notes go with a triggered run, not with the waiting before it.
        TriggerCase{"notes_only_while_triggered",
                    {kNote, at(0, 5), kNote, at(100, 20), kNote, kEnd},
                    {"start", kAbove, "row 0", "note command: zero", "end"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TriggeredRows, OffPassesEverythingAndArmingOrDisarmingActsAtOnce) {
    TriggeredRows trigger;
    Trace trace;
    ReadingFeed::Subscription subscription = trigger.rows().subscribe(trace);
    EXPECT_EQ(trigger.state(), TriggeredRows::State::Off);
    trigger.onRunStarted(1, MeterIdentity{}, 532);
    trigger.onReading(readingAt(100, 1));
    EXPECT_EQ(trace.events, (std::vector<std::string>{"start", "row 100"}));

    trace.events.clear();
    trigger.setSettings({10.0, 10.0, 1.0});
    EXPECT_EQ(trigger.state(), TriggeredRows::State::Armed);
    trigger.onReading(readingAt(200, 1));
    trigger.onReading(readingAt(300, 12));
    EXPECT_EQ(trigger.state(), TriggeredRows::State::Recording);
    // A new threshold waits for the next triggered run: this one keeps its own.
    trigger.setSettings({100.0, 10.0, 1.0});
    trigger.onReading(readingAt(400, 50));
    EXPECT_EQ(trigger.state(), TriggeredRows::State::Recording);
    trigger.setSettings({});
    trigger.onReading(readingAt(500, 1));
    EXPECT_EQ(trace.events, (std::vector<std::string>{"end", "start", kAbove, "row 0", "row 100",
                                                      "end", "start", "row 500"}));
    EXPECT_EQ(trigger.state(), TriggeredRows::State::Off);
}

struct TriggerValue {
    TriggerSettings settings;
    bool usable;
};
class TriggerValues : public ::testing::TestWithParam<TriggerValue> {};
TEST_P(TriggerValues, HaveTheirLimits) {
    EXPECT_EQ(TriggeredRows::isValid(GetParam().settings), GetParam().usable);
}
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
INSTANTIATE_TEST_SUITE_P(
    Bounds, TriggerValues,
    ::testing::Values(TriggerValue{{}, true}, TriggerValue{{100'000, 90, 3600}, true},
                      TriggerValue{{0.001, 0, 0}, true}, TriggerValue{{-1, 10, 5}, false},
                      TriggerValue{{100'001, 10, 5}, false}, TriggerValue{{kNaN, 10, 5}, false},
                      TriggerValue{{10, 90.5, 5}, false}, TriggerValue{{10, -1, 5}, false},
                      TriggerValue{{10, 10, 3601}, false}, TriggerValue{{10, 10, kNaN}, false}));

// ---- "Changes only" at ±x % ------------------------------------------------------------------

struct ChangeCase {
    const char* name;
    double percent;
    std::vector<Step> steps;
    std::vector<double> passed;
};
void PrintTo(const ChangeCase& c, std::ostream* os) {
    *os << c.name;
}
class ChangesOnlyTable : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(ChangesOnlyTable, PassARowWhenItChangedByMoreThanX) {
    const ChangeCase& c = GetParam();
    IntervalRows rows([] { return qint64(0); });
    rows.setChangePercent(c.percent);
    std::vector<double> heard;
    ReadingFeed::Subscription subscription =
        rows.rows().subscribe([&](const Reading& r) { heard.push_back(r.powerMw); });
    play(rows, c.steps);
    EXPECT_EQ(heard, c.passed);
}

INSTANTIATE_TEST_SUITE_P(
    Boundaries, ChangesOnlyTable,
    ::testing::Values(
        ChangeCase{"off_passes_every_row", 0, {at(0, 10), at(1, 10), at(2, 10)}, {10, 10, 10}},
        ChangeCase{"the_first_always_passes", 10, {at(0, 5)}, {5}},
        ChangeCase{"exactly_plus_x_is_no_change", 10, {at(0, 10), at(1, 11)}, {10}},
        ChangeCase{"exactly_minus_x_is_no_change", 10, {at(0, 10), at(1, 9)}, {10}},
        ChangeCase{"just_above_plus_x", 10, {at(0, 10), at(1, 11.001)}, {10, 11.001}},
        ChangeCase{"just_below_minus_x", 10, {at(0, 10), at(1, 8.999)}, {10, 8.999}},
        // A slow drift is measured from the last row that went out, not the one before.
        ChangeCase{
            "drift_from_the_last_passed", 10, {at(0, 10), at(1, 10.6), at(2, 11.2)}, {10, 11.2}},
        ChangeCase{
            "a_note_lets_the_next_pass", 10, {at(0, 10), kNote, at(1, 10), at(2, 10)}, {10, 10}},
        ChangeCase{"a_lost_link_lets_the_next_pass", 10, {at(0, 10), kLost, at(1, 10)}, {10, 10}},
        ChangeCase{
            "from_zero_any_power_is_a_change", 50, {at(0, 0), at(1, 0), at(2, 0.001)}, {0, 0.001}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Through the program: the session log files and the saved settings ----------------------

class TriggeredLogging : public SessionDataFixture {
protected:
    Controls& controls() { return *program.controls; }
    // Ten readings a second of `line` for `ms`.
    void send(const QByteArray& line, int ms) {
        for (int t = 0; t < ms; t += 100) {
            clock.advance(100);
            feedLine(line);
        }
    }
    [[nodiscard]] static QList<QByteArray> rowsOf(const QByteArray& log) {
        QList<QByteArray> rows;
        for (const QByteArray& line : log.split('\n'))
            if (!line.isEmpty() && !line.startsWith('#') && !line.startsWith("time_utc"))
                rows << line;
        return rows;
    }
};

TEST_F(TriggeredLogging, EachTriggeredRunIsAFileOfItsOwnAndTheRecordKeepsEveryReading) {
    ASSERT_TRUE(controls().setTrigger({10.0, 10.0, 1.0}));
    storage->createPointDataFile(); // a run starts, as at a connection
    feedLine("RA3");
    send("PO5.00", 1000); // waiting: nothing logged
    send("PO20.00", 500); // the first triggered run
    send("PO9.50", 2000); // in the band: it goes on
    send("PO1.00", 1500); // below for the hold: it ends at 1 s
    send("PO3.00", 1000); // waiting again
    send("PO30.00", 300); // the second
    send("PO1.00", 1200);
    data->endMeasurementRun();

    const QList<QByteArray> files = runs();
    ASSERT_EQ(files.size(), 2);
    for (const QByteArray& log : files) {
        EXPECT_TRUE(log.startsWith("# KORVA Laser Power Meter session log\n")) << log.constData();
        EXPECT_TRUE(log.contains("\n# trigger: above 10 mW (at ")) << log.constData();
        EXPECT_TRUE(log.contains("\n# trigger_end: below 9 mW for 1 s (at ")) << log.constData();
        ASSERT_FALSE(rowsOf(log).isEmpty());
        EXPECT_TRUE(rowsOf(log).first().contains(",0.000,")) << log.constData();
    }
    // 5 readings above, 20 in the band, 11 below (the hold is reached at the 11th).
    EXPECT_EQ(rowsOf(files[0]).size(), 5 + 20 + 11) << files[0].constData();
    EXPECT_EQ(rowsOf(files[1]).size(), 3 + 11) << files[1].constData();
    // The statistics heard every reading, logged or not.
    EXPECT_EQ(data->avgCount, 10 + 5 + 20 + 15 + 10 + 3 + 12);
    EXPECT_EQ(data->triggerState(), TriggeredRows::State::Armed);
}

TEST_F(TriggeredLogging, OffByDefaultSavedAndRestoredAtTheNextStart) {
    EXPECT_EQ(data->trigger(), TriggerSettings{});
    EXPECT_EQ(data->triggerState(), TriggeredRows::State::Off);
    EXPECT_EQ(data->changesOnly(), 0.0);
    ASSERT_TRUE(controls().setTrigger({2.5, 20.0, 0.5}));
    ASSERT_TRUE(controls().setChangesOnly(5.0));
    EXPECT_EQ(store.read(settings::kTriggerThreshold), QStringLiteral("2.5"));

    Global::reset();
    program.restart();
    EXPECT_EQ(data->trigger(), (TriggerSettings{2.5, 20.0, 0.5}));
    EXPECT_EQ(data->triggerState(), TriggeredRows::State::Armed);
    EXPECT_EQ(data->changesOnly(), 5.0);
}

TEST_F(TriggeredLogging, ValuesOutOfTheirLimitsChangeNothingAndSaySo) {
    ASSERT_TRUE(controls().setTrigger({10.0, 10.0, 5.0}));
    EXPECT_FALSE(controls().setTrigger({10.0, 95.0, 5.0}));
    EXPECT_TRUE(console.contains(QStringLiteral("hysteresis 0 to 90 %")));
    EXPECT_FALSE(controls().setChangesOnly(-1.0));
    EXPECT_FALSE(controls().setChangesOnly(kNaN));
    EXPECT_EQ(data->trigger(), (TriggerSettings{10.0, 10.0, 5.0}));
    EXPECT_EQ(data->changesOnly(), 0.0);
    // An unusable saved value is the default at the next start, with a console line.
    store.write(settings::kTriggerHold, QStringLiteral("-3"));
    Global::reset();
    program.restart();
    EXPECT_EQ(data->trigger().holdS, 5.0);
    EXPECT_TRUE(console.contains(settings::kTriggerHold));
}

} // namespace
