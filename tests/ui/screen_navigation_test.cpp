// Page changes through the navigation bar, the wavelength pop-up and what the home screen does
// with the link manager when it is created.
#include "main_window.h"
#include "screens/chart_reading_row.h"
#include "screens/reading_line.h"
#include "ui_fixture.h"
#include "widgets/icon_button.h"
#include "widgets/message_bar.h"
#include "widgets/navigation_bar.h"
#include "widgets/range_buttons.h"
#include "widgets/wavelength_selector.h"
#include "widgets/wheel_list.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QVariantAnimation>

using namespace uitest;

namespace {

// Clicks the navigation items of a MainWindow while a hand-driven clock moves the page fade along,
// then checks the wavelength pop-up and the start of the link manager on screens shown by the base
// fixture. What a click did is read from shared state: Global, the pages' currentInstance(), the
// commands recorded in `written` and the central's call count. The window tests start on the home
// page that SetUp() shows, so a first tap on Chart starts the fade under test.
class NavigationTest : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        window = std::make_unique<MainWindow>(screenFactory(), files);
        window->resize(1152, 864);
        window->show();
        window->showPage(HomePageIndex);
    }
    void TearDown() override {
        // The window was built from the base fixture's screen factory and `files`, so it has to go
        // before the base class tears down.
        window.reset();
        UiFixture::TearDown();
    }

    // Runs the page fade to its end and lets the outgoing screen go.
    void finishFade() { advance(MainWindow::kPageFadeMs); }
    // A deferred deletion is only a posted event, and no event loop runs between the steps of a
    // test. Without delivering it here, a QPointer to the outgoing screen would stay set after its
    // fade had ended.
    void advance(int milliseconds) {
        clock.advance(milliseconds);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The bar is looked up again on each call, because it belongs to the current screen and a page
    // change replaces that screen.
    void tap(int index) { window->currentScreen()->navigationBar()->item(index)->click(); }

    std::unique_ptr<MainWindow> window;
};

TEST_F(NavigationTest, TappingChartReplacesHomeByANewChartAndKeepsTheSharedState) {
    // The QPointer turns null once the screen is deleted, which tells "fading out" from "gone".
    QPointer<HomePage> home = qobject_cast<HomePage*>(window->currentScreen());
    ASSERT_NE(home, nullptr);
    home->actions()->button(ActionButtons::Hold)->click();
    home->actions()->button(ActionButtons::Refresh)->click();

    tap(ChartPageIndex);
    auto* chart = qobject_cast<Chart*>(window->currentScreen());
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(Global::currentPageIndex, ChartPageIndex);
    EXPECT_EQ(Chart::currentInstance(), chart);
    EXPECT_TRUE(home); // still fading out

    finishFade();
    EXPECT_FALSE(home);
    EXPECT_EQ(HomePage::currentInstance(), nullptr);
    EXPECT_TRUE(chart->readingRow()->holdMarker()->isVisibleTo(chart));
    // The chart's own Hold shade is 0xFFE52B01; 0xFFBC0101 is the one the home screen set, so the
    // colour travelled with the shared state.
    EXPECT_EQ(chart->actions()->button(ActionButtons::Hold)->iconColor(), 0xFFBC0101u);
    EXPECT_EQ(chart->actions()->button(ActionButtons::Refresh)->label(), QStringLiteral("Fast"));
}

TEST_F(NavigationTest, ThePageFadeEndsWhenItsTimeHasPassed) {
    QPointer<ScreenFrame> home = window->currentScreen();
    tap(ChartPageIndex);
    ScreenFrame* chart = window->currentScreen();
    ASSERT_NE(chart->graphicsEffect(), nullptr);

    // One millisecond before the end both the old screen and the effect must still be there, and
    // the next one removes both. This ties the end to exactly kPageFadeMs.
    advance(MainWindow::kPageFadeMs - 1);
    EXPECT_TRUE(home);
    EXPECT_NE(chart->graphicsEffect(), nullptr);

    advance(1);
    EXPECT_FALSE(home);
    EXPECT_EQ(chart->graphicsEffect(), nullptr); // fully opaque, no effect left behind
}

