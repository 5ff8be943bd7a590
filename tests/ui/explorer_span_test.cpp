// The explorable chart's view span: zoom keeps the time under the pointer, pan moves by chart
// widths, a box zooms time and power, and the limits hold the view near the data.
#include "chart/explorer_span.h"

#include <functional>
#include <gtest/gtest.h>
#include <ostream>
#include <string>

namespace {
// Rows from 0 s to 100 s; the narrowest span is 0.04 s (four rows at 10 ms).
constexpr double kFirst = 0.0;
constexpr double kLast = 100.0;
constexpr double kMinSpan = 0.04;

struct SpanCase {
    const char* name;
    double startFrom;
    double startTo;
    std::function<void(ExplorerSpan&)> act;
    double expectedFrom;
    double expectedTo;
    bool powerZoomed = false;
};

void PrintTo(const SpanCase& c, std::ostream* os) {
    *os << c.name;
}

class ExplorerSpanTest : public ::testing::TestWithParam<SpanCase> {};

TEST_P(ExplorerSpanTest, EndsWhereExpected) {
    const SpanCase& c = GetParam();
    ExplorerSpan span;
    span.setData(kFirst, kLast, kMinSpan);
    span.setTimeSpan(c.startFrom, c.startTo);
    c.act(span);
    EXPECT_NEAR(span.fromS(), c.expectedFrom, 1e-9);
    EXPECT_NEAR(span.toS(), c.expectedTo, 1e-9);
    EXPECT_EQ(span.powerZoomed(), c.powerZoomed);
}

const SpanCase kCases[] = {
    // 10..30 s, pointer at a quarter (15 s): half the width, 15 s stays at a quarter.
    {"ZoomInKeepsTimeUnderPointer", 10, 30, [](ExplorerSpan& s) { s.zoomAt(0.25, 0.5); }, 12.5,
     22.5},
    {"ZoomOutKeepsTimeUnderPointer", 40, 50, [](ExplorerSpan& s) { s.zoomAt(0.8, 2.0); }, 32.0,
     52.0},
    {"ZoomInStopsAtAFewRows", 10, 11, [](ExplorerSpan& s) { s.zoomAt(0.5, 1e-6); }, 10.48, 10.52},
    {"ZoomOutStopsAtTheWholeSeries", 10, 30, [](ExplorerSpan& s) { s.zoomAt(0.5, 100.0); }, 0.0,
     100.0},
    {"PanMovesByWidths", 10, 30, [](ExplorerSpan& s) { s.panBy(0.5); }, 20.0, 40.0},
    {"PanStopsHalfAViewBeforeTheStart", 10, 30, [](ExplorerSpan& s) { s.panBy(-10.0); }, -10.0,
     10.0},
    {"PanStopsHalfAViewAfterTheEnd", 10, 30, [](ExplorerSpan& s) { s.panBy(10.0); }, 90.0, 110.0},
    {"BoxZoomsTimeAndPower", 0, 100, [](ExplorerSpan& s) { s.zoomToBox(0.6, 0.2, 5.0, 1.0); }, 20.0,
     60.0, true},
    {"TinyBoxStaysAFewRowsWide", 10, 30, [](ExplorerSpan& s) { s.zoomToBox(0.5, 0.5, 1.0, 2.0); },
     20.0, 20.04, true},
    {"ShowAllResetsPower", 10, 30,
     [](ExplorerSpan& s) {
         s.zoomToBox(0.1, 0.2, 1.0, 2.0);
         s.showAll();
     },
     0.0, 100.0},
    {"ReversedSpanIsTurnedRound", 30, 10, [](ExplorerSpan&) {}, 10.0, 30.0},
};

INSTANTIATE_TEST_SUITE_P(Span, ExplorerSpanTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ExplorerSpanLimits, ShortSeriesStaysInView) {
    ExplorerSpan span;
    span.setData(5.0, 5.01, 1.0);
    span.showAll();
    EXPECT_LE(span.fromS(), 5.0);
    EXPECT_GE(span.toS(), 5.01);
    span.panBy(100.0);
    EXPECT_LE(span.fromS(), 5.0);
    EXPECT_GE(span.toS(), 5.01);
}

TEST(ExplorerSpanLimits, BoxPowerIsKept) {
    ExplorerSpan span;
    span.setData(kFirst, kLast, kMinSpan);
    span.showAll();
    span.zoomToBox(0.0, 0.5, 4.0, 2.0);
    EXPECT_DOUBLE_EQ(span.powerLowMw(), 2.0);
    EXPECT_DOUBLE_EQ(span.powerHighMw(), 4.0);
}
} // namespace
