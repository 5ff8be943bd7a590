// The histogram beside the explorable chart: its bars at the rows of their powers, the tallest
// one's count and the mean line, the chart area narrowed for it and left alone without it.
#include "chart/chart_explorer.h"
#include "histogram_pixels.h"
#include "l10n.h"
#include "power_series.h"

#include <QApplication>
#include <QKeyEvent>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace uitest {
namespace {

// Pure red, so the bars can't pass for the amber mean line, which needs green above 150, or for
// the grey count, whose channels must lie within 20 of each other.
const QColor kCurve(255, 0, 0);

class ChartHistogram : public ::testing::Test {
protected:
    void SetUp() override {
        S::load(QStringLiteral("en"));
        // 750 rows at 2.0 .. 2.2 mW, then 250 at 8 mW (7.5 .. 10 s): 19 bins of 6/19 mW, the
        // first with 750 rows, the last with 250, none between.
        for (int i = 0; i < 1000; ++i)
            series.append(i * 0.01, i >= 750 ? 8.0 : 2.0 + 0.1 * (i % 3), 3, 1064);
        chart.resize(760, 420);
        chart.setCurveColor(kCurve);
        chart.setSeries(&series);
    }
    // sendEvent delivers the key to the chart before it returns, so a test can check the new state
    // on the next line without running an event loop.
    void press(int key) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(&chart, &event);
    }

    // Declared before the chart, which is handed its address in SetUp: members are destroyed in
    // reverse order, so the series outlives the chart.
    PowerSeries series;
    ChartExplorer chart;
};

TEST_F(ChartHistogram, BarsStandAtTheirPowersWithTheTallestLongest) {
    // Taken while the histogram is still off, as the width that the narrowed area is compared
    // with.
    const QRectF wide = chart.chartArea();
    chart.setHistogramShown(true);
    const QRectF panel = chart.histogramArea();
    ASSERT_FALSE(panel.isEmpty());
    EXPECT_LT(chart.chartArea().width(), wide.width());
    EXPECT_GT(panel.left(), chart.chartArea().right());
    EXPECT_LE(panel.right(), chart.width());
    const QImage image = chart.renderImage(1.0);
    // Bars grow rightwards from the panel's left edge, so 4 pixels in, even a short one covers the
    // probe. 2.15 and 7.85 mW lie near the middles of the first bin (2.0 .. 2.316) and the last
    // (7.684 .. 8.0).
    const double x = panel.left() + 4.0;
    EXPECT_TRUE(isBar(image, {x, rowOf(chart, 2.15)}, kCurve));
    EXPECT_TRUE(isBar(image, {x, rowOf(chart, 7.85)}, kCurve));
    EXPECT_FALSE(isBar(image, {x, rowOf(chart, 5.0)}, kCurve)) << "no reading between";
    // 250 rows make a bar a third as long as 750.
    const double far = panel.left() + panel.width() * 0.5;
    EXPECT_TRUE(isBar(image, {far, rowOf(chart, 2.15)}, kCurve));
    EXPECT_FALSE(isBar(image, {far, rowOf(chart, 7.85)}, kCurve));
    EXPECT_TRUE(isBar(image, {panel.left() + panel.width() * 0.2, rowOf(chart, 7.85)}, kCurve));

    // The mean (3.575 mW) in the marks' amber across the panel.
    bool amber = false;
    const int meanRow = int(rowOf(chart, 0.75 * 2.1 + 0.25 * 8.0));
    // One row either side allows for rowOf being cut to a whole pixel.
    for (int y = meanRow - 1; y <= meanRow + 1; ++y) {
        const QColor c = image.pixelColor(int(panel.right() - 4.0), y);
        amber = amber || (c.red() > 200 && c.green() > 150 && c.blue() < 130);
    }
    EXPECT_TRUE(amber);
    // The count "750" in light grey right of the longest bar.
    bool text = false;
    const int tallRow = int(rowOf(chart, 2.15));
    for (int y = tallRow - 6; y <= tallRow + 6; ++y)
        for (int px = int(far); px < int(panel.right()); ++px) {
            const QColor c = image.pixelColor(px, y);
            // The scan starts inside the longest bar, so brightness alone would not do: nearly
            // equal channels rule out its red, and red above 90 rules out dark pixels.
            text = text || (c.red() > 90 && std::abs(c.red() - c.green()) < 20 &&
                            std::abs(c.green() - c.blue()) < 20);
        }
    EXPECT_TRUE(text);
}

