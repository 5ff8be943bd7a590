// Two meters' readings paired by time: each reading of A with B's reading nearest to it within
// the tolerance, held while B's nearest may still come, and counted when unpaired.
#include "derived_channel.h"
#include "reading_pairer.h"

#include <gtest/gtest.h>
#include <ostream>
#include <vector>

namespace {

// A step of a case: a reading of A or B (at its own elapsed ms, with its power), a meter lost,
// a meter's new run starting at `ms` on the common clock, or how many readings of A are held.
struct Step {
    enum Kind { A, B, EndA, EndB, OriginA, OriginB, Held } kind;
    qint64 ms = 0;
    double mW = 0.0;
};
Step a(qint64 elapsedMs, double mW) {
    return {Step::A, elapsedMs, mW};
}
Step b(qint64 elapsedMs, double mW) {
    return {Step::B, elapsedMs, mW};
}
Step endA() {
    return {Step::EndA};
}
Step endB() {
    return {Step::EndB};
}
Step originA(qint64 ms) {
    return {Step::OriginA, ms};
}
Step originB(qint64 ms) {
    return {Step::OriginB, ms};
}
Step held(qint64 count) {
    return {Step::Held, count};
}

// Readings of A every `stepMs` from `fromMs` to `toMs`, interleaved in time with B's the same
// way (A first at equal times), so that cases read as the meters' streams.
std::vector<Step> streams(std::vector<Step> as, std::vector<Step> bs) {
    std::vector<Step> out;
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < as.size() || j < bs.size()) {
        if (j == bs.size() || (i < as.size() && as[i].ms <= bs[j].ms))
            out.push_back(as[i++]);
        else
            out.push_back(bs[j++]);
    }
    return out;
}
std::vector<Step> every(Step::Kind kind, qint64 fromMs, qint64 toMs, qint64 stepMs, double mW) {
    std::vector<Step> out;
    for (qint64 ms = fromMs; ms <= toMs; ms += stepMs)
        out.push_back({kind, ms, mW});
    return out;
}

// A pair as the table expects it; `value` is A − B, which names the B reading chosen.
struct Expected {
    qint64 aMs, bMs, deltaMs;
    double value;
    bool breakBefore;
};

struct PairCase {
    const char* name;
    ReadingPairer::Options options;
    std::vector<Step> steps;
    std::vector<Expected> pairs;
    ReadingPairer::Counts counts;
    std::size_t heldBeforeFinish = 0;
};
void PrintTo(const PairCase& c, std::ostream* os) {
    *os << c.name;
}

ReadingPairer::Options tolerance(qint64 ms, qint64 lateMs = 0, std::size_t maxHeld = 1024) {
    ReadingPairer::Options options;
    options.toleranceMs = ms;
    options.lateMs = lateMs;
    options.maxHeld = maxHeld;
    return options;
}

class Pairing : public ::testing::TestWithParam<PairCase> {};

