// With four meters every screen still fits the smallest window and the default one in both
// languages: the strip's chips lie inside the window, clear of the connect button and of each
// other, their names elided and their readings whole.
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