TEST_F(ChartHistogram, OffLeavesTheChartAsItWas) {
    const QImage before = chart.renderImage(1.0);
    const QRectF area = chart.chartArea();
    chart.setHistogramShown(true);
    // Without this check the test would also pass if switching the histogram on drew nothing.
    EXPECT_NE(chart.renderImage(1.0), before);
    chart.setHistogramShown(false);
    EXPECT_EQ(chart.chartArea(), area);
    EXPECT_TRUE(chart.histogramArea().isEmpty());
    EXPECT_EQ(chart.renderImage(1.0), before);
}

TEST_F(ChartHistogram, TheHKeyTogglesIt) {
    QSignalSpy toggled(&chart, &ChartExplorer::histogramShownChanged);
    const double from = chart.visibleFromS();
    press(Qt::Key_H);
    EXPECT_TRUE(chart.histogramShown());
    press(Qt::Key_H);
    EXPECT_FALSE(chart.histogramShown());
    // Stops the test here on a wrong count, since at(0) below needs a recorded signal.
    ASSERT_EQ(toggled.count(), 2);
    EXPECT_TRUE(toggled.at(0).at(0).toBool());
    EXPECT_DOUBLE_EQ(chart.visibleFromS(), from) << "the span stays";
}

TEST_F(ChartHistogram, CountsOnlyTheRowsInView) {
    // With the axis fixed, 7.85 mW keeps its place on the scale when the span changes, so the same
    // power can be probed before and after.
    chart.setPowerAxis(AxisData{}); // 0 .. 10 mW, whatever is in view
    chart.setHistogramShown(true);
    const QRectF panel = chart.histogramArea();
    const double x = panel.left() + 4.0;
    EXPECT_TRUE(isBar(chart.renderImage(1.0), {x, rowOf(chart, 7.85)}, kCurve));
    // The first 5 s are all near 2 mW: bars there, none at 8 mW.
    chart.setTimeSpan(0.0, 5.0);
    ASSERT_DOUBLE_EQ(chart.visibleToS(), 5.0);
    const QImage image = chart.renderImage(1.0);
    EXPECT_FALSE(isBar(image, {x, rowOf(chart, 7.85)}, kCurve));
    bool low = false;
    // Rows grow downwards, so the higher power gives the smaller y and starts the loop. The
    // readings in view now span only 2.0 .. 2.2 mW, so the test accepts a bar on any row from 2.3
    // down to 1.7.
    for (int y = int(rowOf(chart, 2.3)); y <= int(rowOf(chart, 1.7)); ++y)
        low = low || isBar(image, {x, double(y)}, kCurve);
    EXPECT_TRUE(low);
}

class HistogramRoom : public ChartHistogram, public ::testing::WithParamInterface<QSize> {};

TEST_P(HistogramRoom, StaysInsideTheWidgetAndClearOfTheAxesLabels) {
    for (const char* language : {"en", "zh"}) {
        SCOPED_TRACE(language);
        S::load(QString::fromLatin1(language));
        chart.resize(GetParam());
        chart.setHistogramShown(true);
        const QRectF panel = chart.histogramArea();
        // contains() is false for a null rectangle, so a panel that was dropped for lack of room
        // fails here; the intersection checks below would let it pass.
        EXPECT_TRUE(QRectF(chart.rect()).contains(panel));
        const QRectF area = chart.chartArea();
        const ChartLabels labels = chart.axesLabels();
        QList<ChartLabel> all = labels.timeLabels + labels.powerLabels;
        all << labels.timeTitle << labels.powerTitle;
        // The label rectangles are relative to the chart area's bottom left corner, so each is
        // moved into widget coordinates before it is compared with the panel.
        for (const ChartLabel& label : all)
            EXPECT_FALSE(label.rect.translated(area.bottomLeft()).intersects(panel))
                << label.text.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, HistogramRoom,
                         ::testing::Values(QSize(760, 420), QSize(1100, 640), QSize(320, 160)));

} // namespace
} // namespace uitest
