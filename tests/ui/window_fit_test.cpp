// Every screen fits the smallest window the program allows and a 1366 × 768 screen less its
// title bar and task bar: nothing overlaps, nothing lies outside the window, in both languages,
// with the widest texts the meter causes.
#include "layout_checker.h"
#include "screens/calibrate.h"
#include "screens/chart_freeze.h"
#include "ui_fixture.h"
#include "window_geometry.h"

using namespace uitest;

namespace {

// Runs one layout check over a table of window sizes, languages and optional states. For each case
// the fixture fills the shared globals and meter data with wide texts first, and the test body
// then builds the window, so the screens are created with that state in place. The test walks the
// page indexes, lets each page change settle on the fixture's clock and passes the window to the
// overlap check. A separate test holds the minimum size itself to fixed limits.
struct FitCase {
    QSize window;
    const char* language;
    bool calibrationOpen;
    bool energy = false; // the Device screen's "Show energy"
};

// GoogleTest finds this by argument type and uses it to describe the parameter in its output, as
// in "1366x700 en unlocked", instead of dumping raw bytes.
void PrintTo(const FitCase& c, std::ostream* os) {
    *os << c.window.width() << "x" << c.window.height() << " " << c.language
        << (c.calibrationOpen ? " unlocked" : "") << (c.energy ? " energy" : "");
}

class WindowFitTest : public UiFixture, public ::testing::WithParamInterface<FitCase> {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        S::load(QString::fromLatin1(GetParam().language));
        Global::reset();
        calibrationUnlocked = GetParam().calibrationOpen;
        Global::meter().powerDisplay = QStringLiteral("OverFlow");
        Global::meter().powerUnit = QStringLiteral("dBm");
        Global::meter().isHold = true;
        Global::meter().hideFlash = false;
        Global::isShowProgress = true;
        Global::meter().waveLengthIndex = 664;
        data->update("MORZA-20H\r\nRA3\r\nWA1064\r\n");
        // Stability figures as wide as a run gives: watts with three decimals, a negative
        // reading after Zero.
        data->update("PO18888.88\r\nPO150.00\r\nPO-0.50\r\n");
        // Assigned after the updates above, so these texts replace whatever the readings left in
        // the fields.
        data->minPowerText = QStringLiteral("199.99mW");
        data->maxPowerText = QStringLiteral("19.99W");
        data->avgPowerText = QStringLiteral("12.345W");
        program.controls->showEnergy(GetParam().energy);
    }
    void TearDown() override {
        // The window was built from the fixture's screen factory and files, so it goes before the
        // base class tears down.
        window.reset();
        calibrationUnlocked = false;
        UiFixture::TearDown();
    }

    std::unique_ptr<MainWindow> window;
};

TEST_P(WindowFitTest, EveryScreenFitsWithoutOverlap) {
    window = std::make_unique<MainWindow>(screenFactory(), files);
    window->show();
    window->resize(GetParam().window);
    QApplication::processEvents();
    // A window held at another size would make the layout checks below meaningless, so the test
    // stops here.
    ASSERT_EQ(window->size(), GetParam().window);
    // Every page the factory builds, the home screen first as at start.
    int pages = 0;
    // The loop has no upper bound: it ends at the first index for which the window shows no page
    // with that index.
    for (int index = 0;; ++index) {
        Global::currentPageIndex = index;
        window->showPage(index);
        clock.advance(MainWindow::kPageFadeMs);
        // processEvents alone does not carry out pending deleteLater calls here, so they are sent
        // explicitly before the layout is examined.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
        ScreenFrame* page = window->currentScreen();
        if (!page || page->pageIndex() != index)
            break;
        ++pages;
        SCOPED_TRACE("page " + std::to_string(index));
        ASSERT_EQ(page->geometry(), window->rect());
        expectFits(window.get());
        // The frozen chart with its export buttons in the corner fits as well.
        if (auto* chart = qobject_cast<Chart*>(page)) {
            chart->freeze()->setFrozen(true);
            QApplication::processEvents();
            SCOPED_TRACE("frozen");
            expectFits(window.get());
            chart->freeze()->setFrozen(false);
        }
    }
    // Guards against a walk that ends early: a break at index 0 would otherwise pass with nothing
    // checked.
    EXPECT_GE(pages, 4);
}

TEST(MinimumWindow, IsSetOnTheWindowAndFitsASmallLaptopScreen) {
    FakeUserFiles files;
    // The factory yields no screens, as only the window's own minimum size matters here.
    MainWindow window([](int, QWidget*) { return nullptr; }, files);
    EXPECT_EQ(window.minimumSize(), kMinimumWindowSize);
    EXPECT_LE(kMinimumWindowSize.width(), 1366);
    // 768 less 68 pixels for the title bar and task bar leaves 700.
    EXPECT_LE(kMinimumWindowSize.height(), 700);
}

INSTANTIATE_TEST_SUITE_P(Windows, WindowFitTest,
                         ::testing::Values(FitCase{kMinimumWindowSize, "en", false},
                                           FitCase{kMinimumWindowSize, "en", true},
                                           FitCase{kMinimumWindowSize, "zh", false},
                                           FitCase{kMinimumWindowSize, "zh", true},
                                           FitCase{{1366, 700}, "en", true},
                                           FitCase{{1366, 700}, "zh", false},
                                           FitCase{{1152, 864}, "zh", true},
                                           FitCase{kMinimumWindowSize, "en", false, true},
                                           FitCase{kMinimumWindowSize, "zh", false, true}),
                         [](const ::testing::TestParamInfo<FitCase>& info) {
                             // Test names must be unique and free of spaces, hence the
                             // underscores: "1366x700_en_unlocked".
                             return std::to_string(info.param.window.width()) + "x" +
                                    std::to_string(info.param.window.height()) + "_" +
                                    info.param.language +
                                    (info.param.calibrationOpen ? "_unlocked" : "") +
                                    (info.param.energy ? "_energy" : "");
                         });

} // namespace
