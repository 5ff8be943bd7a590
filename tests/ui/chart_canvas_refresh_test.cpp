// The chart canvas repaints at a screen refresh only when something it shows has changed: the
// screen refreshes at every reading and twice per flash of the data indicator.
#include "axis_range.h"
#include "chart/chart_canvas.h"
#include "chart/coordinate_system.h"
#include "global.h"
#include "l10n.h"
#include "manual_clock.h"
#include "point_value.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPaintEvent>
#include <QRegion>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace {
// Counts the paint events a widget receives and keeps the region of the last.
class PaintCounter final : public QObject {
public:
    // The tests set this back to zero once the canvas has settled, so it counts what their own
    // changes cause.
    int paints = 0;
    QRegion lastRegion;

protected:
    // Watches the events from outside, so the canvas needs no counting code of its own.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++paints;
            // Copied, because the event does not outlive its delivery.
            lastRegion = static_cast<QPaintEvent*>(event)->region();
        }
        // False passes the event on; true would swallow it and the canvas would never paint.
        return false;
    }
};

// One thing the canvas shows, and how to change it. Changes to global state ignore the points they
// are handed.
struct Change {
    const char* name;
    std::function<void(PointValues&)> apply;
    bool wholeCanvas; // false: only the chart area, where the curve is drawn
};

class ChartCanvasRefresh : public ::testing::TestWithParam<Change> {
protected:
    // Brings the canvas to rest: shown, painted, and with no frame running. Without that, paints
    // left over from the start would be counted as answers to a test's change.
    void SetUp() override {
        S::load(QStringLiteral("en"));
        Global::reset();
        Global::size = QSizeF(400.0, 150.0);
        points.points = {{0.0, 10.0}, {200.0, 90.0}, {400.0, 40.0}};
        canvas.installEventFilter(&counter);
        canvas.refresh();
        canvas.show();
        settle();
        // If the canvas had never painted, a count of zero later on would prove nothing.
        ASSERT_GT(counter.paints, 0);
        // The first frame ends quietly: the next change is shown at once.
        clock.advance(ChartCanvas::kFrameMilliseconds);
        ASSERT_EQ(clock.pending(), 0U);
        counter.paints = 0;
    }
    // The language and the global state outlive a test, so they are put back for the next one.
    void TearDown() override {
        S::load(QStringLiteral("en"));
        Global::reset();
    }

    // Delivers the waiting update requests now, so that the paints have happened before they are
    // counted.
    static void settle() {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }

    // The order matters: the canvas is built from the clock, points and coordinate system, so they
    // are declared before it and destroyed after it.
    ManualClock clock;
    PointValues points;
    CoordinateSystem coordinate{Global::meter().coordinate};
    ChartCanvas canvas{points, coordinate, clock};
    PaintCounter counter;
};

// A refresh alone costs nothing: the canvas has to notice that what it shows is unchanged.
TEST_F(ChartCanvasRefresh, NothingChangedNoRepaint) {
    canvas.refresh();
    settle();
    EXPECT_EQ(counter.paints, 0);
}

// The second refresh finds nothing new, so two refreshes after one change still give one paint.
TEST_P(ChartCanvasRefresh, AChangeRepaintsOnce) {
    GetParam().apply(points);
    canvas.refresh();
    canvas.refresh();
    settle();
    EXPECT_EQ(counter.paints, 1);
    if (GetParam().wholeCanvas) {
        EXPECT_EQ(counter.lastRegion, QRegion(canvas.rect()));
    } else {
        EXPECT_TRUE(counter.lastRegion.contains(canvas.chartArea().toAlignedRect()));
        // The strip along the top lies outside the chart area, so a repaint of the whole canvas
        // would touch it.
        EXPECT_FALSE(counter.lastRegion.intersects(QRect(0, 0, canvas.width(), 10)));
    }
}

// Points and marks touch the curve's area only; axes, size, colour and language need the whole
// canvas. "MovedPoint" keeps the number of points and moves one from 90 to 91, so comparing counts
// would miss it.
INSTANTIATE_TEST_SUITE_P(
    Inputs, ChartCanvasRefresh,
    ::testing::Values(
        Change{"NewPoint", [](PointValues& p) { p.points.append(QPointF(400.0, 70.0)); }, false},
        Change{"MovedPoint", [](PointValues& p) { p.points[1].setY(91.0); }, false},
        Change{"NewMark",
               [](PointValues& p) {
                   RunMark mark;
                   mark.number = 1;
                   p.marks.append({200.0, mark});
               },
               false},
        Change{"AxisRange",
               [](PointValues&) { Global::meter().coordinate.axisData = Global::axisRange20mW; },
               true},
        Change{"TimeAxis", [](PointValues&) { Global::meter().singleMaxX = 40.4; }, true},
        Change{"ChartSize", [](PointValues&) { Global::size = QSizeF(420.0, 150.0); }, true},
        Change{"CurveColour", [](PointValues&) { Global::powerChartColor = 0xFF00FF00; }, true},
        Change{"Language", [](PointValues&) { S::load(QStringLiteral("zh")); }, true}),
    [](const auto& info) { return std::string(info.param.name); });

// A burst of changes within one frame is shown once, at the end of the frame.
class ChartCanvasPacing : public ::testing::Test {
protected:
    // No refresh is made here, so a test's first addPoint() is the first change and opens the
    // first frame.
    void SetUp() override {
        S::load(QStringLiteral("en"));
        Global::reset();
        Global::size = QSizeF(400.0, 150.0);
        canvas->installEventFilter(&counter);
        canvas->show();
        settle();
        counter.paints = 0;
    }
    void TearDown() override { Global::reset(); }

    static void settle() {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    // Adds a point whose x is its index and lets any repaint happen at once, so the count is
    // current after each call.
    void addPoint(double y) {
        points.points.append(QPointF(double(points.points.size()), y));
        canvas->refresh();
        settle();
    }

    ManualClock clock;
    PointValues points;
    CoordinateSystem coordinate{Global::meter().coordinate};
    // Held by pointer so that a test can destroy the canvas while a frame is still running.
    std::unique_ptr<ChartCanvas> canvas = std::make_unique<ChartCanvas>(points, coordinate, clock);
    PaintCounter counter;
};

// The first point paints at once and opens a frame. The next two wait, and the end of the frame
// shows both in one paint, which makes two in all.
TEST_F(ChartCanvasPacing, TheFirstChangeShowsAtOnceAndABurstAtTheEndOfTheFrame) {
    addPoint(10.0);
    EXPECT_EQ(counter.paints, 1);
    addPoint(20.0);
    addPoint(30.0);
    EXPECT_EQ(counter.paints, 1);

    clock.advance(ChartCanvas::kFrameMilliseconds);
    settle();
    EXPECT_EQ(counter.paints, 2);

    // A quiet frame ends the pacing: nothing more is scheduled, and the next change shows at once.
    clock.advance(ChartCanvas::kFrameMilliseconds);
    settle();
    EXPECT_EQ(counter.paints, 2);
    EXPECT_EQ(clock.pending(), 0U);
    addPoint(40.0);
    EXPECT_EQ(counter.paints, 3);
}

// The second point leaves a repaint waiting for the end of the frame. The canvas is destroyed
// before that, so the timer must not reach it.
TEST_F(ChartCanvasPacing, AFrameEndingAfterTheScreenWasLeftDoesNothing) {
    addPoint(10.0);
    addPoint(20.0);
    canvas.reset();
    clock.advance(ChartCanvas::kFrameMilliseconds);
    EXPECT_EQ(clock.pending(), 0U);
}
} // namespace
