// The measuring screens' buttons and values: range, hold, clear, refresh rate, zero, accumulate,
// and what the labels show.
#include "screens/chart_reading_row.h"
#include "screens/reading_line.h"
#include "ui_fixture.h"
#include "widgets/busy_spinner.h"
#include "widgets/icon_button.h"
#include "widgets/range_buttons.h"

#include <QLabel>
#include <cmath>

using namespace uitest;

namespace {

// Clicks the buttons of the measuring screens and compares the shared meter state, the commands
// recorded as sent and the texts and colours on show. The parameterised tests run on both the home
// and the chart screen, and small helpers hide that the two keep their reading, hold marker and
// flash in different widgets. Values set before a screen is shown are picked up when it is built;
// a test that changes displayed values under a screen already showing calls selectOuterSetState()
// to have it rebuilt.
class ScreensTest : public UiFixture, public ::testing::WithParamInterface<int> {};

std::string pageParamName(const ::testing::TestParamInfo<int>& info) {
    return pageName(info.param);
}

// The frame must be a home or a chart screen: whatever is not a HomePage is taken for a Chart, and
// the result of that second cast is used unchecked. readingOf() and flashOf() follow the same
// rule.
QLabel* holdMarkerOf(ScreenFrame& frame) {
    if (auto* home = qobject_cast<HomePage*>(&frame))
        return home->readingLine()->holdMarker();
    return qobject_cast<Chart*>(&frame)->readingRow()->holdMarker();
}

QLabel* readingOf(ScreenFrame& frame) {
    if (auto* home = qobject_cast<HomePage*>(&frame))
        return home->readingLine()->reading();
    return qobject_cast<Chart*>(&frame)->readingRow()->reading();
}

QLabel* flashOf(ScreenFrame& frame) {
    if (auto* home = qobject_cast<HomePage*>(&frame))
        return home->readingLine()->flash();
    return qobject_cast<Chart*>(&frame)->readingRow()->flash();
}

INSTANTIATE_TEST_SUITE_P(Pages, ScreensTest, ::testing::Values(HomePageIndex, ChartPageIndex),
                         pageParamName);

// --- Range buttons

struct RangeCase {
    int page;
    // Place in the row, not the number in the command: positions 0, 1, 2 and 3 send SRA3, SRA0,
    // SRA1 and SRA2.
    int position;
    const char* command;
};

class RangeButtonTest : public UiFixture, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(RangeButtonTest, PressWhileConnectedSendsTheRangeCommandOnly) {
    ScreenFrame& page = showPage(GetParam().page);
    Global::meter().isConnected = true;
    IconButton* button = page.rangeButtons()->button(GetParam().position);
    const std::uint32_t before = button->iconColor();

    button->click();