TEST_P(Pairing, PairsEachAWithItsNearestBAndCountsTheRest) {
    const PairCase& c = GetParam();
    std::vector<ReadingPair> pairs;
    ReadingPairer pairer(c.options, [&pairs](const ReadingPair& pair) { pairs.push_back(pair); });
    quint64 readingsOfA = 0;
    for (const Step& step : c.steps) {
        Reading reading;
        reading.elapsedMs = step.ms;
        reading.powerMw = step.mW;
        switch (step.kind) {
        case Step::A:
            ++readingsOfA;
            pairer.addA(reading);
            break;
        case Step::B:
            pairer.addB(reading);
            break;
        case Step::EndA:
            pairer.endOfA();
            break;
        case Step::EndB:
            pairer.endOfB();
            break;
        case Step::OriginA:
            pairer.setOriginA(step.ms);
            break;
        case Step::OriginB:
            pairer.setOriginB(step.ms);
            break;
        case Step::Held:
            EXPECT_EQ(pairer.heldA(), std::size_t(step.ms))
                << "held at step " << (&step - &c.steps[0]);
            break;
        }
        ASSERT_LE(pairer.heldA(), c.options.maxHeld);
    }
    EXPECT_EQ(pairer.heldA(), c.heldBeforeFinish);
    pairer.finish();
    EXPECT_EQ(pairer.heldA(), 0u);

    ASSERT_EQ(pairs.size(), c.pairs.size());
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "pair " << i);
        const ReadingPair& got = pairs[i];
        const Expected& want = c.pairs[i];
        EXPECT_EQ(got.aMs, want.aMs);
        EXPECT_EQ(got.bMs, want.bMs);
        EXPECT_EQ(got.deltaMs, want.deltaMs);
        EXPECT_EQ(got.deltaMs, got.bMs - got.aMs);
        EXPECT_EQ(got.breakBefore, want.breakBefore);
        const DerivedValue value = DerivedChannel::compute(DerivedKind::Difference, got.a, got.b);
        ASSERT_TRUE(value.value.has_value());
        EXPECT_DOUBLE_EQ(*value.value, want.value);
    }
    EXPECT_EQ(pairer.counts().paired, c.counts.paired);
    EXPECT_EQ(pairer.counts().unpairedA, c.counts.unpairedA);
    EXPECT_EQ(pairer.counts().unpairedB, c.counts.unpairedB);
    // Every reading of A is either paired or counted.
    EXPECT_EQ(pairer.counts().paired + pairer.counts().unpairedA, readingsOfA);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Pairing,
    ::
        testing::
            Values(PairCase{"equal_rates_in_step",
                            tolerance(50),
                            streams({a(0, 5), a(100, 6), a(200, 7), a(300, 8)},
                                    {b(0, 1), b(100, 2), b(200, 3), b(300, 4)}),
                            {{0, 0, 0, 4, true},
                             {100, 100, 0, 4, false},
                             {200, 200, 0, 4, false},
                             {300, 300, 0, 4, false}},
                            {4, 0, 0}},
                   // B 30 ms behind: each A waits for the B after it, which is nearer than the one
                   // before.
                   PairCase{
                       "equal_rates_offset",
                       tolerance(50),
                       streams(every(Step::A, 0, 300, 100, 10),
                               {b(30, 1), b(130, 2), b(230, 3), b(330, 4)}),
                       {{0, 30, 30, 9, true},
                        {100, 130, 30, 8, false},
                        {200, 230, 30, 7, false},
                        {300, 330, 30, 6, false}},
                       {4, 0, 0}},
                   // 60 ms behind: the B before each A is nearer (40 ms); the first A has none
                   // within 50 ms and the last B is chosen by no A.
                   PairCase{
                       "equal_rates_offset_past_half",
                       tolerance(50),
                       streams(every(Step::A, 0, 300, 100, 10),
                               {b(60, 1), b(160, 2), b(260, 3), b(360, 4)}),
                       {{100, 60, -40, 9, true},
                        {200, 160, -40, 8, false},
                        {300, 260, -40, 7, false}},
                       {3, 1, 1}},
                   // A slow B serves several A readings; of two equally near (A at 500) the earlier
                   // wins.
                   PairCase{
                       "a_fast_b_slow",
                       tolerance(170),
                       streams(every(Step::A, 0, 1000, 100, 10),
                               {b(0, 1), b(333, 2), b(667, 3), b(1000, 4)}),
                       {{0, 0, 0, 9, true},
                        {100, 0, -100, 9, false},
                        {200, 333, 133, 8, false},
                        {300, 333, 33, 8, false},
                        {400, 333, -67, 8, false},
                        {500, 333, -167, 8, false},
                        {600, 667, 67, 7, false},
                        {700, 667, -33, 7, false},
                        {800, 667, -133, 7, false},
                        {900, 1000, 100, 6, false},
                        {1000, 1000, 0, 6, false}},
                       {11, 0, 0}},
                   // B's power at k·100 ms is k + 1: seven of its eleven readings are chosen by no
                   // A.
                   PairCase{
                       "a_slow_b_fast",
                       tolerance(170),
                       streams({a(0, 20), a(333, 20), a(667, 20), a(1000, 20)},
                               {b(0, 1), b(100, 2), b(200, 3), b(300, 4), b(400, 5), b(500, 6), b(600, 7), b(700, 8), b(800, 9), b(900, 10),
                                b(1000, 11)}),
                       {{0, 0, 0, 19, true},
                        {333, 300, -33, 16, false},
                        {667, 700, 33, 12, false},
                        {1000, 1000, 0, 9, false}},
                       {4, 0, 7}},
                   // Unset tolerance: half the slower meter's interval once known (167 ms for B at
                   // 3/s), 50 ms before; A readings wait at most that long past their time for B.
                   PairCase{"automatic_tolerance",
                            ReadingPairer::Options{},
                            streams(every(Step::A, 0, 1300, 100, 10),
                                    {b(0, 1), b(333, 2), b(667, 3), b(1000, 4), b(1333, 5)}),
                            {{0, 0, 0, 9, true},
                             {300, 333, 33, 8, true},
                             {400, 333, -67, 8, false},
                             {500, 333, -167, 8, false},
                             {600, 667, 67, 7, false},
                             {700, 667, -33, 7, false},
                             {800, 667, -133, 7, false},
                             {900, 1000, 100, 6, false},
                             {1000, 1000, 0, 6, false},
                             {1100, 1000, -100, 6, false},
                             {1200, 1333, 133, 5, false},
                             {1300, 1333, 33, 5, false}},
                            {12, 2, 0}},
                   // B silent from 300 to 600 ms: A readings wait one tolerance past their time,
                   // then count as unpaired; the first pair after the stall starts a new stretch.
                   PairCase{
                       "b_stalls_then_back",
                       tolerance(50),
                       [] {
                           std::vector<Step> steps = streams(every(Step::A, 0, 600, 100, 10),
                                                             {b(0, 1), b(100, 2), b(200, 3)});
                           // Only A at 600 still waits: those before it gave up.
                           steps.push_back(held(1));
                           for (const Step& step : {a(700, 10), b(700, 4), a(800, 10), b(800, 5)})
                               steps.push_back(step);
                           return steps;
                       }(),
                       {{0, 0, 0, 9, true},
                        {100, 100, 0, 8, false},
                        {200, 200, 0, 7, false},
                        {700, 700, 0, 6, true},
                        {800, 800, 0, 5, false}},
                       {5, 4, 0}},
                   // B's link goes: the held A at 230 takes B's last reading (30 ms before it), no
                   // pair bridges the loss, and B's new run counts from 500 ms on the common clock.
                   PairCase{"b_lost_and_back",
                            tolerance(50),
                            {a(0, 10), b(0, 1), a(100, 10), b(100, 2), a(200, 10), b(200, 3),
                             a(230, 10), endB(), a(300, 10), a(400, 10), a(500, 10), originB(500),
                             b(0, 4), a(600, 10), b(100, 5)},
                            {{0, 0, 0, 9, true},
                             {100, 100, 0, 8, false},
                             {200, 200, 0, 7, false},
                             {230, 200, -30, 7, false},
                             {500, 500, 0, 6, true},
                             {600, 600, 0, 5, false}},
                            {6, 2, 0}},
                   // A's link goes: B's readings meanwhile are chosen by none; A's new run counts
                   // from 380 ms, and its first pair starts a new stretch.
                   PairCase{"a_lost_and_back",
                            tolerance(50),
                            {a(0, 10), b(0, 1), a(100, 10), b(100, 2), endA(), b(200, 3), b(300, 4),
                             originA(380), a(0, 10), b(400, 5), a(100, 10), b(500, 6)},
                            {{0, 0, 0, 9, true},
                             {100, 100, 0, 8, false},
                             {380, 400, 20, 5, true},
                             {480, 500, 20, 4, false}},
                            {4, 0, 2}},
                   // |Δt| == tolerance pairs; 51 ms does not.
                   PairCase{"tolerance_edge",
                            tolerance(50),
                            {b(0, 1), a(50, 10), a(149, 10), a(150, 10), b(200, 2)},
                            {{50, 0, -50, 9, true}, {150, 200, 50, 8, true}},
                            {2, 1, 0}},
                   // B handed over 300 ms after A's readings of the same time, as allowed by
                   // `late`: each A still gets its B at 0 ms. A B reading older than B's newest is
                   // counted, not used.
                   PairCase{"out_of_order_within_bounds",
                            tolerance(50, 300),
                            {a(0, 10), a(100, 10), a(200, 10), a(300, 10), b(0, 1), b(100, 2),
                             b(200, 3), b(300, 4), b(250, 5)},
                            {{0, 0, 0, 9, true},
                             {100, 100, 0, 8, false},
                             {200, 200, 0, 7, false},
                             {300, 300, 0, 6, false}},
                            {4, 0, 1}},
                   // The same with `late` 100 ms: A at 0 and 100 ms cannot wait for B that long;
                   // the B readings meant for them come too late and are counted.
                   PairCase{"out_of_order_beyond_bounds",
                            tolerance(50, 100),
                            {a(0, 10), a(100, 10), a(200, 10), a(300, 10), b(0, 1), b(100, 2),
                             b(200, 3), b(300, 4)},
                            {{200, 200, 0, 7, true}, {300, 300, 0, 6, false}},
                            {2, 2, 2},
                            0},
                   // At most three held: the oldest beyond that is counted unpaired, not guessed
                   // at.
                   PairCase{"held_bound",
                            tolerance(1000, 0, 3),
                            {a(0, 10), a(10, 10), a(20, 10), a(30, 10), a(40, 10), b(24, 1),
                             b(33, 2), b(41, 3)},
                            {{20, 24, 4, 9, true}, {30, 33, 3, 8, false}, {40, 41, 1, 7, false}},
                            {3, 2, 0}},
                   // A second B at the same time is never nearer (counted at once); times going
                   // back on either side are counted, and the gap shows on the next pair.
                   PairCase{
                       "same_time_and_going_back",
                       tolerance(50),
                       {b(0, 1), b(0, 2), a(0, 10), a(100, 10), a(50, 10), b(100, 3), b(60, 4)},
                       {{0, 0, 0, 9, true}, {100, 100, 0, 7, true}},
                       {2, 1, 2}},
                   // Held readings still waiting when both are done are decided by finish().
                   PairCase{"held_until_finish",
                            tolerance(50),
                            {b(0, 1), a(20, 10), a(40, 10)},
                            {{20, 0, -20, 9, true}, {40, 0, -40, 9, false}},
                            {2, 0, 0},
                            2}),
    [](const ::testing::TestParamInfo<PairCase>& info) { return std::string(info.param.name); });