TEST_F(NavigationTest, AChangeDuringAFadeOwnsTheEndOfItsOwnFade) {
    QPointer<ScreenFrame> home = window->currentScreen();
    tap(ChartPageIndex);
    QPointer<ScreenFrame> chart = window->currentScreen();
    advance(MainWindow::kPageFadeMs / 2);
    tap(HomePageIndex);
    ScreenFrame* secondHome = window->currentScreen();
    // Nothing in the test delivers deferred deletions between the tap and this check, so the first
    // home screen must be gone by the time the tap returns.
    EXPECT_FALSE(home); // the earlier fade finished at once
    ASSERT_TRUE(chart);
    EXPECT_EQ(chart->graphicsEffect(), nullptr);

    advance(MainWindow::kPageFadeMs / 2); // the first fade's time is up: not this fade's end
    EXPECT_TRUE(chart);
    EXPECT_NE(secondHome->graphicsEffect(), nullptr);

    // The second fade began half a fade after the first, so it ends one and a half fades after the
    // first tap. The two half steps add up to a whole fade only while kPageFadeMs is even, since
    // integer division drops the remainder.
    advance(MainWindow::kPageFadeMs / 2);
    EXPECT_FALSE(chart);
    EXPECT_EQ(secondHome->graphicsEffect(), nullptr);
}

TEST_F(NavigationTest, TappingTheShowingItemChangesNothing) {
    ScreenFrame* home = window->currentScreen();
    tap(HomePageIndex);
    EXPECT_EQ(window->currentScreen(), home);
    EXPECT_EQ(Global::currentPageIndex, HomePageIndex);
    // Looks for a fade's animation directly under the screen. Searching deeper could find
    // animations that belong to the screen's own widgets.
    EXPECT_EQ(home->findChild<QVariantAnimation*>(QString(), Qt::FindDirectChildrenOnly), nullptr);
}

TEST_F(NavigationTest, EveryVisitBuildsANewScreen) {
    clock.advance(0); // the central answers the first initialisation
    tap(ChartPageIndex);
    finishFade();
    QPointer<ScreenFrame> firstChart = window->currentScreen();
    tap(HomePageIndex);
    finishFade();
    EXPECT_FALSE(firstChart);
    auto* home = qobject_cast<HomePage*>(window->currentScreen());
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(HomePage::currentInstance(), home);
    // The home screen starts the link manager each time it is created.
    EXPECT_EQ(central->initializeCalls, 1); // the second call finds it initialised
    tap(ChartPageIndex);
    finishFade();
    EXPECT_NE(qobject_cast<Chart*>(window->currentScreen()), nullptr);
}

TEST_F(NavigationTest, TheFactoryBuildsEachPageAndNothingForOtherIndexes) {
    // With a null parent nobody else owns the new screen, so each one is held in a unique_ptr.
    const std::unique_ptr<ScreenFrame> calibrate(
        makeScreen(CalibratePageIndex, services(), nullptr));
    const std::unique_ptr<ScreenFrame> device(makeScreen(DeviceInfoPageIndex, services(), nullptr));
    const std::unique_ptr<ScreenFrame> tuning(makeScreen(TuningPageIndex, services(), nullptr));
    ASSERT_NE(calibrate, nullptr);
    ASSERT_NE(device, nullptr);
    ASSERT_NE(tuning, nullptr);
    EXPECT_EQ(calibrate->pageIndex(), CalibratePageIndex);
    EXPECT_EQ(device->pageIndex(), DeviceInfoPageIndex);
    EXPECT_EQ(tuning->pageIndex(), TuningPageIndex);
    // rangeButtons() is null on a page without range buttons, so code that works on any page has
    // to check it before use.
    EXPECT_EQ(device->rangeButtons(), nullptr);
    EXPECT_NE(tuning->rangeButtons(), nullptr);
    // Valid indexes run from 0 to kPageCount - 1; these two calls try the values just outside both
    // ends.
    EXPECT_EQ(makeScreen(kPageCount, services(), nullptr), nullptr);
    EXPECT_EQ(makeScreen(-1, services(), nullptr), nullptr);
}

// --- Wavelength pop-up

struct WavelengthCase {
    // Row of the wheel, counted from 400 nm at row 0.
    int row;
    // The wavelength goes out as four digits: row 132 is 400 + 132 = 532 nm, sent as SWA0532, and
    // row 664 is 1064 nm, sent as SWA1064.
    const char* command;
};

class WavelengthTest : public UiFixture, public ::testing::WithParamInterface<WavelengthCase> {};

TEST_P(WavelengthTest, ConfirmSendsTheWavelengthAndQueriesItAfter100Ms) {
    HomePage& home = showHome();
    Global::meter().isConnected = true;
    home.wavelengthSelector()->button()->click();
    WavelengthDialog* dialog = home.wavelengthSelector()->dialog();
    ASSERT_NE(dialog, nullptr);
    dialog->wheel()->setCurrentIndex(GetParam().row);

    dialog->confirmButton()->click();
    EXPECT_EQ(sentCommands(), QStringList{QString::fromLatin1(GetParam().command)});
    clock.advance(99);
    EXPECT_EQ(written.size(), 1);
    clock.advance(1);
    // value(1) gives an empty string when there is no second command, so a missing query fails the
    // comparison instead of reading past the end.
    EXPECT_EQ(sentCommands().value(1), QStringLiteral("CWA"));
    // The button changes only when the meter answers.
    EXPECT_EQ(home.wavelengthSelector()->button()->text(), QStringLiteral("450 nm"));
}

