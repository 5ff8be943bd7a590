// The tuning screen: reached as the fifth page, its bar follows every reading, the peak mark
// holds the highest reading until Reset peak, a range change or Clear.
#include "screens/tuning_page.h"
#include "theme.h"
#include "ui_fixture.h"
#include "widgets/connect_button.h"
#include "widgets/icon_button.h"
#include "widgets/material_icons.h"
#include "widgets/navigation_bar.h"
#include "widgets/tuning_bar.h"

#include <QImage>
#include <QPointer>
#include <QRawFont>

using namespace uitest;

namespace {

// Feeds meter notifications to the tuning screen and checks its texts, the bar's fraction and
// peak, and the colours actually painted. Range 0 runs to 200 mW, so most expected fractions are
// the power divided by 200. feedMeter() also lets the screen's frames end, so what is read
// afterwards has been refreshed. The peak is kept outside the page, and several tests leave the
// screen or act on another one to prove it. showTuning() builds a new page each time, which makes
// earlier references to a page invalid.
class TuningTest : public UiFixture {
protected:
    TuningPage& showTuning(QSize size = QSize(1152, 864)) {
        return *qobject_cast<TuningPage*>(&showPage(TuningPageIndex, size));
    }
    // The bar's pixel at `fraction` of the full scale, half way down the track.
    static QRgb barPixel(TuningBar* bar, double fraction) {
        // grab() paints the widget as it is now, so this tests the drawing itself and not just the
        // stored fraction.
        const QImage image = bar->grab().toImage();
        const QRectF track = bar->trackRect();
        return image.pixel(int(bar->xOf(fraction)), int(track.center().y()));
    }
    static QRgb trackColor() { return Theme::progressTrack; }
};

TEST_F(TuningTest, TheFifthNavigationItemShowsTheTuningScreen) {
    // A real window is needed here: showPage() of the fixture sets the page index itself and would
    // bypass the navigation bar.
    MainWindow window(screenFactory(), files);
    window.resize(1152, 864);
    window.show();
    window.showPage(HomePageIndex);
    IconButton* item = window.currentScreen()->navigationBar()->item(TuningPageIndex);
    EXPECT_EQ(item->label(), QStringLiteral("Tuning"));
    item->click();

    auto* tuning = qobject_cast<TuningPage*>(window.currentScreen());
    ASSERT_NE(tuning, nullptr);
    EXPECT_EQ(Global::currentPageIndex, TuningPageIndex);
    EXPECT_EQ(TuningPage::currentInstance(), tuning);
    EXPECT_EQ(tuning->pageIndex(), TuningPageIndex);
    NavigationBar* bar = tuning->navigationBar();
    // Compares both ways, so the tuning item must be marked selected and every other item must not
    // be.
    for (int index = 0; index < kPageCount; ++index)
        EXPECT_EQ(bar->item(index)->accessibleDescription() == QStringLiteral("selected"),
                  index == TuningPageIndex)
            << index;
    // The frame of the measuring screens: the connect button and the range buttons.
    EXPECT_TRUE(tuning->connectButton()->isVisible());
    ASSERT_NE(tuning->rangeButtons(), nullptr);

    // Its own item changes nothing; another one leaves it.
    bar->item(TuningPageIndex)->click();
    EXPECT_EQ(window.currentScreen(), tuning);
    bar->item(ChartPageIndex)->click();
    EXPECT_NE(qobject_cast<Chart*>(window.currentScreen()), nullptr);
    // Runs the page fade to its end on the manual clock before the window is destroyed.
    clock.advance(MainWindow::kPageFadeMs);
}

TEST_F(TuningTest, TheBarFollowsEveryReadingAndThePeakMarkStaysAtThePeak) {
    TuningPage& tuning = showTuning();
    TuningBar* bar = tuning.bar();
    feedMeter("RA0\r\n");
    ASSERT_EQ(data->refreshDivider, 2); // the readout shows every second reading

    // The first of two readings: too early for the home readout, but the tuning screen must show
    // it already. 100 of 200 mW is 0.5.
    feedMeter("PO100.00\r\n");
    EXPECT_EQ(Global::meter().powerDisplay, QStringLiteral("---- ")); // not yet on the home readout
    EXPECT_EQ(tuning.reading()->text(), QStringLiteral("100.00"));
    EXPECT_EQ(tuning.unit()->text(), QStringLiteral(" mW"));
    EXPECT_DOUBLE_EQ(bar->fraction(), 0.5);
    EXPECT_EQ(bar->marks(), (std::array<QString, 5>{"0", "50", "100", "150", "200mW"}));
    // Sampled just below and just above 0.5, to find the edge of the fill between them.
    EXPECT_EQ(barPixel(bar, 0.45), Global::powerProgressColor);
    EXPECT_EQ(barPixel(bar, 0.55), trackColor());

    feedMeter("PO150.00\r\n");
    // The reading drops to 50 / 200 = 0.25 while the peak stays at 150 / 200 = 0.75.
    feedMeter("PO50.00\r\n");
    EXPECT_EQ(tuning.reading()->text(), QStringLiteral("50.00"));
    EXPECT_DOUBLE_EQ(bar->fraction(), 0.25);
    ASSERT_TRUE(bar->peak().has_value());
    EXPECT_DOUBLE_EQ(*bar->peak(), 0.75);
    EXPECT_EQ(tuning.peakValue()->text(), QStringLiteral("150.00 mW"));
    EXPECT_EQ(barPixel(bar, 0.20), Global::powerProgressColor);
    EXPECT_EQ(barPixel(bar, 0.50), trackColor()); // the fill went back
    // Far from the fill, this pixel can only come from the peak mark.
    EXPECT_EQ(barPixel(bar, 0.75), TuningBar::kPeakColor);
}

// In another unit the tuning screen writes each power as the home readout does.
TEST_F(TuningTest, TheReadingAndThePeakFollowTheReadoutUnit) {
    TuningPage& tuning = showTuning();
    feedMeter("RA0\r\n");
    program.controls->setReadoutUnit(ReadoutUnit::Dbm);
    feedMeter("PO100.00\r\n");
    // 10 mW is 10 dBm and the earlier 100 mW is 20 dBm. As the second reading it also reaches the
    // home readout, which the comparison below needs.
    feedMeter("PO10.00\r\n");
    EXPECT_EQ(tuning.reading()->text(), QStringLiteral("10.00"));
    EXPECT_EQ(tuning.unit()->text(), QStringLiteral(" dBm"));
    EXPECT_EQ(tuning.peakValue()->text(), QStringLiteral("20.00 dBm"));
    // The home readout shows the same reading with the same text.
    EXPECT_EQ(Global::meter().powerDisplay, tuning.reading()->text());
    // The bar still shows how full the meter's range is.
    EXPECT_DOUBLE_EQ(tuning.bar()->fraction(), 0.05);
}

TEST_F(TuningTest, ResetPeakRestartsThePeakAtTheLatestReadingAndThePeakOutlivesTheScreen) {
    showTuning();
    // All three lines come in one notification, and the 150 in the middle must still count as the
    // peak.
    feedMeter("RA0\r\nPO150.00\r\nPO50.00\r\n");
    // Destroys the tuning page, so the 150 mW found on the next one cannot have been stored in a
    // widget.
    showHome();
    TuningPage& tuning = showTuning();
    EXPECT_EQ(tuning.peakValue()->text(), QStringLiteral("150.00 mW"));

    tuning.resetButton()->click();
    // Reset does not empty the peak: it starts again from the latest reading, 50 / 200 = 0.25.
    EXPECT_DOUBLE_EQ(*tuning.bar()->peak(), 0.25);
    EXPECT_EQ(tuning.peakValue()->text(), QStringLiteral("50.00 mW"));
    EXPECT_EQ(barPixel(tuning.bar(), 0.75), trackColor());
    // 60 raises the new peak to 0.3 and the lower 55 leaves it there.
    feedMeter("PO60.00\r\nPO55.00\r\n");
    EXPECT_DOUBLE_EQ(*tuning.bar()->peak(), 0.3);
    EXPECT_EQ(tuning.peakValue()->text(), QStringLiteral("60.00 mW"));
}

TEST_F(TuningTest, ARangeChangeRestartsThePeakOnTheNewScale) {
    TuningPage& tuning = showTuning();
    // Sets a peak of 180 mW, which would win over the 150 mW to come if it were carried across
    // ranges.
    feedMeter("RA0\r\nPO180.00\r\n");
    // Lower than the peak of range 0, but that peak belongs to another scale.
    feedMeter("RA1\r\nPO150\r\n");
    EXPECT_EQ(tuning.bar()->marks(),
              (std::array<QString, 5>{"0", "0.50", "1.00", "1.50", "2.0 W"}));
    EXPECT_EQ(tuning.reading()->text(), QStringLiteral("0.150"));
    EXPECT_EQ(tuning.unit()->text(), QStringLiteral(" W"));
    // The meter still sends mW: 150 is 0.150 W, and on the 2 W scale that is 0.075.
    EXPECT_DOUBLE_EQ(tuning.bar()->fraction(), 0.075);
    EXPECT_DOUBLE_EQ(*tuning.bar()->peak(), 0.075);
    EXPECT_EQ(tuning.peakValue()->text(), QStringLiteral("0.150 W"));
}

TEST_F(TuningTest, ClearOnAnotherScreenRestartsThePeak) {
    HomePage& home = showHome();
    feedMeter("RA0\r\nPO180.00\r\nPO20.00\r\n");
    // No tuning page exists at this moment, so Clear has to reach the peak through the shared
    // data. It restarts at the latest reading, 20 mW, not at 180.
    home.actions()->button(ActionButtons::Clear)->click();
    TuningPage& tuning = showTuning();
    EXPECT_EQ(tuning.peakValue()->text(), QStringLiteral("20.00 mW"));
}

TEST_F(TuningTest, OverFlowFillsTheBarAndSaysSo) {
    TuningPage& tuning = showTuning();
    // 250 mW is above the 200 mW full scale, so the text replaces the number for both the reading
    // and the peak.
    feedMeter("RA0\r\nPO250.00\r\n");
    EXPECT_EQ(tuning.reading()->text(), QStringLiteral("OverFlow"));
    EXPECT_EQ(tuning.unit()->text(), QStringLiteral(" -"));
    EXPECT_EQ(tuning.peakValue()->text(), QStringLiteral("OverFlow"));
    // The fill is held at the end of the track, with the peak mark over its last pixel.
    EXPECT_EQ(barPixel(tuning.bar(), 0.99), Global::powerProgressColor);
    EXPECT_EQ(barPixel(tuning.bar(), 1.0), TuningBar::kPeakColor); // the peak at the end
}

TEST_F(TuningTest, BeforeAnyReadingItShowsTheReadoutAndNoPeak) {
    TuningPage& tuning = showTuning();
    // With no reading of its own to show, the page falls back on the home readout's text.
    EXPECT_EQ(tuning.reading()->text(), Global::meter().powerDisplay);
    EXPECT_EQ(tuning.peakValue()->text(), QStringLiteral("---"));
    EXPECT_FALSE(tuning.bar()->peak().has_value());
    tuning.resetButton()->click(); // nothing to restart
    EXPECT_FALSE(tuning.bar()->peak().has_value());
}

TEST_F(TuningTest, TheDisplayColoursTheUserChoseApply) {
    TuningPage& tuning = showTuning();
    // Changed after the page is built, so the new colours have to be picked up with the next
    // reading.
    Global::powerProgressColor = 0xFF00C0FF;
    Global::powerDigitalColor = 0xFF40FF40;
    feedMeter("RA0\r\nPO100.00\r\n");
    EXPECT_EQ(tuning.bar()->color(), 0xFF00C0FFu);
    // 100 mW fills half the bar, so 0.25 lies well inside the fill.
    EXPECT_EQ(barPixel(tuning.bar(), 0.25), 0xFF00C0FFu);
    EXPECT_EQ(tuning.reading()->palette().color(QPalette::WindowText).rgba(), 0xFF40FF40u);
}

TEST_F(TuningTest, ChineseTexts) {
    // Loaded before the page is built, so its texts are Chinese from the start.
    S::load(QStringLiteral("zh"));
    TuningPage& tuning = showTuning();
    EXPECT_EQ(tuning.navigationBar()->item(TuningPageIndex)->label(), QStringLiteral("对 准"));
    EXPECT_EQ(tuning.resetButton()->label(), QStringLiteral("峰值复位"));
    EXPECT_EQ(tuning.peakCaption()->text(), QStringLiteral("峰值: "));
}

TEST(TuningIcons, TheirGlyphsAreInTheShippedFont) {
    // A raw font answers for this one font alone, without the fallback to other fonts that could
    // hide a missing glyph.
    const QRawFont font = QRawFont::fromFont(Theme::iconFont(24));
    ASSERT_TRUE(font.isValid());
    EXPECT_TRUE(font.supportsCharacter(QChar(MaterialIcon::centerFocusStrong)));
    EXPECT_TRUE(font.supportsCharacter(QChar(MaterialIcon::restartAlt)));
}

} // namespace
