// A derived channel running on two meters' feeds: their readings paired on one clock, the values
// handed on as readings with breaks where the channel's line must not join, and every pair a row
// of its file, counted, with gaps where a meter stopped.
#include "derived_meters.h"

#include <QFileInfo>
#include <ostream>

namespace {

using namespace derived_test;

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