INSTANTIATE_TEST_SUITE_P(Rows, WavelengthTest,
                         ::testing::Values(WavelengthCase{132, "SWA0532"},
                                           WavelengthCase{664, "SWA1064"},
                                           WavelengthCase{0, "SWA0400"}),
                         [](const ::testing::TestParamInfo<WavelengthCase>& info) {
                             // GoogleTest wants parameter names that are unique and made of
                             // letters, digits and underscores, which these commands are.
                             return std::string(info.param.command);
                         });

using WavelengthPopupTest = UiFixture;

TEST_F(WavelengthPopupTest, CancelSendsNothingAndTheNextPopupStartsAtTheReportedWavelength) {
    Chart& chart = showChart();
    Global::meter().isConnected = true;
    chart.wavelengthSelector()->button()->click();
    WavelengthDialog* dialog = chart.wavelengthSelector()->dialog();
    ASSERT_NE(dialog, nullptr);
    dialog->wheel()->setCurrentIndex(300);
    dialog->cancelButton()->click();
    // Fires everything still pending, so a query that Cancel had scheduled for later would show up
    // in `written`.
    clock.runAll();
    EXPECT_TRUE(written.isEmpty());

    chart.wavelengthSelector()->button()->click();
    ASSERT_NE(chart.wavelengthSelector()->dialog(), nullptr);
    // Row 50 is 450 nm, the wavelength in the meter state; the 300 left on the cancelled wheel
    // must not come back.
    EXPECT_EQ(chart.wavelengthSelector()->dialog()->wheel()->currentIndex(), 50);
}

TEST_F(WavelengthPopupTest, AWavelengthOutsideTheListShowsItsNumber) {
    HomePage& home = showHome();
    // The text follows from the index alone: 400 + 700 = 1100 nm here and 400 - 10 = 390 nm below,
    // neither of which has a row in the wheel.
    Global::meter().waveLengthIndex = 700;
    selectOuterSetState();
    EXPECT_EQ(home.wavelengthSelector()->button()->text(), QStringLiteral("1100 nm"));
    Global::meter().waveLengthIndex = -10;
    selectOuterSetState();
    endFrames();
    EXPECT_EQ(home.wavelengthSelector()->button()->text(), QStringLiteral("390 nm"));
    // Opening the pop-up must also work when the wheel has no row for the current index.
    home.wavelengthSelector()->button()->click();
    ASSERT_NE(home.wavelengthSelector()->dialog(), nullptr);
    home.wavelengthSelector()->dialog()->cancelButton()->click();
}

TEST_F(WavelengthPopupTest, ReportedWavelengthShowsAfterTheRebuild) {
    Chart& chart = showChart();
    data->update("WA0532\r\n");
    selectOuterSetState();
    EXPECT_EQ(chart.wavelengthSelector()->button()->text(), QStringLiteral("532 nm"));
}

// --- The link manager started by the home screen

using HomeLinkTest = UiFixture;

TEST_F(HomeLinkTest, FailedInitialisationOpensADialogWithOneCloseButton) {
    // Has to be set before showHome(), because creating the home screen is what starts the
    // initialisation.
    central->initializeError = QStringLiteral("no adapter");
    HomePage& home = showHome();
    EXPECT_EQ(central->initializeCalls, 1);
    // The call has been counted already, but the central's answer comes through the clock;
    // advancing by 0 delivers it without letting time pass.
    clock.advance(0);

    auto* dialog = home.findChild<QMessageBox*>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("蓝牙初始化失败"));
    EXPECT_TRUE(dialog->text().contains(QStringLiteral("可能您的电脑没有BLE蓝牙设备！")));
    EXPECT_EQ(dialog->textFormat(), Qt::PlainText);
    ASSERT_EQ(dialog->buttons().size(), 1);
    EXPECT_EQ(dialog->buttons().first()->text(), QStringLiteral("关闭"));

    // The next home screen tries again.
    dialog->buttons().first()->click();
    showHome();
    // A successful start is found done by the next home screen, but a failed one must not count as
    // done, so the calls go from 1 to 2.
    EXPECT_EQ(central->initializeCalls, 2);
}

} // namespace
