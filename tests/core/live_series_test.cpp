// The live series: the current run's readings as they come, a new series for a new run, and a
// bound on how many rows it keeps.
#include "console_capture.h"
#include "data_fixture.h"
#include "live_series.h"
#include "reading.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {
Reading reading(quint64 run, double elapsedS, double powerMw, const char* range = "3") {
    Reading event;
    event.run = run;
    event.utcMs = 1797330030250 + qint64(elapsedS * 1000);
    event.elapsedMs = qint64(std::llround(elapsedS * 1000));
    event.powerMw = powerMw;
    event.rangeCode = QString::fromLatin1(range);
    event.wavelengthNm = 1064;
    return event;
}

TEST(LiveSeries, ANewRunStartsANewSeriesWithItsOwnStartAndMeter) {
    LiveSeries live;
    MeterIdentity meter{QStringLiteral("RZA-20H"), {}, {}, {}};
    live.setIdentitySource([&meter] { return meter; });

    live.add(reading(1, 0.5, 1.0, ""));
    live.add(reading(1, 0.6, 2.0));
    EXPECT_EQ(live.run(), 1u);
    EXPECT_EQ(live.runStartUtcMs(), 1797330030250);
    EXPECT_EQ(live.series().size(), 2);
    EXPECT_EQ(live.series().rangeAt(0), -1); // the meter had not said its range yet
    EXPECT_EQ(live.series().rangeAt(1), 3);
    EXPECT_EQ(live.identity().model, QStringLiteral("RZA-20H"));

    meter = {QStringLiteral("RZA-40H"), QStringLiteral("SN7"), {}, {}};
    Reading next = reading(2, 0.1, 5.0);
    next.utcMs += 60000;
    live.add(next);
    EXPECT_EQ(live.run(), 2u);
    EXPECT_EQ(live.series().size(), 1);
    EXPECT_EQ(live.series().powerAt(0), 5.0);
    EXPECT_EQ(live.runStartUtcMs(), 1797330030250 + 60000);
    EXPECT_EQ(live.identity().serialNumber, QStringLiteral("SN7"));

    live.add(reading(2, 0.1, qQNaN())); // cannot be drawn
    live.add(reading(2, 0.2, qInf()));
    EXPECT_EQ(live.series().size(), 1);
}

TEST(LiveSeries, ALinkBackStartsASegmentThatSurvivesTheBound) {
    LiveSeries live(100);
    for (int i = 0; i < 60; ++i)
        live.add(reading(1, i * 0.01, 1.0));
    live.onLinkNews(LinkNews{LinkNews::Kind::Lost, 0, 0});
    live.onLinkNews(LinkNews{LinkNews::Kind::Back, 0, 0});
    for (int i = 60; i < 100; ++i)
        live.add(reading(1, 5.0 + i * 0.01, 2.0));
    EXPECT_EQ(live.series().segmentStarts(), std::vector<qsizetype>{60});
    live.add(reading(1, 7.0, 3.0));
    // The oldest half went: the segment starts 50 rows earlier among the kept rows.
    ASSERT_EQ(live.droppedRows(), 50);
    EXPECT_EQ(live.series().segmentStarts(), std::vector<qsizetype>{10});
    EXPECT_EQ(live.series().powerAt(10), 2.0);
    EXPECT_EQ(live.series().powerAt(9), 1.0);
}

TEST(LiveSeries, BeyondItsBoundTheOldestHalfGoesWithOneConsoleLine) {
    ConsoleCapture console;
    LiveSeries live(1000);
    for (int i = 0; i < 1001; ++i)
        live.add(reading(1, i * 0.01, i));
    EXPECT_EQ(live.series().size(), 501);
    EXPECT_EQ(live.droppedRows(), 500);
    EXPECT_EQ(live.series().powerAt(0), 500.0);
    EXPECT_EQ(live.series().powerAt(500), 1000.0);
    EXPECT_EQ(console.count(QStringLiteral("korva.chart")), 1);
    // The kept rows reduce as any series does.
    const std::vector<ColumnExtent> all = live.series().reduce(0.0, 20.0, 1);
    EXPECT_EQ(all[0].rows, 501);
    EXPECT_EQ(all[0].minPowerMw, 500.0);
    EXPECT_EQ(all[0].maxPowerMw, 1000.0);
}

// The program's readings reach the live series through the reading listener, run by run.
using LiveSeriesInProgram = DataFixture;

TEST_F(LiveSeriesInProgram, AcceptedReadingsArriveAndAClearStartsANewRun) {
    feedLine("PO1.25");
    clock.advance(500);
    feedLine("PO2.50");
    LiveSeries& live = *program.liveSeries;
    ASSERT_EQ(live.series().size(), 2);
    EXPECT_EQ(live.series().powerAt(1), 2.5);
    EXPECT_DOUBLE_EQ(live.series().elapsedAt(1) - live.series().elapsedAt(0), 0.5);
    const quint64 firstRun = live.run();
    data->clearChartData();
    feedLine("PO3.75");
    EXPECT_NE(live.run(), firstRun);
    ASSERT_EQ(live.series().size(), 1);
    EXPECT_EQ(live.series().powerAt(0), 3.75);
}
} // namespace