    // Comparing the whole list also rules out a second command sent by the same click.
    EXPECT_EQ(sentCommands(), QStringList{QString::fromLatin1(GetParam().command)});
    // The colour follows only when the meter reports its new range.
    EXPECT_EQ(button->iconColor(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Positions, RangeButtonTest,
    ::testing::Values(RangeCase{HomePageIndex, 0, "SRA3"}, RangeCase{HomePageIndex, 1, "SRA0"},
                      RangeCase{HomePageIndex, 2, "SRA1"}, RangeCase{HomePageIndex, 3, "SRA2"},
                      RangeCase{ChartPageIndex, 0, "SRA3"}, RangeCase{ChartPageIndex, 3, "SRA2"}),
    [](const ::testing::TestParamInfo<RangeCase>& info) {
        // Both parts are needed for a unique test name, since SRA3 and SRA2 occur on both pages.
        return pageName(info.param.page) + "_" + info.param.command;
    });

TEST_P(ScreensTest, RangeButtonsWithTheLinkDownSendNothingAndKeepTheirColours) {
    ScreenFrame& page = showPage(GetParam());
    for (int position = 0; position < 4; ++position) {
        page.rangeButtons()->button(position)->click();
        EXPECT_EQ(page.rangeButtons()->button(position)->iconColor(), kRangeButtonIdleColor);
    }
    // Lets delayed work run as well, so a command merely postponed by one of the four clicks would
    // be caught.
    clock.runAll();
    EXPECT_TRUE(written.isEmpty());
}

// --- Hold

struct HoldCase {
    int page;
    // The shade depends on the page where Hold is pressed: 0xFFBC0101 on the home screen,
    // 0xFFE52B01 on the chart.
    std::uint32_t onColor;
};

class HoldTest : public UiFixture, public ::testing::WithParamInterface<HoldCase> {};

TEST_P(HoldTest, HoldTogglesTheFlagTheSharedColourAndTheMarker) {
    ScreenFrame& page = showPage(GetParam().page);
    IconButton* holdButton = actionsOf(page)->button(ActionButtons::Hold);
    EXPECT_EQ(holdButton->iconColor(), kHoldIdleColor);
    EXPECT_FALSE(holdMarkerOf(page)->isVisible());

    holdButton->click();
    EXPECT_TRUE(Global::meter().isHold);
    // colorHoldBt is shared by the screens, which is how a screen built later shows Hold in the
    // shade of the page where it was pressed.
    EXPECT_EQ(colorHoldBt, GetParam().onColor);
    EXPECT_EQ(holdButton->iconColor(), GetParam().onColor);
    EXPECT_EQ(holdButton->labelColor(), GetParam().onColor);
    EXPECT_TRUE(holdMarkerOf(page)->isVisible());
    EXPECT_EQ(holdMarkerOf(page)->text(), QStringLiteral("Hold"));

    holdButton->click();
    EXPECT_FALSE(Global::meter().isHold);
    EXPECT_EQ(colorHoldBt, kHoldIdleColor);
    // The idle colour is written out here, so that a changed kHoldIdleColor fails the test instead
    // of passing unnoticed.
    EXPECT_EQ(holdButton->iconColor(), 0x62FFFFFFu);
    EXPECT_FALSE(holdMarkerOf(page)->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Pages, HoldTest,
                         ::testing::Values(HoldCase{HomePageIndex, 0xFFBC0101},
                                           HoldCase{ChartPageIndex, 0xFFE52B01}),
                         [](const ::testing::TestParamInfo<HoldCase>& info) {
                             return pageName(info.param.page);
                         });

TEST_F(UiFixture, HoldSetOnTheChartShowsOnANewHomeScreenWhichSwitchesItOff) {
    showChart().actions()->button(ActionButtons::Hold)->click();
    ASSERT_TRUE(Global::meter().isHold);

    HomePage& home = showHome();
    IconButton* holdButton = home.actions()->button(ActionButtons::Hold);
    // Pressing Hold on the home screen would have given 0xFFBC0101, so this value proves that the
    // shade came over from the chart.
    EXPECT_EQ(holdButton->iconColor(), 0xFFE52B01u);
    EXPECT_TRUE(home.readingLine()->holdMarker()->isVisible());

    // The first click on the new screen already switches hold off, because the button toggles the
    // shared flag and not a state of its own.
    holdButton->click();
    EXPECT_FALSE(Global::meter().isHold);
    EXPECT_EQ(holdButton->iconColor(), 0x62FFFFFFu);
    EXPECT_FALSE(home.readingLine()->holdMarker()->isVisible());
}

// --- Clear

TEST_P(ScreensTest, ClearResetsTheStatisticsAndEmptiesTheChartButKeepsTheTexts) {
    // Fills the sums, the extremes and the chart's points first, so that the zeros checked after
    // Clear cannot be mere starting values.
    for (double value : {150.0, 250.0, 3000.0})
        data->updateAvg(value);
    for (int i = 0; i < 10; ++i)
        data->updatePowerPointDy(5.0);
    // Differs from the 200 that Clear sets, so the check below fails if Clear leaves the count
    // alone.
    Global::meter().pointCount = 300;
    ScreenFrame& page = showPage(GetParam());
    const QString maxText = data->maxPowerText;

    actionsOf(page)->button(ActionButtons::Clear)->click();

    EXPECT_EQ(data->avgCount, 0);
    EXPECT_EQ(data->sumPower, 0.0);
    EXPECT_EQ(data->avgPower, 0.0);
    EXPECT_TRUE(data->powerPointsDy.isEmpty());
    EXPECT_EQ(Global::meter().pointCount, 200);
    // Clear resets the numbers behind the statistics but leaves their texts, so the label goes on
    // showing the old maximum.
    EXPECT_EQ(data->maxPowerText, maxText);
    EXPECT_EQ(statisticsOf(page)->value(1)->text(), maxText);

    // A laser above 10 W still gets a minimum after Clear.
    data->updateAvg(15000.0);
    // The first sample after Clear must become both minimum and maximum. If Clear set the minimum
    // to 10000 mW, 15000 mW would not be lower and the minimum would stay at 10000.
    EXPECT_EQ(data->minPower, 15000.0);
    EXPECT_EQ(data->maxPower, 15000.0);
}

// --- Refresh rate

TEST_P(ScreensTest, RefreshButtonCyclesMediumFastSlowMedium) {
    ScreenFrame& page = showPage(GetParam());
    IconButton* refresh = actionsOf(page)->button(ActionButtons::Refresh);
    EXPECT_EQ(refresh->label(), QStringLiteral("Medium"));
    // Each pair is the label and the divider expected after one more click, starting from Medium:
    // 1, then 3, then back to 2. The smaller the divider, the faster the refresh.
    const std::pair<const char*, int> steps[] = {{"Fast", 1}, {"Slow", 3}, {"Medium", 2}};
    for (const auto& [label, divider] : steps) {
        refresh->click();
        EXPECT_EQ(refresh->label(), QString::fromLatin1(label));
        EXPECT_EQ(data->refreshDivider, divider);
    }
    // The rate is handled in the program alone, so three clicks must not send anything to the
    // meter.
    EXPECT_TRUE(written.isEmpty());
}

// --- Zero

TEST_P(ScreensTest, ZeroWithTheLinkDownOnlyNotifies) {
    ScreenFrame& page = showPage(GetParam());
    actionsOf(page)->button(ActionButtons::Zero)->click();
    // Runs delayed work too, so a zero command sent late or a reading changed late would still
    // fail the checks below.
    clock.runAll();
    EXPECT_TRUE(written.isEmpty());
    ASSERT_EQ(notifier.documents.size(), 1);
    EXPECT_TRUE(notifier.documents.first().contains(
        QStringLiteral("The device is not connected and cannot send data!")));
    // This is the text shown before any reading, four dashes and a space; a zero that was really
    // started shows three dashes and no space.
    EXPECT_EQ(readingOf(page)->text(), QStringLiteral("---- "));
}

TEST_P(ScreensTest, ZeroWhileConnectedShowsDashesAndTheSpinnerForOneSecond) {
    ScreenFrame& page = showPage(GetParam());
    Global::meter().isConnected = true;
    auto* spinner = page.findChild<BusySpinner*>();
    ASSERT_NE(spinner, nullptr);

    actionsOf(page)->button(ActionButtons::Zero)->click();
    EXPECT_EQ(sentCommands(), QStringList{QStringLiteral("SZE")});
    // The checks stand 50 ms and 1050 ms after the click. That leaves the display a little time to
    // follow and still holds the busy state to about one second.
    clock.advance(50);
    EXPECT_EQ(readingOf(page)->text(), QStringLiteral("---"));
    EXPECT_TRUE(spinner->isVisible());
    clock.advance(1000);
    EXPECT_FALSE(spinner->isVisible());
}

// --- Accumulate

TEST_F(UiFixture, AccumulateButtonSwitchesTheModeAndTurnsGreen) {
    Chart& chart = showChart();
    IconButton* accumulate = chart.readingRow()->accumulateButton();
    EXPECT_EQ(accumulate->iconColor(), 0xFFFFFFFFu);
    EXPECT_EQ(accumulate->label(), QStringLiteral("Accmulate"));

    accumulate->click();
    EXPECT_TRUE(Global::meter().isAccumulate);
    EXPECT_EQ(accumulate->iconColor(), 0xFF189E00u);

    accumulate->click();
    EXPECT_FALSE(Global::meter().isAccumulate);
    EXPECT_EQ(accumulate->iconColor(), 0xFFFFFFFFu);
}

// --- What the labels show

TEST_P(ScreensTest, ValuesFromTheMeterShowLiterallyNotAsMarkup) {
    Global::meter().powerDisplay = QStringLiteral("<b>x</b>");
    data->minPowerText = QStringLiteral("<i>1</i>");
    data->powerMark4 = QStringLiteral("<u>20</u> W");
    ScreenFrame& page = showPage(GetParam());

    QLabel* reading = readingOf(page);
    EXPECT_EQ(reading->text(), QStringLiteral("<b>x</b>"));
    // The text alone proves little: a QLabel in its default automatic format returns the same
    // string from text() while drawing a bold x. Only the plain format guarantees that the tags
    // are shown as characters.
    EXPECT_EQ(reading->textFormat(), Qt::PlainText);
    EXPECT_EQ(statisticsOf(page)->value(0)->text(), QStringLiteral("<i>1</i>"));
    EXPECT_EQ(statisticsOf(page)->value(0)->textFormat(), Qt::PlainText);
    EXPECT_EQ(progressOf(page)->mark(4)->text(), QStringLiteral("<u>20</u> W"));
    EXPECT_EQ(progressOf(page)->mark(4)->textFormat(), Qt::PlainText);
}

TEST_P(ScreensTest, ShowsTheSharedValuesAfterARebuild) {
    ScreenFrame& page = showPage(GetParam());
    Global::meter().powerDisplay = QStringLiteral("12.50");
    Global::meter().powerUnit = QStringLiteral("W");
    data->minPowerText = QStringLiteral("1.00mW");
    data->maxPowerText = QStringLiteral("2.00mW");
    data->avgPowerText = QStringLiteral("1.50mW");
    data->powerMark0 = QStringLiteral("0");
    data->powerMark4 = QStringLiteral("200mW");
    data->progressValue = 1.05;
    Global::powerProgressColor = 0xFF112233;
    selectOuterSetState();

    EXPECT_EQ(readingOf(page)->text(), QStringLiteral("12.50"));
    // The screens put spacing into the texts themselves: the unit W gets a space in front, and the
    // average 1.50mW gets two behind it.
    EXPECT_EQ(labelByName(&page, QStringLiteral("Power unit"))->text(), QStringLiteral(" W"));
    EXPECT_EQ(statisticsOf(page)->value(0)->text(), QStringLiteral("1.00mW"));
    EXPECT_EQ(statisticsOf(page)->value(1)->text(), QStringLiteral("2.00mW"));
    EXPECT_EQ(statisticsOf(page)->value(2)->text(), QStringLiteral("1.50mW  "));
    EXPECT_EQ(progressOf(page)->mark(0)->text(), QStringLiteral("0"));
    EXPECT_EQ(progressOf(page)->mark(4)->text(), QStringLiteral("200mW"));
    // Kept as given; only the drawing stops at the end of the track.
    EXPECT_DOUBLE_EQ(progressOf(page)->bar()->fraction(), 1.05);
    EXPECT_EQ(progressOf(page)->bar()->color(), 0xFF112233u);
}

TEST_P(ScreensTest, FlashLightsWithoutMovingAnything) {
    ScreenFrame& page = showPage(GetParam());
    QLabel* flash = flashOf(page);
    // Taken while the flash is dark, as the place it has to keep once it lights.
    const QRect dark = flash->geometry();
    EXPECT_TRUE(flash->text().isEmpty());

    Global::meter().hideFlash = false;
    selectOuterSetState();
    // Lets a pending layout run, so that a shift caused by the new text would show in the geometry
    // compared below.
    QApplication::processEvents();
    EXPECT_FALSE(flash->text().isEmpty());
    EXPECT_EQ(flash->geometry(), dark);
    EXPECT_EQ(flash->width(), 20);
}

TEST_P(ScreensTest, EveryControlAndValueHasAnAccessibleName) {
    ScreenFrame& page = showPage(GetParam());
    // EXPECT rather than ASSERT keeps the loop going, so one run reports every missing name.
    for (const char* name : {"Power reading", "Power unit", "Progress", "Minimum", "Maximum",
                             "Average", "Medium", "Zero", "Clear", "Hold", "Auto", "200mW"})
        EXPECT_NE(findByName(&page, QString::fromLatin1(name)), nullptr) << name;
}

TEST_F(UiFixture, HomeReadingUsesTheDigitColour) {
    // Must be set before showHome(), as nothing rebuilds the screen afterwards.
    Global::powerDigitalColor = 0xFF00FF00;
    HomePage& home = showHome();
    // QColor::rgba() packs its parts as 0xAARRGGBB, the same order as powerDigitalColor, so the
    // two compare directly.
    EXPECT_EQ(home.readingLine()->reading()->palette().color(QPalette::WindowText).rgba(),
              0xFF00FF00u);
}

} // namespace
