/*
 * Tests how power readings become a chart. Readings enter through updatePowerPointDy or as whole
 * reply lines, collect in powerPointsDy and come out as pixel points in lisenedPoints. The buffer
 * works either as a rolling window of 198 points or, with isAccumulate set, as a record that grows
 * and is halved when its capacity reaches 800. Both modes share the capacity, largest point and
 * axis in Global::meter(), so a test sets the mode and Global::size before it adds points. Gaps in
 * the curve are kept as point indexes, which must move along when points scroll out, merge or are
 * dropped.
 */
#include "data_fixture.h"

#include <cmath>
#include <limits>

namespace {
using Chart = DataFixture;

void addPoints(Data& data, int count, double value) {
    for (int i = 0; i < count; ++i)
        data.updatePowerPointDy(value);
}

// ---- Slot positions -----------------------------------------------------------------------

TEST_F(Chart, SlotsSpreadOverTheWidthOneSlotShortOfTheRightEdge) {
    EXPECT_EQ(data->coordinateXData.size(), 200); // made with the record
    Global::size = QSizeF(500, 100);
    console.lines.clear();
    data->createCoordinateXData(4);
    // Slot i lies at i × width ÷ count, so 500 ÷ 4 gives steps of 125. The last slot is at 375 and
    // the right edge at 500 stays free.
    EXPECT_EQ(data->coordinateXData, (QList<double>{0, 125, 250, 375}));
    EXPECT_EQ(console.lines, QStringList{QStringLiteral("korva.chart: 生成的x坐标长度：4")});
}

TEST_F(Chart, SlotsDoNotDependOnTheAxisLength) {
    Global::meter().coordinate.axisData = Global::axisRange2W;
    Global::meter().coordinate.axisData.maxX = 80;
    data->createCoordinateXData(200);
    EXPECT_DOUBLE_EQ(data->coordinateXData.at(199), 199 * 340.0 / 200);
}

// ---- Rolling window -----------------------------------------------------------------------

TEST_F(Chart, RollingWindowHoldsAtMost198Points) {
    for (int i = 1; i <= 198; ++i)
        data->updatePowerPointDy(i % 7);
    EXPECT_EQ(data->powerPointsDy.size(), 198);
    for (int i = 199; i <= 450; ++i) {
        data->updatePowerPointDy(i % 7);
        ASSERT_EQ(data->powerPointsDy.size(), 198) << "after point " << i;
    }
    EXPECT_EQ(data->powerPointsDy.first(), (450 - 197) % 7); // the oldest went first
    EXPECT_EQ(data->powerPointsDy.last(), 450 % 7);
    EXPECT_EQ(Global::meter().pointCount, 200);
}

TEST_F(Chart, AxisShrinksWhenTheLargestPointScrollsOut) {
    data->updatePowerPointDy(15);
    addPoints(*data, 197, 5);
    EXPECT_EQ(Global::meter().coordinate.axisData, Global::axisRange20mW);
    data->updatePowerPointDy(5); // the 15 mW point leaves the window
    // The largest point has gone, so the maximum must be found again among the remaining ones; a
    // kept 15 would hold the axis at 20 mW over a curve of fives.
    EXPECT_EQ(Global::meter().maxPointDy, 5);
    EXPECT_EQ(Global::meter().coordinate.axisData, Global::axisRange10mW);
}

TEST_F(Chart, AxisKeepsItsRangeWhileTheLargestPointIsShown) {
    data->updatePowerPointDy(5);
    data->updatePowerPointDy(15);
    addPoints(*data, 197, 5); // drops the first 5 mW point only
    EXPECT_EQ(Global::meter().maxPointDy, 15);
    EXPECT_EQ(Global::meter().coordinate.axisData, Global::axisRange20mW);
}

TEST_F(Chart, BackToRollingDropsThePointsAddedBeyondTheCapacity) {
    Global::meter().isAccumulate = true;
    addPoints(*data, 198, 1);
    data->updatePowerPointDy(2); // beyond the capacity: waits for a second one
    EXPECT_EQ(data->extendCount, 1);
    Global::meter().isAccumulate = false;
    // The first point after the switch cuts the record back to 198, which removes the 2, and then
    // takes the usual rolling step: the oldest 1 goes and the 3 comes in. A leftover extendCount
    // would make a later accumulating run start halfway through a pair.
    data->updatePowerPointDy(3);
    EXPECT_EQ(data->extendCount, 0);
    EXPECT_EQ(data->powerPointsDy.size(), 198);
    EXPECT_EQ(data->powerPointsDy.count(2.0), 0);
    EXPECT_EQ(data->powerPointsDy.last(), 3);
}

// ---- Accumulating record ------------------------------------------------------------------

TEST_F(Chart, AccumulateGrowsTheCapacityByTwoForEveryTwoPoints) {
    Global::meter().isAccumulate = true;
    addPoints(*data, 198, 1);
    EXPECT_EQ(data->extendCount, 0);
    // extendCount counts the points added since the capacity last grew. The second one raises
    // pointCount from 200 to 202 and sets the count back to 0, so the record stays two points
    // below its capacity.
    data->updatePowerPointDy(1); // point 199
    EXPECT_EQ(data->extendCount, 1);
    EXPECT_EQ(Global::meter().pointCount, 200);
    EXPECT_EQ(Global::meter().singleMaxX, 20.0);
    data->updatePowerPointDy(1); // point 200
    EXPECT_EQ(data->extendCount, 0);
    EXPECT_EQ(Global::meter().pointCount, 202);
    EXPECT_DOUBLE_EQ(Global::meter().singleMaxX, 20.2);
    EXPECT_EQ(data->powerPointsDy.size(), 200);
}

TEST_F(Chart, AccumulateHalvesTheRecordWhenTheCapacityReaches800) {
    Global::meter().isAccumulate = true;
    for (int i = 0; i < 797; ++i)
        data->updatePowerPointDy(i);
    // The capacity rises by two for each full pair past 198 points, so 796 points give 200 + 598 =
    // 798. Point 797 opens the next pair, which leaves the halving one point away.
    EXPECT_EQ(Global::meter().pointCount, 798);
    EXPECT_EQ(Global::meter().halfCount, 0);
    console.lines.clear();

    data->updatePowerPointDy(797);

    // 798 points form 399 pairs. The last mean, (796 + 797) ÷ 2 = 796.5, is dropped so that the
    // 398 points again sit two below the new capacity of 400.
    EXPECT_EQ(data->powerPointsDy.size(), 398);
    EXPECT_EQ(data->powerPointsDy.first(), 0.5);  // (0 + 1) ÷ 2
    EXPECT_EQ(data->powerPointsDy.last(), 794.5); // (794 + 795) ÷ 2; the last pair's mean goes
    EXPECT_EQ(Global::meter().pointCount, 400);
    EXPECT_EQ(Global::meter().combinPowerCount, 2);
    EXPECT_EQ(Global::meter().halfCount, 1);
    // Halving does not shorten the axis: 800 slots of 0.1 and 400 slots of 0.2 both make 80.
    EXPECT_DOUBLE_EQ(Global::meter().singleMaxX, 80.0);
    EXPECT_EQ(data->coordinateXData.size(), 400);
    EXPECT_EQ(Global::meter().maxPointDy, 797); // not recomputed
    EXPECT_TRUE(console.lines.contains(QStringLiteral("korva.chart: 减半后的pointCount: 400")));
    EXPECT_TRUE(
        console.lines.contains(QStringLiteral("korva.chart: 减半后的.powerPointsDy.length: 398")));
}

TEST_F(Chart, AfterHalvingEachPointIsTheMeanOfTwoPowerValues) {
    Global::meter().isAccumulate = true;
    data->refreshDivider = 1;
    feedLine("RA3");
    for (int i = 0; i < 798; ++i)
        feedLine("PO1");
    ASSERT_EQ(Global::meter().combinPowerCount, 2);
    ASSERT_EQ(data->powerPointsDy.size(), 398);
    // With combinPowerCount at 2 the first reading only goes into the running sum; the second
    // completes the pair and adds (10 + 20) ÷ 2 = 15. New points thus cover as many readings as
    // the halved ones.
    feedLine("PO10");
    EXPECT_EQ(data->powerPointsDy.size(), 398);
    feedLine("PO20");
    EXPECT_EQ(data->powerPointsDy.size(), 399);
    EXPECT_EQ(data->powerPointsDy.last(), 15);
    EXPECT_EQ(data->lisenedPoints.points.size(), 399);
}

// ---- Vertical axis ------------------------------------------------------------------------

struct AxisCase {
    const char* name;
    double point;
    const AxisData* range;
};

class AxisChoice : public Chart, public ::testing::WithParamInterface<AxisCase> {};

TEST_P(AxisChoice, TakesTheSmallestRangeThatHoldsTheLargestPoint) {
    data->updatePowerPointDy(GetParam().point);
    EXPECT_EQ(Global::meter().coordinate.axisData, *GetParam().range);
}

// A range includes its upper end: 10 still fits 10 mW, while 10.01 needs 20 mW. The cases named
// Above sit just past a limit, so a step missing from the ladder shows up as the wrong neighbour.
INSTANTIATE_TEST_SUITE_P(Points, AxisChoice,
                         ::testing::Values(AxisCase{"Negative", -3, &Global::axisRange10mW},
                                           AxisCase{"Exactly10mW", 10, &Global::axisRange10mW},
                                           AxisCase{"Above10mW", 10.01, &Global::axisRange20mW},
                                           AxisCase{"Exactly20mW", 20, &Global::axisRange20mW},
                                           AxisCase{"Above20mW", 20.5, &Global::axisRange50mW},
                                           AxisCase{"Above50mW", 51, &Global::axisRange100mW},
                                           AxisCase{"Above100mW", 101, &Global::axisRange200mW},
                                           AxisCase{"Above200mW", 201, &Global::axisRange500mW},
                                           AxisCase{"Above500mW", 501, &Global::axisRange1W},
                                           AxisCase{"Above1W", 1000.5, &Global::axisRange2W},
                                           AxisCase{"Above2W", 2001, &Global::axisRange5W},
                                           AxisCase{"Above5W", 5001, &Global::axisRange10W},
                                           AxisCase{"Above10W", 10001, &Global::axisRange20W},
                                           AxisCase{"Above20W", 20001, &Global::axisRange30W},
                                           AxisCase{"Above30W", 30001, &Global::axisRange40W},
                                           AxisCase{"Exactly40W", 40000, &Global::axisRange40W}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Chart, AboveTheLargestRangeTheAxisStays) {
    data->updatePowerPointDy(300);
    // No range holds 40000.5, so the 500 mW chosen for the first point stays although the recorded
    // maximum rises. NaN compares false with every number and must not select a range either.
    data->updatePowerPointDy(40000.5);
    EXPECT_EQ(Global::meter().maxPointDy, 40000.5);
    EXPECT_EQ(Global::meter().coordinate.axisData, Global::axisRange500mW);
    data->updateMaxPointDy(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(Global::meter().coordinate.axisData, Global::axisRange500mW);
}

TEST_F(Chart, ASmallerPointKeepsTheAxis) {
    data->updatePowerPointDy(300);
    data->updatePowerPointDy(5);
    EXPECT_EQ(Global::meter().maxPointDy, 300);
    EXPECT_EQ(Global::meter().coordinate.axisData, Global::axisRange500mW);
}

// ---- Pixel points -------------------------------------------------------------------------

TEST_F(Chart, PointsAreScaledToTheChartArea) {
    // Filling the buffer by hand skips the step that updates the curve, so updateLisenedPoints has
    // to be called. One slot is 340 ÷ 200 = 1.7 wide and 1 mW is 20 high: 5 lands at 100, and -2
    // at -40 because values below zero are not clipped.
    data->powerPointsDy = {0, 5, 10, -2};
    data->updateLisenedPoints();
    const QList<QPointF> expected{{0, 0}, {1.7, 100}, {3.4, 200}, {5.1, -40}};
    ASSERT_EQ(data->lisenedPoints.points.size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i) {
        EXPECT_DOUBLE_EQ(data->lisenedPoints.points.at(i).x(), expected.at(i).x()) << i;
        EXPECT_DOUBLE_EQ(data->lisenedPoints.points.at(i).y(), expected.at(i).y()) << i;
    }
}

TEST_F(Chart, PowerLinesBecomePixelPoints) {
    Global::size = QSizeF(400, 100);
    feed("PO50\r\nPO100\r\n"); // the axis grows to 100 mW with the second point
    EXPECT_EQ(data->powerPointsDy, (QList<double>{50, 100}));
    // One slot is 400 ÷ 200 = 2 wide. When the axis grows, points already in the curve are
    // rescaled with it, so the 50 now stands at half of the height.
    EXPECT_EQ(data->lisenedPoints.points, (QList<QPointF>{{0, 50}, {2, 100}}));
}

TEST_F(Chart, InDecibelsTheCurveAndTheAxisGoByDecibels) {
    Global::size = QSizeF(400, 100);
    feed("PO1\r\nPO100\r\n"); // a 100 mW axis: -20 .. 20 dBm
    data->setReadoutUnit(ReadoutUnit::Dbm);
    EXPECT_EQ(Global::meter().coordinate.scale.unit, ReadoutUnit::Dbm);
    ASSERT_EQ(data->lisenedPoints.points.size(), 2);
    // The value is 10 × log10 of the reading in mW, so 1 mW is 0 dBm and (0 + 20) ÷ 40 of the
    // height is 50. The unit change itself must rebuild the curve, as no new reading arrives here.
    EXPECT_DOUBLE_EQ(data->lisenedPoints.points.at(0).y(), 50.0); // 0 dBm: halfway up
    EXPECT_DOUBLE_EQ(data->lisenedPoints.points.at(1).y(), 100.0);
    // A reading of zero has no decibels: it sits on the time axis, not below it.
    feed("PO0\r\n");
    EXPECT_DOUBLE_EQ(data->lisenedPoints.points.at(2).y(), 0.0);
    // Back in W/mW the same readings are where they always were.
    data->setReadoutUnit(ReadoutUnit::Watt);
    EXPECT_DOUBLE_EQ(data->lisenedPoints.points.at(0).y(), 1.0);
}

// ---- Gaps in the curve --------------------------------------------------------------------

TEST_F(Chart, TheFirstPointAfterAGapStartsAPieceThatTheCurveKeeps) {
    Global::size = QSizeF(400, 100);
    data->startChartSegment(); // before any point: nothing to separate
    feed("PO10\r\nPO20\r\n");
    data->startChartSegment();
    feed("PO30\r\nPO40\r\n");
    // A start is the index of the first point after the gap. Two points came before it, hence 2,
    // and the pixel curve carries the same index.
    EXPECT_EQ(data->powerSegmentStarts, (QList<qsizetype>{2}));
    EXPECT_EQ(data->lisenedPoints.segmentStarts, (QList<qsizetype>{2}));

    data->clearChartData();
    // Clearing has forgotten the old start, and on the emptied buffer there is again nothing in
    // front of the new points, so they form one piece.
    data->startChartSegment();
    feed("PO10\r\nPO20\r\n");
    EXPECT_TRUE(data->powerSegmentStarts.isEmpty());
    EXPECT_TRUE(data->lisenedPoints.segmentStarts.isEmpty());
}

TEST_F(Chart, AGapScrollsWithTheRollingWindowUntilItLeavesIt) {
    addPoints(*data, 100, 1);
    data->startChartSegment();
    addPoints(*data, 98, 2); // the window is full
    ASSERT_EQ(data->powerSegmentStarts, (QList<qsizetype>{100}));
    addPoints(*data, 99, 3);
    EXPECT_EQ(data->powerSegmentStarts, (QList<qsizetype>{1}));
    EXPECT_EQ(data->powerPointsDy.at(0), 1); // the last point before the gap
    EXPECT_EQ(data->powerPointsDy.at(1), 2);
    addPoints(*data, 1, 3); // the piece now starts at the left edge: no gap is left
    EXPECT_TRUE(data->powerSegmentStarts.isEmpty());
}

TEST_F(Chart, AGapSurvivesTheHalvingOfTheAccumulatedRecord) {
    Global::meter().isAccumulate = true;
    addPoints(*data, 301, 1);
    data->startChartSegment();
    while (Global::meter().halfCount == 0)
        data->updatePowerPointDy(5);
    // The pair (300, 301) holds points of both sides and stays with the piece before.
    ASSERT_EQ(data->powerSegmentStarts, (QList<qsizetype>{151}));
    // Start 301 becomes 151, its half rounded up. The mean at 150 covers points 300 and 301, (1 +
    // 5) ÷ 2 = 3, and the one at 151 is the first made of fives alone.
    EXPECT_EQ(data->powerPointsDy.at(149), 1);
    EXPECT_EQ(data->powerPointsDy.at(150), 3);
    EXPECT_EQ(data->powerPointsDy.at(151), 5);
}

TEST_F(Chart, AGapInPointsDroppedOnLeavingAccumulateModeGoesWithThem) {
    Global::meter().isAccumulate = true;
    addPoints(*data, 198, 1);
    data->startChartSegment();
    addPoints(*data, 1, 2); // beyond the capacity: dropped when the window rolls again
    ASSERT_EQ(data->powerSegmentStarts, (QList<qsizetype>{198}));
    Global::meter().isAccumulate = false;
    // The cut back to 198 points leaves indexes 0 to 197, so a start at 198 has to go too; if
    // kept, it would lie past the end of the buffer.
    addPoints(*data, 1, 3);
    EXPECT_TRUE(data->powerSegmentStarts.isEmpty());
}

// ---- Clearing -----------------------------------------------------------------------------

TEST_F(Chart, ClearChartDataResetsTheBuffersButKeepsTheCurveAndTheMode) {
    Global::meter().isAccumulate = true;
    for (int i = 0; i < 12; ++i)
        feedLine("PO300");
    // Set by hand because twelve readings come nowhere near a halving. The values differ from
    // those of a fresh record, so the checks below can tell a reset field from one that was left
    // alone.
    data->extendCount = 1;
    Global::meter().pointCount = 300;
    Global::meter().singleMaxX = 30;
    Global::meter().halfCount = 1;
    Global::meter().combinPowerCount = 2;
    data->combineCount = 1;
    data->combineSum = 7;
    const QList<QPointF> curve = data->lisenedPoints.points;
    ASSERT_FALSE(curve.isEmpty());
    ASSERT_NE(recordingFile(), QByteArray());

    data->clearChartData();

    EXPECT_EQ(Global::meter().maxPointDy, 0.0);
    EXPECT_EQ(Global::meter().pointCount, 200);
    EXPECT_TRUE(data->powerPointsDy.isEmpty());
    EXPECT_EQ(data->coordinateXData.size(), 200);
    EXPECT_EQ(Global::meter().singleMaxX, 20.0);
    EXPECT_EQ(Global::meter().halfCount, 0);
    EXPECT_EQ(Global::meter().combinPowerCount, 1);
    EXPECT_EQ(data->combineCount, 0);
    EXPECT_EQ(data->combineSum, 0.0);
    EXPECT_EQ(recordingFile(), QByteArray("Duration:100\r\n"));
    EXPECT_EQ(data->cacheCount, 0);
    // Left as they were:
    EXPECT_EQ(data->extendCount, 1);
    EXPECT_TRUE(Global::meter().isAccumulate);
    EXPECT_EQ(Global::meter().coordinate.axisData, Global::axisRange500mW);
    EXPECT_EQ(data->lisenedPoints.points, curve);
}

TEST_F(Chart, ClearLisenedPointsEmptiesTheBufferForTheCurrentCapacity) {
    addPoints(*data, 5, 1);
    Global::meter().pointCount = 250;
    // Unlike clearChartData, this keeps the current capacity, so 250 slots are made and not the
    // 200 of a fresh record.
    data->clearLisenedPoints();
    EXPECT_TRUE(data->powerPointsDy.isEmpty());
    EXPECT_EQ(data->coordinateXData.size(), 250);
}
} // namespace
