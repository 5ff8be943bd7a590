// The guided stability test: its states on the manual clock, the warm-up left out of the
// figures, the interval, the meter frozen at the start, and the ways it ends early.
#include "controls.h"
#include "data_fixture.h"
#include "manual_clock.h"
#include "reading_maker.h"
#include "session_log.h"
#include "stability_test.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class StabilityTestTest : public ::testing::Test {
public:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        logFeed = feed.subscribe(log);
        testFeed = feed.subscribe(test);
        QObject::connect(&test, &StabilityTest::finished, [this] { ++finishedCount; });
        feed.publishRunStarted(1, identity, 650);
    }
    // Readings every `stepMs` for `ms`, with powers 10, 11, 12, ... mW, on the clock.
    void readFor(qint64 ms, qint64 stepMs = 100) {
        for (qint64 t = 0; t < ms; t += stepMs) {
            clock.advance(stepMs);
            const QString payload = QString::number(10 + (m_sent++ % 5));
            feed.publish(makeTestReading(payload, QStringLiteral("1"), 650, 1.0,
                                         1'700'000'000'000 + clock.now(), clock.now()));
        }
    }

    QTemporaryDir dir;
    ManualClock clock;
    SessionLog log{clock, QStringLiteral("1.0"), dir.path()};
    StabilityTest test{clock, log};
    ReadingFeed feed;
    ReadingFeed::Subscription logFeed;
    ReadingFeed::Subscription testFeed;
    MeterIdentity identity{QStringLiteral("LPM-1"), QStringLiteral("SN7"), {}, {}, {}};
    StabilityTestMeter meter{identity, 650, QStringLiteral("1"), 1.0};
    int finishedCount = 0;
    int m_sent = 0;
};

