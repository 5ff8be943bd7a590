// A derived channel running on two meters' feeds: their readings paired on one clock, the values
// handed on as readings with breaks where the channel's line must not join, and its own file
// with gaps, rows without a value and the closing counts, never overwriting another.
#include "console_capture.h"
#include "derived_channel_recorder.h"
#include "l10n.h"
#include "manual_clock.h"
#include "reading_maker.h"
#include "recording_health.h"
#include "session_log.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

namespace {

// 2026-12-15T10:20:30.250Z
constexpr qint64 kStartUtc = 1797330030250;

// One meter's feed, publishing as the measurement record does: readings stamped on the clock as
// they are handed over, elapsed from the run's start.
struct Meter {
    ReadingFeed feed;
    qint64 runStartMs = 0;
    quint64 run = 0;
    quint64 sequence = 0;

    void start(const ManualClock& clock) {
        runStartMs = clock.now();
        ++run;
        sequence = 0;
        feed.publishRunStarted(run, MeterIdentity{}, 1064);
    }
    void read(const ManualClock& clock, const char* payload) {
        Reading reading = makeTestReading(QString::fromLatin1(payload), QStringLiteral("3"), 1064,
                                          1.0, kStartUtc + clock.now(), clock.now() - runStartMs);
        reading.run = run;
        reading.sequence = ++sequence;
        feed.publish(reading);
    }
    void news(const ManualClock& clock, LinkNews::Kind kind) {
        feed.publishLinkNews(LinkNews{kind, 0, kStartUtc + clock.now()});
    }
};

// What the channel's feed said, in order: "start", "lost", "back", "end" and each reading as
// "<payload>@<elapsed ms>".
struct Heard final : ReadingSubscriber {
    void onReading(const Reading& reading) override {
        EXPECT_EQ(reading.run, 1u);
        EXPECT_EQ(reading.sequence, ++readings);
        EXPECT_EQ(reading.correctionFactor, 1.0);
        EXPECT_EQ(reading.powerMw, reading.rawMw);
        EXPECT_EQ(reading.powerMw, reading.payload.toDouble());
        events.push_back(reading.payload.toStdString() + "@" + std::to_string(reading.elapsedMs));
    }
    void onRunStarted(quint64 run, const MeterIdentity&, int) override {
        EXPECT_EQ(run, 1u);
        events.emplace_back("start");
    }
    void onRunEnded() override { events.emplace_back("end"); }
    void onLinkNews(const LinkNews& news) override {
        events.emplace_back(news.kind == LinkNews::Kind::Lost ? "lost" : "back");
    }
    std::vector<std::string> events;
    quint64 readings = 0;
};

enum class Who { A, B };
enum class What { Start, Read, Lost, Back, End };
struct Step {
    qint64 at; // on the test's clock
    Who who;
    What what;
    const char* payload = "";
};

std::vector<Step> every(Who who, qint64 fromMs, qint64 toMs, qint64 stepMs, const char* payload) {
    std::vector<Step> steps;
    for (qint64 ms = fromMs; ms <= toMs; ms += stepMs)
        steps.push_back({ms, who, What::Read, payload});
    return steps;
}
// Both runs start at 0; then the lists in time order, the earlier list first at equal times
// (so A's reading is handed over before B's of the same time).
std::vector<Step> script(std::initializer_list<std::vector<Step>> lists) {
    std::vector<Step> steps{{0, Who::A, What::Start}, {0, Who::B, What::Start}};
    for (const std::vector<Step>& list : lists)
        steps.insert(steps.end(), list.begin(), list.end());
    std::stable_sort(steps.begin(), steps.end(),
                     [](const Step& x, const Step& y) { return x.at < y.at; });
    return steps;
}
// "<payload>@<ms>" for readings of the channel every `stepMs`.
std::vector<std::string> values(const char* payload, qint64 fromMs, qint64 toMs, qint64 stepMs) {
    std::vector<std::string> out;
    for (qint64 ms = fromMs; ms <= toMs; ms += stepMs)
        out.push_back(std::string(payload) + "@" + std::to_string(ms));
    return out;
}
std::vector<std::string> events(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> out{"start"};
    for (const auto& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    out.emplace_back("end");
    return out;
}

ReadingPairer::Options tolerance(qint64 ms) {
    ReadingPairer::Options options;
    options.toleranceMs = ms;
    return options;
}

void run(ManualClock& clock, Meter& a, Meter& b, const std::vector<Step>& steps) {
    for (const Step& step : steps) {
        clock.advance(step.at - clock.now());
        Meter& meter = step.who == Who::A ? a : b;
        switch (step.what) {
        case What::Start:
            meter.start(clock);
            break;
        case What::Read:
            meter.read(clock, step.payload);
            break;
        case What::Lost:
            meter.news(clock, LinkNews::Kind::Lost);
            break;
        case What::Back:
            meter.news(clock, LinkNews::Kind::Back);
            break;
        case What::End:
            meter.feed.publishRunEnded();
            break;
        }
    }
}

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct RecorderCase {
    const char* name;
    DerivedKind kind;
    qint64 toleranceMs;
    std::vector<Step> steps;
    std::vector<std::string> heard;
    ReadingPairer::Counts counts;
    quint64 noValues;
    std::vector<std::string> gaps; // the file's "# gap: " lines, without that
};
void PrintTo(const RecorderCase& c, std::ostream* os) {
    *os << c.name;
}

class DerivedRecording : public ::testing::TestWithParam<RecorderCase> {};

TEST_P(DerivedRecording, PairsHandsOnAndRecordsWhatTheMetersGave) {
    const RecorderCase& c = GetParam();
    ConsoleCapture console;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ManualClock clock;
    Meter a;
    Meter b;
    DerivedChannelRecorder recorder(c.kind, clock, tolerance(c.toleranceMs), a.feed, b.feed);
    Heard heard;
    const ReadingFeed::Subscription subscription = recorder.readings().subscribe(heard);
    DerivedChannelLog& log = recorder.openLog({dir.path(),
                                               QStringLiteral("9.8.7"),
                                               {QStringLiteral("A1"), {}},
                                               {QStringLiteral("B1"), {}},
                                               kStartUtc,
                                               nullptr});

    run(clock, a, b, c.steps);
    recorder.finish();
    // Heard no more once finished.
    a.read(clock, "9");
    b.read(clock, "9");

    EXPECT_EQ(heard.events, c.heard);
    const ReadingPairer::Counts& counts = recorder.pairer().counts();
    EXPECT_EQ(counts.paired, c.counts.paired);
    EXPECT_EQ(counts.unpairedA, c.counts.unpairedA);
    EXPECT_EQ(counts.unpairedB, c.counts.unpairedB);
    EXPECT_EQ(recorder.channel().noValues(), c.noValues);
    EXPECT_EQ(recorder.channel().values() + c.noValues, c.counts.paired);
    EXPECT_EQ(recorder.pairer().heldA(), 0u);

    // Every pair is a row, valued or not; nothing is made up and nothing says inf or NaN.
    const QByteArray text = readAll(log.filePath());
    const QList<QByteArray> lines = text.split('\n');
    const auto rows = std::count_if(lines.begin(), lines.end(), [](const QByteArray& line) {
        return line.startsWith("2026-");
    });
    EXPECT_EQ(quint64(rows), c.counts.paired);
    std::vector<std::string> gaps;
    for (const QByteArray& line : lines)
        if (line.startsWith("# gap: "))
            gaps.push_back(line.mid(7).toStdString());
    EXPECT_EQ(gaps, c.gaps);
    EXPECT_FALSE(text.contains("inf"));
    EXPECT_FALSE(text.contains("nan"));
    EXPECT_TRUE(text.contains("\n# counts: paired=" + QByteArray::number(c.counts.paired) + " "));
    // Each row's pair lies within the tolerance: no pair bridges a loss.
    for (const QByteArray& line : lines) {
        if (!line.startsWith("2026-"))
            continue;
        const qint64 deltaMs = line.split(',').value(4).toLongLong();
        EXPECT_LE(std::abs(deltaMs), c.toleranceMs) << line.toStdString();
    }
}

using K = DerivedKind;
INSTANTIATE_TEST_SUITE_P(
    Cases, DerivedRecording,
    ::testing::Values(
        RecorderCase{
            "equal_rates",
            K::Ratio,
            50,
            script({every(Who::A, 0, 400, 100, "2.000"), every(Who::B, 0, 400, 100, "1.000")}),
            events({values("2", 0, 400, 100)}),
            {5, 0, 0},
            0,
            {}},
        // Each A between two readings of B takes the earlier of the two equally near.
        RecorderCase{"b_at_half_the_rate",
                     K::Difference,
                     100,
                     script({every(Who::A, 0, 800, 100, "3"), every(Who::B, 0, 800, 200, "1")}),
                     events({values("2", 0, 800, 100)}),
                     {9, 0, 0},
                     0,
                     {}},
        // B falls silent after 200 ms: A's readings wait one tolerance for it, then are counted,
        // the last at finish().
        RecorderCase{"b_stalled",
                     K::Ratio,
                     50,
                     script({every(Who::A, 0, 900, 100, "2"), every(Who::B, 0, 200, 100, "1")}),
                     events({values("2", 0, 200, 100)}),
                     {3, 7, 0},
                     0,
                     {}},
        // B's link goes at 350 ms and is back at 550 ms: A at 400 and 500 are unpaired, the
        // channel's line breaks and the file says why.
        RecorderCase{
            "b_lost_and_back",
            K::Ratio,
            50,
            script({every(Who::A, 0, 900, 100, "2"),
                    every(Who::B, 0, 300, 100, "1"),
                    {{350, Who::B, What::Lost}, {550, Who::B, What::Back}},
                    every(Who::B, 600, 900, 100, "4")}),
            events({values("2", 0, 300, 100), {"lost", "back"}, values("0.5", 600, 900, 100)}),
            {8, 2, 0},
            0,
            {"meter B stopped; 2 readings of A unpaired"}},
        // Back before A's next reading: nothing is unpaired, yet the line breaks at the loss.
        RecorderCase{
            "b_lost_briefly",
            K::Ratio,
            50,
            script({every(Who::A, 0, 600, 100, "2"),
                    every(Who::B, 0, 300, 100, "1"),
                    {{350, Who::B, What::Lost}, {380, Who::B, What::Back}},
                    every(Who::B, 400, 600, 100, "4")}),
            events({values("2", 0, 300, 100), {"lost", "back"}, values("0.5", 400, 600, 100)}),
            {7, 0, 0},
            0,
            {"meter B stopped"}},
        // A's run ends and a new one starts at 500 ms, its elapsed time from 0 again: the new
        // run's readings sit at 500 ms on the common clock.
        RecorderCase{
            "a_new_run",
            K::Sum,
            50,
            script({every(Who::A, 0, 300, 100, "1"),
                    {{350, Who::A, What::End}, {500, Who::A, What::Start}},
                    every(Who::A, 500, 700, 100, "2"),
                    every(Who::B, 0, 700, 100, "1")}),
            events({values("2", 0, 300, 100), {"lost", "back"}, values("3", 500, 700, 100)}),
            {7, 0, 1},
            0,
            {"meter A stopped"}},
        // B reads 0 for two readings: their pairs give no ratio (counted, rows without a value)
        // and the channel's line does not join across them.
        RecorderCase{
            "ratio_b_zero",
            K::Ratio,
            50,
            script({every(Who::A, 0, 500, 100, "2"), every(Who::B, 0, 100, 100, "1"),
                    every(Who::B, 200, 300, 100, "0"), every(Who::B, 400, 500, 100, "1")}),
            events({values("2", 0, 100, 100), {"lost", "back"}, values("2", 400, 500, 100)}),
            {6, 0, 0},
            2,
            {}}),
    [](const ::testing::TestParamInfo<RecorderCase>& info) {
        return std::string(info.param.name);
    });

class DerivedRecorderTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    [[nodiscard]] QString folder() const { return dir.filePath(QStringLiteral("sessions")); }
    [[nodiscard]] static QString name() {
        return QDateTime::fromMSecsSinceEpoch(kStartUtc).toString(u"yyyy-MM-dd_HH-mm-ss") +
               QStringLiteral("_SN-A1_ratio_SN_B2");
    }
    DerivedChannelLog& openLog(DerivedChannelRecorder& recorder) {
        return recorder.openLog({folder(),
                                 QStringLiteral("9.8.7"),
                                 {QStringLiteral("SN-A1"), QStringLiteral("beam in")},
                                 {QStringLiteral("SN B2"), QStringLiteral("reference")},
                                 kStartUtc,
                                 &health});
    }
    // A pair, a pair without a value, B lost while A reads on, and B back.
    void script() {
        run(clock, a, b,
            {{0, Who::A, What::Start},
             {0, Who::B, What::Start},
             {0, Who::A, What::Read, "2.000"},
             {0, Who::B, What::Read, "1.000"},
             {100, Who::A, What::Read, "2.000"},
             {100, Who::B, What::Read, "0.000"},
             {150, Who::B, What::Lost},
             {200, Who::A, What::Read, "2.000"},
             {300, Who::A, What::Read, "2.000"},
             {350, Who::B, What::Back},
             {400, Who::A, What::Read, "2.000"},
             {400, Who::B, What::Read, "4.000"}});
    }

    ConsoleCapture console;
    QTemporaryDir dir;
    ManualClock clock;
    QStringList told;
    RecordingHealth health{[this](const QString& text) { told << text; }};
    Meter a;
    Meter b;
};

TEST_F(DerivedRecorderTest, TheFileHasTheHeaderOneRowPerPairTheGapAndTheCounts) {
    DerivedChannelRecorder recorder(K::Ratio, clock, tolerance(50), a.feed, b.feed);
    Heard heard;
    const ReadingFeed::Subscription subscription = recorder.readings().subscribe(heard);
    const DerivedChannelLog& log = openLog(recorder);
    script();
    recorder.finish();

    EXPECT_EQ(heard.events,
              (std::vector<std::string>{"start", "2@0", "lost", "back", "0.5@400", "end"}));
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files), QStringList{name() + ".csv"});
    EXPECT_EQ(QFileInfo(log.filePath()).permissions() & 0x0077, 0); // owner only
    EXPECT_EQ(readAll(log.filePath()),
              QByteArray("# KORVA Laser Power Meter derived channel\n"
                         "# program_version: 9.8.7\n"
                         "# started_utc: 2026-12-15T10:20:30.250Z\n"
                         "# channel: A/B\n"
                         "# unit:\n"
                         "# meter_a_serial_number: SN-A1\n"
                         "# meter_a_label: beam in\n"
                         "# meter_b_serial_number: SN B2\n"
                         "# meter_b_label: reference\n"
                         "# pairing_tolerance_ms: 50\n"
                         "time_utc,elapsed_s,value,unit,delta_ms,a_power_mW,b_power_mW,no_value\n"
                         "2026-12-15T10:20:30.250Z,0.000,2,,0,2.000,1.000,\n"
                         "2026-12-15T10:20:30.350Z,0.100,,,0,2.000,0.000,divisor_not_positive\n"
                         "# gap: meter B stopped; 2 readings of A unpaired\n"
                         "2026-12-15T10:20:30.650Z,0.400,0.5,,0,2.000,4.000,\n"
                         "# counts: paired=3 unpaired_a=2 unpaired_b=0 values=2 invalid_reading=0 "
                         "divisor_not_positive=1 ratio_not_positive=0 not_finite=0 "
                         "tolerance_ms=50\n"));
    EXPECT_TRUE(told.isEmpty());
}