TEST(ReadingPairer, AutomaticToleranceIsHalfTheSlowerInterval) {
    ReadingPairer pairer(ReadingPairer::Options{}, {});
    EXPECT_EQ(pairer.toleranceMs(), ReadingPairer::kStartToleranceMs);
    Reading reading;
    for (qint64 ms = 0; ms <= 1000; ms += 100) {
        reading.elapsedMs = ms;
        pairer.addA(reading);
    }
    EXPECT_EQ(pairer.toleranceMs(), 50);
    for (qint64 ms = 0; ms <= 1000; ms += 250) {
        reading.elapsedMs = ms;
        pairer.addB(reading);
    }
    EXPECT_EQ(pairer.toleranceMs(), 125);
}

TEST(ReadingPairer, KeepsBoundedMemoryWhenOneMeterIsSilent) {
    ReadingPairer::Options options = tolerance(50, 0, 16);
    ReadingPairer pairer(options, {});
    Reading reading;
    // Only B talks (A is not connected yet): B keeps no more than it may need.
    for (qint64 ms = 0; ms < 10'000; ms += 10) {
        reading.elapsedMs = ms;
        pairer.addB(reading);
    }
    EXPECT_EQ(pairer.counts().unpairedB, 999u); // all but the newest, which an A may still use
    // Only A talks with a tolerance longer than its held readings last: A holds at most 16.
    ReadingPairer waiting(tolerance(1'000'000, 0, 16), {});
    for (qint64 ms = 0; ms < 10'000; ms += 10) {
        reading.elapsedMs = ms;
        waiting.addA(reading);
        ASSERT_LE(waiting.heldA(), 16u);
    }
    EXPECT_EQ(waiting.counts().unpairedA, 1000u - 16u);
}

} // namespace