TEST_F(StabilityTestTest, LeavesTheWarmUpOutAndEndsAfterTheDuration) {
    ASSERT_TRUE(test.start({2, 10, 0}, meter));
    EXPECT_EQ(test.state(), StabilityTest::State::WarmingUp);
    EXPECT_EQ(test.timeLeftMs(), 12'000);
    readFor(2000);
    EXPECT_EQ(test.state(), StabilityTest::State::Measuring);
    EXPECT_EQ(test.measuredCount(), 1); // the reading at 2.0 s, as the warm-up ended
    EXPECT_DOUBLE_EQ(test.progress(), 2.0 / 12);
    readFor(6000);
    EXPECT_EQ(test.timeLeftMs(), 4000);
    EXPECT_DOUBLE_EQ(test.progress(), 8.0 / 12);
    readFor(4000);
    EXPECT_EQ(test.state(), StabilityTest::State::Done);
    EXPECT_EQ(finishedCount, 1);
    EXPECT_DOUBLE_EQ(test.progress(), 1.0);
    EXPECT_EQ(test.timeLeftMs(), 0);
    ASSERT_TRUE(test.lastResult().has_value());
    const StabilityTestResult& r = *test.lastResult();
    EXPECT_TRUE(r.completed());
    // The reading at 2.0 s comes as the warm-up ends (the timer fires first): it is measured,
    // and the one at 12.0 s comes after the duration is over.
    EXPECT_EQ(r.figures.count, 100);
    EXPECT_DOUBLE_EQ(r.figures.firstS, 2.0);
    EXPECT_DOUBLE_EQ(r.figures.lastS, 11.9);
    EXPECT_DOUBLE_EQ(r.figures.meanMw, 12.0);
    EXPECT_EQ(r.sessionLogPath, log.filePath());
    EXPECT_FALSE(r.sessionLogPath.isEmpty());
    EXPECT_EQ(r.series->size(), 100);
    // Readings after the end go to the log only.
    readFor(1000);
    EXPECT_EQ(test.lastResult()->figures.count, 100);
}

TEST_F(StabilityTestTest, TakesTheFirstReadingOfEachInterval) {
    ASSERT_TRUE(test.start({0, 10, 2}, meter));
    readFor(10'000, 300);
    ASSERT_EQ(test.state(), StabilityTest::State::Done);
    const PowerSeries& s = *test.lastResult()->series;
    // From the first at 0.3 s: 0.3, 2.4, 4.5, 6.3, 8.4 (each the first of its 2 s slot).
    ASSERT_EQ(s.size(), 5);
    const double want[] = {0.3, 2.4, 4.5, 6.3, 8.4};
    for (qsizetype row = 0; row < s.size(); ++row)
        EXPECT_DOUBLE_EQ(s.elapsedAt(row), want[row]) << row;
}

struct EarlyEnd {
    const char* name;
    std::function<void(StabilityTestTest&)> act;
    StabilityTestResult::End end;
};

class StabilityTestEarlyEnds : public StabilityTestTest,
                               public ::testing::WithParamInterface<EarlyEnd> {};

TEST_P(StabilityTestEarlyEnds, EndTheTestAndSaySo) {
    ASSERT_TRUE(test.start({1, 60, 0}, meter));
    readFor(5000);
    GetParam().act(*this);
    EXPECT_EQ(test.state(), StabilityTest::State::StoppedEarly);
    EXPECT_EQ(finishedCount, 1);
    ASSERT_TRUE(test.lastResult().has_value());
    EXPECT_EQ(test.lastResult()->end, GetParam().end);
    EXPECT_EQ(test.lastResult()->figures.count, 41); // 1.0 .. 5.0 s
    // The duration's timer of the ended test does nothing when it fires.
    clock.advance(120'000);
    EXPECT_EQ(finishedCount, 1);
    EXPECT_EQ(test.state(), StabilityTest::State::StoppedEarly);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, StabilityTestEarlyEnds,
    ::testing::Values(EarlyEnd{"Stop", [](StabilityTestTest& t) { t.test.stop(); },
                               StabilityTestResult::End::Stopped},
                      EarlyEnd{"LinkLost", [](StabilityTestTest& t) { t.feed.publishLinkNews({}); },
                               StabilityTestResult::End::LinkLost},
                      EarlyEnd{"RunEnded", [](StabilityTestTest& t) { t.feed.publishRunEnded(); },
                               StabilityTestResult::End::LinkLost},
                      EarlyEnd{"AnotherFactor",
                               [](StabilityTestTest& t) {
                                   t.feed.publish(makeTestReading(
                                       QStringLiteral("10"), QStringLiteral("1"), 650, 2.0,
                                       1'700'000'000'000 + t.clock.now(), t.clock.now()));
                               },
                               StabilityTestResult::End::FactorChanged},
                      EarlyEnd{"NewRun",
                               [](StabilityTestTest& t) {
                                   t.feed.publishRunStarted(2, t.identity, 650);
                               },
                               StabilityTestResult::End::RunEnded}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StabilityTestTest, TimersOfAnEarlierTestLeaveTheNextAlone) {
    ASSERT_TRUE(test.start({5, 5, 0}, meter));
    EXPECT_FALSE(test.start({1, 1, 0}, meter)) << "one test at a time";
    clock.advance(1000);
    test.stop();
    ASSERT_TRUE(test.start({10, 5, 0}, meter));
    // The first test's warm-up would have ended at 5 s: the second still warms up.
    clock.advance(9000);
    EXPECT_EQ(test.state(), StabilityTest::State::WarmingUp);
    clock.advance(1000);
    EXPECT_EQ(test.state(), StabilityTest::State::Measuring);
    clock.advance(5000);
    EXPECT_EQ(test.state(), StabilityTest::State::Done);
}

TEST_F(StabilityTestTest, RefusesSettingsOutOfTheirLimits) {
    for (const StabilityTestSettings& s :
         {StabilityTestSettings{-1, 10, 0}, StabilityTestSettings{0, 0, 0},
          StabilityTestSettings{0, 10, -1},
          StabilityTestSettings{0, StabilityTestSettings::kMaxDurationS + 1, 0}})
        EXPECT_FALSE(test.start(s, meter));
    EXPECT_EQ(test.state(), StabilityTest::State::Idle);
    EXPECT_EQ(clock.pending(), 0u);
}

// Through the controls, as the window starts it: the link is checked and the meter frozen.
class StabilityTestControls : public DataFixture {};

TEST_F(StabilityTestControls, FreezeTheMeterAtTheStartAndNeedTheLink) {
    StabilityTest& test = program.core->stabilityTest();
    Global::meter().isConnected = false;
    EXPECT_EQ(program.controls->startStabilityTest({0, 10, 0}).outcome,
              Controls::Outcome::NotConnected);
    EXPECT_FALSE(test.running());
    Global::meter().isConnected = true;
    EXPECT_EQ(program.controls->startStabilityTest({0, 0, 0}).outcome,
              Controls::Outcome::OutOfRange);
    data->rangeCode = QStringLiteral("2");
    ASSERT_TRUE(data->setCorrectionFactor(1.5, false));
    Global::meter().waveLengthIndex = 1064 - 400;
    ASSERT_TRUE(program.controls->startStabilityTest({0, 10, 0}).done());
    EXPECT_TRUE(test.running());
    // What changes afterwards is not the test's.
    ASSERT_TRUE(data->setCorrectionFactor(2.0, false));
    data->rangeCode = QStringLiteral("0");
    program.controls->stopStabilityTest();
    ASSERT_TRUE(test.lastResult().has_value());
    const StabilityTestMeter& frozen = test.lastResult()->meter;
    EXPECT_EQ(frozen.rangeCode, QStringLiteral("2"));
    EXPECT_EQ(frozen.correctionFactor, 1.5);
    EXPECT_EQ(frozen.wavelengthNm, 1064);
    EXPECT_EQ(test.lastResult()->end, StabilityTestResult::End::Stopped);
}

} // namespace