TEST_F(DerivedRecorderTest, RowsReachTheDiskOnTheFlushTimer) {
    DerivedChannelRecorder recorder(K::RatioDb, clock, tolerance(50), a.feed, b.feed);
    const DerivedChannelLog& log = openLog(recorder);
    run(clock, a, b,
        {{0, Who::A, What::Start},
         {0, Who::B, What::Start},
         {0, Who::A, What::Read, "10"},
         {0, Who::B, What::Read, "1"}});
    // Made with the first row, which waits for the flush.
    EXPECT_EQ(readAll(log.filePath()), QByteArray());
    EXPECT_GT(log.pendingBytes(), 0);
    clock.advance(DerivedChannelLog::kFlushIntervalMs);
    EXPECT_EQ(log.pendingBytes(), 0);
    EXPECT_TRUE(
        readAll(log.filePath()).endsWith("\n2026-12-15T10:20:30.250Z,0.000,10,dB,0,10,1,\n"));
}

TEST_F(DerivedRecorderTest, AnExistingFileOfTheSameNameIsNeverOverwritten) {
    ASSERT_TRUE(QDir().mkpath(folder()));
    const QString taken = folder() + "/" + name() + ".csv";
    QFile existing(taken);
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("someone else's\n");
    existing.close();

    DerivedChannelRecorder recorder(K::Ratio, clock, tolerance(50), a.feed, b.feed);
    const DerivedChannelLog& log = openLog(recorder);
    script();
    recorder.finish();
    EXPECT_EQ(QDir::fromNativeSeparators(log.filePath()), folder() + "/" + name() + "_2.csv");
    EXPECT_TRUE(readAll(log.filePath()).startsWith("# KORVA Laser Power Meter derived channel\n"));
    EXPECT_EQ(readAll(taken), QByteArray("someone else's\n"));
}

