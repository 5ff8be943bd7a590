// Dispatch to the showing screen, and the one-second spinner.
#include "data_fixture.h"

namespace {
// Each test drives three pieces together: the table of registered screens,
// Global::currentPageIndex and the FakeScreen counters. Frames and timers end when the test moves
// the fixture's manual clock, so the expected counts are exact.
class Registry : public DataFixture {};

TEST_F(Registry, DispatchReachesOnlyTheScreenOfTheCurrentIndex) {
    FakeScreen chart;
    ScreenRegistry::registerScreen(ChartPageIndex, &chart);
    Global::currentPageIndex = HomePageIndex;
    selectOuterSetState();
    EXPECT_EQ(chart.rebuilds, 0);
    Global::currentPageIndex = ChartPageIndex;
    selectOuterSetState();
    EXPECT_EQ(chart.rebuilds, 1);
    EXPECT_EQ(selectCurrentInstance(), &chart);
}

// One fake screen per index catches two pages sharing a place: the wrong screen would then be
// found, or a count would differ from 1.
TEST_F(Registry, EveryPageIndexHasItsOwnPlace) {
    FakeScreen pages[kPageCount];
    for (int index = 0; index < kPageCount; ++index)
        ScreenRegistry::registerScreen(index, &pages[index]);
    for (int index = 0; index < kPageCount; ++index) {
        Global::currentPageIndex = index;
        selectOuterSetState();
        // Ends the frame the rebuild opened. Without it the new reading would fall into the same
        // frame, be folded into a rebuild at its end, and newReadings would stay 0.
        endFrame();
        selectNewReading();
        endFrame();
        EXPECT_EQ(selectCurrentInstance(), &pages[index]) << index;
        EXPECT_EQ(pages[index].rebuilds, 1) << index;
        EXPECT_EQ(pages[index].newReadings, 1) << index;
    }
    EXPECT_EQ(int(TuningPageIndex), kPageCount - 1); // the last item of the navigation bar
}

// Twenty requests arrive at one instant. The first is served at once, and the other nineteen merge
// into one rebuild when the frame ends.
TEST_F(Registry, ABurstCostsTheScreenOneRebuildAtOnceAndOneAtTheEndOfTheFrame) {
    showScreen();
    for (int i = 0; i < 10; ++i) {
        selectOuterSetState();
        selectNewReading();
    }
    EXPECT_EQ(screen.rebuilds, 1);
    // Stops one millisecond short of the frame's end, so the next step of 1 ms pins the exact
    // moment of the second rebuild.
    clock.advance(kScreenFrameMilliseconds - 1);
    EXPECT_EQ(screen.rebuilds, 1);
    clock.advance(1);
    // The rebuild shows the latest reading as well.
    EXPECT_EQ(screen.rebuilds, 2);
    EXPECT_EQ(screen.newReadings, 0);
    // A steady stream: one rebuild per frame.
    for (int ms = 0; ms < 10 * kScreenFrameMilliseconds; ms += 10) {
        selectOuterSetState();
        clock.advance(10);
    }
    // Ten frames of requests should give about ten rebuilds. One either way is allowed because the
    // 10 ms steps need not line up with the frame's length.
    EXPECT_GE(screen.rebuilds, 2 + 9);
    EXPECT_LE(screen.rebuilds, 2 + 11);
    // After a quiet frame, the next request is served at once again.
    clock.advance(2 * kScreenFrameMilliseconds);
    // Read after two frames have passed: the first serves what is still pending, the second is
    // quiet.
    const int settled = screen.rebuilds;
    selectNewReading();
    EXPECT_EQ(screen.newReadings, 1);
    EXPECT_EQ(screen.rebuilds, settled);
}

TEST_F(Registry, AFrameEndsOnTheScreenShowingThen) {
    showScreen(HomePageIndex);
    FakeScreen chart;
    ScreenRegistry::registerScreen(ChartPageIndex, &chart);
    selectOuterSetState();
    selectOuterSetState();
    Global::currentPageIndex = ChartPageIndex;
    // The second request was made while the home page showed, but its rebuild goes to the page
    // current when the frame ends.
    endFrame();
    EXPECT_EQ(screen.rebuilds, 1);
    EXPECT_EQ(chart.rebuilds, 1);
}

TEST_F(Registry, IndexWithoutALiveScreenOrOutOfRangeDoesNothing) {
    // Two valid indexes without a registered screen, then one below the range, the first above it
    // and one far above.
    for (int index : {int(CalibratePageIndex), int(TuningPageIndex), -1, kPageCount, 1000}) {
        Global::currentPageIndex = index;
        selectOuterSetState();
        selectShowProgress(true);
        selectNewReading();
        EXPECT_EQ(selectCurrentInstance(), nullptr) << index;
        EXPECT_FALSE(Global::isShowProgress) << index;
    }
}

TEST_F(Registry, AScreenGoneIsNoLongerReachedButItsSuccessorStays) {
    FakeScreen older;
    FakeScreen newer;
    ScreenRegistry::registerScreen(HomePageIndex, &older);
    ScreenRegistry::registerScreen(HomePageIndex, &newer);   // the new screen is built first
    // Removal must compare the screen as well as the index. Clearing the place by index alone
    // would drop the newer screen that has already taken it over.
    ScreenRegistry::unregisterScreen(HomePageIndex, &older); // then the old one goes
    EXPECT_EQ(ScreenRegistry::currentInstance(HomePageIndex), &newer);
    ScreenRegistry::unregisterScreen(HomePageIndex, &newer);
    EXPECT_EQ(ScreenRegistry::currentInstance(HomePageIndex), nullptr);
}

TEST_F(Registry, SpinnerShowsForOneSecondAndThenRebuildsWhateverIsShowing) {
    showScreen(HomePageIndex);
    FakeScreen chart;
    ScreenRegistry::registerScreen(ChartPageIndex, &chart);
    selectShowProgressDuration();
    EXPECT_TRUE(Global::isShowProgress);
    Global::currentPageIndex = ChartPageIndex; // the user changes screens meanwhile
    clock.advance(999);
    EXPECT_TRUE(Global::isShowProgress);
    clock.advance(1);
    EXPECT_FALSE(Global::isShowProgress);
    EXPECT_EQ(chart.rebuilds, 1);
}

// A second request does not prolong the spinner: at 1000 ms the first timer hides it, though the
// second was started at 500 ms.
TEST_F(Registry, TheFirstOfTwoSpinnerTimersHidesIt) {
    showScreen();
    selectShowProgressDuration();
    clock.advance(500);
    selectShowProgressDuration();
    clock.advance(500);
    EXPECT_FALSE(Global::isShowProgress);
}

TEST_F(Registry, ResetGivesTheStartValues) {
    Global::meter().powerDisplay = QStringLiteral("OverFlow");
    // Fields are first set to other values, so that the checks after the reset do not pass merely
    // because nothing had touched them.
    Global::meter().coordinate.axisData = Global::axisRange40W;
    Global::meter().colorRangeBt2 = 0xFF000000;
    Global::reset();
    EXPECT_EQ(Global::meter().powerDisplay, QStringLiteral("---- "));
    EXPECT_EQ(Global::meter().coordinate.axisData.toString(),
              QStringLiteral("CooConfig{maxX: 20.0, minX: 0.0, maxY: 10.0, minY: 0.0}"));
    EXPECT_EQ(Global::meter().colorRangeBt2, kRangeButtonIdleColor);
    EXPECT_EQ(Global::meter().rangeLabel0, QStringLiteral("200mW"));
    EXPECT_EQ(Global::meter().waveLengthIndex, 50);
}
} // namespace
