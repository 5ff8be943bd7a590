// With four meters and two channels derived from them every screen still fits the smallest
// window and the default one in both languages: the strip's chips lie inside the window, clear
// of the connect button and of each other, their names elided and the meters' readings whole; the
// channels' values are whole at the default size and rounded to fewer digits where the room is
// short.
#include "layout_checker.h"
#include "meters_fixture.h"
#include "widgets/meter_chip.h"
#include "widgets/meter_strip.h"
#include "window_geometry.h"

namespace uitest {
namespace {

struct MetersFitCase {
    QSize window;
    const char* language;
};

void PrintTo(const MetersFitCase& c, std::ostream* os) {
    *os << c.window.width() << "x" << c.window.height() << " " << c.language;
}

class MetersFit : public MetersFixture, public ::testing::WithParamInterface<MetersFitCase> {
protected:
    void SetUp() override {
        MetersFixture::SetUp();
        S::load(QString::fromLatin1(GetParam().language));
        Global::reset();
        ASSERT_NO_FATAL_FAILURE(holdMeters(4));
        // The widest the chips show: long names and over range in dBm.
        ASSERT_TRUE(meters->rename(1, QStringLiteral("宽宽宽宽宽宽宽宽宽宽宽宽宽宽宽宽")));
        ASSERT_TRUE(meters->rename(2, QString(MeterSet::kMaxLabelLength, QLatin1Char('W'))));
        for (int index = 0; index < 4; ++index) {
            meters->display(index).powerDisplay = QStringLiteral("OverFlow");
            meters->display(index).powerUnit = QStringLiteral("dBm");
        }
        // Two channels with values of many digits.
        ASSERT_EQ(derived->add({DerivedKind::Ratio, 2, 3, {}}), DerivedChannels::AddResult::Added);
        ASSERT_EQ(derived->add({DerivedKind::RatioDb, 3, 2, {}}),
                  DerivedChannels::AddResult::Added);
        for (int n = 0; n < 4; ++n) {
            feedMeter(2, "RA3\r\nPO1.875\r\n");
            feedMeter(3, "RA3\r\nPO12345.6\r\n");
            clock.advance(1000);
        }
        ASSERT_TRUE(derived->lastValue(0).has_value());
        ASSERT_TRUE(derived->lastValue(1).has_value());
    }
};

TEST_P(MetersFit, EveryScreenFitsWithFourChips) {
    showMetersWindow(HomePageIndex, GetParam().window);
    ASSERT_EQ(window->size(), GetParam().window);
    int pages = 0;
    for (int index = 0;; ++index) {
        Global::currentPageIndex = index;
        window->showPage(index);
        clock.advance(MainWindow::kPageFadeMs);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
        ScreenFrame* page = window->currentScreen();
        if (!page || page->pageIndex() != index)
            break;
        ++pages;
        SCOPED_TRACE("page " + std::to_string(index));
        expectFits(window.get());
        MeterStrip& strip = *page->meterStrip();
        ASSERT_TRUE(strip.isVisible());
        ASSERT_EQ(strip.chipCount(), 4);
        for (int chip = 0; chip < 4; ++chip) {
            EXPECT_EQ(strip.chip(chip)->shownReading(), strip.chip(chip)->look().reading) << chip;
            EXPECT_FALSE(strip.chip(chip)->shownName().isEmpty()) << chip;
        }
        ASSERT_EQ(strip.channelChipCount(), 2);
        for (int chip = 0; chip < 2; ++chip) {
            MeterChip& channel = *strip.channelChip(chip);
            EXPECT_TRUE(channel.isVisible()) << chip;
            // Whole in the default window; in the smallest, beside four meters of the widest
            // readings, rounded to fewer digits with its unit.
            if (GetParam().window.width() >= 1152)
                EXPECT_EQ(channel.shownReading(), channel.look().reading) << chip;
            else
                EXPECT_TRUE(channel.look().shorterReadings.contains(channel.shownReading()))
                    << chip << " " << channel.shownReading().toStdString();
            EXPECT_TRUE(channel.toolTip().contains(channel.look().reading)) << chip;
            EXPECT_FALSE(channel.shownName().isEmpty()) << chip;
            EXPECT_LE(channel.geometry().right(), strip.width() - 1) << chip;
        }
    }
    EXPECT_GE(pages, 4);
}

INSTANTIATE_TEST_SUITE_P(Windows, MetersFit,
                         ::testing::Values(MetersFitCase{kMinimumWindowSize, "en"},
                                           MetersFitCase{kMinimumWindowSize, "zh"},
                                           MetersFitCase{{1152, 864}, "en"},
                                           MetersFitCase{{1152, 864}, "zh"}),
                         [](const ::testing::TestParamInfo<MetersFitCase>& info) {
                             return std::to_string(info.param.window.width()) + "x" +
                                    std::to_string(info.param.window.height()) + "_" +
                                    info.param.language;
                         });

} // namespace
} // namespace uitest
