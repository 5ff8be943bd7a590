// The chart screen with several meters: the corner button switches between the shown meter's
// curve and every meter's on one power axis, each in its colour with a legend naming the meters;
// a meter whose link dropped shows a gap in its curve.
#include "chart/chart_canvas.h"
#include "chart/chart_legend.h"
#include "chart_overlay_fixture.h"
#include "screens/chart_freeze.h"
#include "screens/chart_overlay.h"
#include "theme.h"
#include "widgets/icon_button.h"

#include <QPainter>
#include <set>

namespace uitest {
namespace {

// Whether `pixel` is `color` drawn over black at some strength (an antialiased line's edge).
bool shows(QColor pixel, QColor color) {
    const int top = std::max({pixel.red(), pixel.green(), pixel.blue()});
    if (top < 90)
        return false;
    const int full = std::max({color.red(), color.green(), color.blue()});
    const auto near = [&](int got, int want) {
        return std::abs(got * full - want * top) <= 30 * top;
    };
    return near(pixel.red(), color.red()) && near(pixel.green(), color.green()) &&
           near(pixel.blue(), color.blue());
}

// The pixels of `color` within `rect`.
int pixelsOf(const QImage& image, QColor color, const QRect& rect) {
    int count = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            count += shows(image.pixelColor(x, y), color);
    return count;
}

class ChartOverlayTest : public ChartOverlayFixture {
protected:
    // The canvas drawn over black.
    [[nodiscard]] QImage render(Chart& chart) const {
        QImage image(chart.canvas()->size(), QImage::Format_ARGB32);
        image.fill(Qt::black);
        QPainter painter(&image);
        chart.canvas()->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    }
    [[nodiscard]] static QRect area(Chart& chart) {
        return chart.canvas()->chartArea().toAlignedRect();
    }
    // The canvas row of `mw` on the chart's power axis.
    [[nodiscard]] static int rowOf(Chart& chart, double mw) {
        const QRectF a = chart.canvas()->chartArea();
        const double top = chart.canvas()->overlay() ? chart.canvas()->overlay()->axis.maxY
                                                     : Global::meter().coordinate.axisData.maxY;
        return int(a.bottom() - mw / top * a.height());
    }
    void allMeters(Chart& chart) {
        ASSERT_TRUE(chart.overlay()->button()->isVisible());
        chart.overlay()->button()->click();
        ASSERT_TRUE(chart.overlay()->active());
    }
};

TEST_F(ChartOverlayTest, OneMeterHasNoButtonAndTheChartAsEver) {
    feed({0}, 20);
    Chart& chart = showOverlayChart();
    ASSERT_NE(chart.overlay(), nullptr);
    EXPECT_FALSE(chart.overlay()->button()->isVisible());
    EXPECT_FALSE(chart.overlay()->legend()->isVisible());
    EXPECT_FALSE(chart.canvas()->overlay().has_value());
    // The choice alone draws nothing more while the run has one meter.
    meters->setChartsAll(true);
    chart.outerSetState();
    EXPECT_FALSE(chart.overlay()->active());
    EXPECT_FALSE(chart.canvas()->overlay().has_value());
}

TEST_F(ChartOverlayTest, WithoutASetOfMetersTheScreenHasNoOverlay) {
    EXPECT_EQ(showChart().overlay(), nullptr);
}

TEST_F(ChartOverlayTest, AllMetersDrawsEveryCurveInItsColourOnOneAxisWithALegend) {
    ASSERT_NO_FATAL_FAILURE(addMeters(2));
    feed({0, 1}, 30);
    Chart& chart = showOverlayChart();
    ChartOverlay& overlay = *chart.overlay();
    EXPECT_FALSE(overlay.button()->isChecked());
    EXPECT_EQ(overlay.button()->toolTip(), S::current().chartAllMeters());
    ASSERT_NO_FATAL_FAILURE(allMeters(chart));
    EXPECT_TRUE(overlay.button()->isChecked());
    EXPECT_EQ(overlay.button()->toolTip(), S::current().chartShownMeter());

    // Meter 1's 37.7 mW sets the axis (50 mW); the first meter's 7.3 mW is placed on it too.
    const std::optional<CurveOverlay>& curves = chart.canvas()->overlay();
    ASSERT_TRUE(curves.has_value());
    EXPECT_DOUBLE_EQ(curves->axis.maxY, 50.0);
    EXPECT_EQ(curves->axis.unit, QStringLiteral("mW"));
    ASSERT_EQ(curves->curves.size(), 2);
    const QColor shownColor = Theme::color(Global::powerChartColor);
    const QColor otherColor = Theme::color(ChartOverlay::colorOf(*meters, 1));
    EXPECT_EQ(curves->curves.last().color, Global::powerChartColor) << "the shown meter on top";
    EXPECT_NE(otherColor, shownColor);
    const double height = Global::size.height();
    EXPECT_NEAR(curves->curves.last().points.last().y(), 7.3 / 50.0 * height, 1e-6);
    EXPECT_NEAR(curves->curves.first().points.last().y(), 37.7 / 50.0 * height, 1e-6);

    const QImage image = render(chart);
    const QRect chartArea = area(chart);
    const auto band = [&](double mw) {
        return QRect(chartArea.left(), rowOf(chart, mw) - 2, chartArea.width(), 5);
    };
    EXPECT_GT(pixelsOf(image, shownColor, band(7.3)), 50);
    EXPECT_GT(pixelsOf(image, otherColor, band(37.7)), 50);
    EXPECT_EQ(pixelsOf(image, otherColor, band(7.3)), 0);
    EXPECT_EQ(pixelsOf(image, shownColor, band(37.7)), 0);

    ChartLegend& legend = *overlay.legend();
    EXPECT_TRUE(legend.isVisible());
    EXPECT_EQ(legend.entries(),
              (QList<ChartLegend::Entry>{{Global::powerChartColor, meters->name(0)},
                                         {ChartOverlay::colorOf(*meters, 1), meters->name(1)}}));
    EXPECT_EQ(legend.shownNames(), (QStringList{meters->name(0), meters->name(1)}));
}

TEST_F(ChartOverlayTest, ShownMeterDrawsTheShownMetersCurveAlone) {
    ASSERT_NO_FATAL_FAILURE(addMeters(2));
    feed({0, 1}, 30);
    Chart& chart = showOverlayChart();
    ASSERT_NO_FATAL_FAILURE(allMeters(chart));
    chart.overlay()->button()->click();
    EXPECT_FALSE(chart.overlay()->active());
    EXPECT_FALSE(chart.canvas()->overlay().has_value());
    EXPECT_FALSE(chart.overlay()->legend()->isVisible());

    // The first meter's own axis again (10 mW), and only its curve; the meter places its points
    // at the chart's height from its next reading.
    feed({0, 1}, 2);
    const QImage image = render(chart);
    const QRect chartArea = area(chart);
    EXPECT_GT(pixelsOf(image, Theme::color(Global::powerChartColor),
                       QRect(chartArea.left(), rowOf(chart, 7.3) - 2, chartArea.width(), 5)),
              50);
    EXPECT_EQ(pixelsOf(image, Theme::color(ChartOverlay::colorOf(*meters, 1)), chartArea), 0);
}

TEST_F(ChartOverlayTest, TheChoiceIsKeptForTheRunAndTheFrozenViewShowsTheShownMeter) {
    ASSERT_NO_FATAL_FAILURE(addMeters(2));
    feed({0, 1}, 10);
    ASSERT_NO_FATAL_FAILURE(allMeters(showOverlayChart()));
    showHome();
    Chart& chart = showOverlayChart();
    EXPECT_TRUE(chart.overlay()->active());
    EXPECT_TRUE(chart.canvas()->overlay().has_value());

    chart.freeze()->setFrozen(true);
    EXPECT_FALSE(chart.overlay()->button()->isVisible());
    EXPECT_FALSE(chart.overlay()->legend()->isVisible());
    chart.freeze()->setFrozen(false);
    EXPECT_TRUE(chart.overlay()->button()->isVisible());
    EXPECT_TRUE(chart.overlay()->legend()->isVisible());
}

// Meter 1 reads 37.7 mW, loses its link and reads 17.7 mW once it is back: no line joins the two
// pieces, so nothing of its colour lies between them.
TEST_F(ChartOverlayTest, AMeterWhoseLinkDroppedShowsAGap) {
    ASSERT_TRUE(Reconnector::saveSetting(store, true));
    ASSERT_NO_FATAL_FAILURE(addMeters(2));
    feed({0, 1}, 30);
    central->dropLink(addresses()[1]);
    feed({0}, 5);
    ASSERT_FALSE(meters->display(1).isConnected);
    for (int i = 0; i < 50 && !meters->display(1).isConnected; ++i)
        feed({0}, 1);
    ASSERT_TRUE(meters->display(1).isConnected);
    meterPower[1] = 17.7;
    feed({0, 1}, 30);

    Chart& chart = showOverlayChart();
    ASSERT_NO_FATAL_FAILURE(allMeters(chart));
    const ChartCurve& curve = chart.canvas()->overlay()->curves.first();
    EXPECT_EQ(curve.segmentStarts, QList<qsizetype>{30});
    const QImage image = render(chart);
    const QRect chartArea = area(chart);
    const QColor color = Theme::color(ChartOverlay::colorOf(*meters, 1));
    EXPECT_GT(pixelsOf(image, color,
                       QRect(chartArea.left(), rowOf(chart, 37.7) - 2, chartArea.width(), 5)),
              20);
    EXPECT_GT(pixelsOf(image, color,
                       QRect(chartArea.left(), rowOf(chart, 17.7) - 2, chartArea.width(), 5)),
              20);
    // Rows grow downwards: 33 mW lies above 22 mW.
    const int above = rowOf(chart, 33.0);
    EXPECT_EQ(
        pixelsOf(image, color,
                 QRect(chartArea.left(), above, chartArea.width(), rowOf(chart, 22.0) - above)),
        0)
        << "a line across the gap";
}

TEST_F(ChartOverlayTest, EveryMeterHasAColourOfItsOwn) {
    ASSERT_NO_FATAL_FAILURE(addMeters(4));
    std::set<std::uint32_t> colors;
    for (int i = 0; i < 4; ++i)
        colors.insert(ChartOverlay::colorOf(*meters, i));
    EXPECT_EQ(colors.size(), 4U);
    EXPECT_EQ(ChartOverlay::colorOf(*meters, 0), Global::powerChartColor);
    // A chart colour of the palette's own is not given to a second meter.
    Global::powerChartColor = Theme::meterCurves[1];
    colors.clear();
    for (int i = 0; i < 4; ++i)
        colors.insert(ChartOverlay::colorOf(*meters, i));
    EXPECT_EQ(colors.size(), 4U);
}

struct Fit {
    const char* language;
    QSize size;
};

class ChartOverlayFit : public ChartOverlayTest, public ::testing::WithParamInterface<Fit> {};

// Four meters with long names: the legend stays in the row above the chart, between the titles
// and the corner buttons, the names shortened to fit.
TEST_P(ChartOverlayFit, TheLegendFitsBesideTheTitlesAndTheButtons) {
    S::load(QString::fromLatin1(GetParam().language));
    ASSERT_NO_FATAL_FAILURE(addMeters(4));
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(meters->rename(i, QStringLiteral("Beam splitter output %1 far side").arg(i)));
    feed({0, 1, 2, 3}, 10);
    Chart& chart = showOverlayChart(GetParam().size);
    ASSERT_NO_FATAL_FAILURE(allMeters(chart));
    QApplication::processEvents();
    const ChartLegend& legend = *chart.overlay()->legend();
    ASSERT_TRUE(legend.isVisible());
    const QRect box = legend.geometry();
    const int titles = chart.canvas()->x() + int(std::ceil(chart.canvas()->titlesRight()));
    EXPECT_GT(box.left(), titles);
    EXPECT_LT(box.right(), chart.overlay()->button()->x());
    EXPECT_GE(box.top(), 0);
    EXPECT_LE(box.bottom(), chart.canvas()->y() + int(chart.canvas()->chartArea().top()));
    EXPECT_LE(legend.sizeHint().width(), box.width());
    ASSERT_EQ(legend.shownNames().size(), 4);
    for (const QString& name : legend.shownNames()) {
        EXPECT_TRUE(name.endsWith(QChar(0x2026))) << name.toStdString();
        EXPECT_GT(name.size(), 3) << "still readable: " << name.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, ChartOverlayFit,
                         ::testing::Values(Fit{"en", QSize(1152, 864)}, Fit{"en", QSize(800, 600)},
                                           Fit{"zh", QSize(1152, 864)}, Fit{"zh", QSize(800, 600)}),
                         [](const auto& info) {
                             return std::string(info.param.language) + "_" +
                                    std::to_string(info.param.size.width());
                         });

} // namespace
} // namespace uitest