TEST_F(DerivedRecorderTest, AFailingFolderKeepsTheRowsAndSaysSoOnce) {
    QFile blocker(folder()); // a file where the folder should be
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    DerivedChannelRecorder recorder(K::Ratio, clock, tolerance(50), a.feed, b.feed);
    const DerivedChannelLog& log = openLog(recorder);
    script();
    clock.advance(3000);
    EXPECT_GT(log.pendingBytes(), 0);
    EXPECT_EQ(told, QStringList{S::current().recordingFailing()});

    ASSERT_TRUE(QFile::remove(folder()));
    clock.advance(1000);
    EXPECT_EQ(log.pendingBytes(), 0);
    EXPECT_EQ(told,
              (QStringList{S::current().recordingFailing(), S::current().recordingRestored()}));
    recorder.finish();
    const QByteArray text = readAll(log.filePath());
    EXPECT_TRUE(text.startsWith("# KORVA Laser Power Meter derived channel\n"));
    EXPECT_EQ(text.count("\n2026-"), 3);
    EXPECT_TRUE(text.endsWith("tolerance_ms=50\n"));
}

TEST_F(DerivedRecorderTest, AMeterJoinedDuringItsRunIsPutOnTheCommonClock) {
    // Both runs started before the channel did, B's 300 ms after A's.
    run(clock, a, b, {{0, Who::A, What::Start}, {300, Who::B, What::Start}});
    clock.advance(700);
    DerivedChannelRecorder recorder(K::Difference, clock, tolerance(50), a.feed, b.feed);
    Heard heard;
    const ReadingFeed::Subscription subscription = recorder.readings().subscribe(heard);
    run(clock, a, b,
        {{1000, Who::A, What::Read, "5"},
         {1000, Who::B, What::Read, "1"},
         {1100, Who::A, What::Read, "5"},
         {1100, Who::B, What::Read, "2"}});
    recorder.finish();
    EXPECT_EQ(heard.events, (std::vector<std::string>{"start", "4@0", "3@100", "end"}));
    EXPECT_EQ(recorder.pairer().counts().paired, 2u);
    EXPECT_EQ(recorder.pairer().counts().unpairedA, 0u);
}

TEST_F(DerivedRecorderTest, WithoutALogTheChannelStillRunsAndNoFileIsMade) {
    DerivedChannelRecorder recorder(K::Ratio, clock, tolerance(50), a.feed, b.feed);
    Heard heard;
    const ReadingFeed::Subscription subscription = recorder.readings().subscribe(heard);
    script();
    recorder.finish();
    EXPECT_EQ(recorder.log(), nullptr);
    EXPECT_EQ(heard.events.size(), 6u);
    EXPECT_FALSE(QFileInfo::exists(folder()));
}

} // namespace
