// The stability panel of the measuring screens: the figures of the run and of the window, the
// window button, Clear, and figures too long for their column.
#include "layout_checker.h"
#include "readout_units.h"
#include "settings_keys.h"
#include "ui_fixture.h"
#include "widgets/icon_button.h"
#include "widgets/rounded_button.h"
#include "widgets/stability_panel.h"

#include <QTest>

using namespace uitest;

namespace {

// Feeds meter lines into the program and reads back the stability table of the home or chart
// screen. Each reading counts in two rows: the run, which grows until Clear, and the window, which
// holds just the readings of the last 10 s, 60 s or 10 min by the fixture's clock. New readings
// show after outerSetState(), which is why feed() ends with it. Columns are addressed by number: 0
// is the count, 1 the mean, 3 the relative spread, and 5 and 6 the lowest and highest value.
class StabilityPanelTest : public UiFixture, public ::testing::WithParamInterface<int> {
protected:
    StabilityPanel& showPanel() {
        ScreenFrame& frame = showPage(GetParam());
        auto* home = qobject_cast<HomePage*>(&frame);
        return home ? *home->stabilityPanel() : *qobject_cast<Chart*>(&frame)->stabilityPanel();
    }
    void feed(const char* lines) {
        data->update(lines);
        screen->outerSetState();
    }
};

TEST_P(StabilityPanelTest, ShowsTheRunAndTheWindowBesideTheButtons) {
    StabilityPanel& panel = showPanel();
    feed("PO150\r\n");
    clock.advance(30'000);
    feed("PO250\r\n");
    clock.advance(40'000); // the first reading has left the 60 s window
    feed("PO350\r\n");

    // Readings of 150, 250 and 350 mW: the mean is 250 mW, the deviations are -100, 0 and 100, and
    // 20000 divided by n - 1 = 2 gives a standard deviation of 100 mW, or 40 % of the mean.
    EXPECT_EQ(panel.figureText(StabilityPanel::RunRow, 0), "3");
    EXPECT_EQ(panel.figureText(StabilityPanel::RunRow, 1), "0.250");
    EXPECT_EQ(panel.figureText(StabilityPanel::RunRow, 2), "0.100");
    EXPECT_EQ(panel.figureText(StabilityPanel::RunRow, 3), "40.00");
    // The readings came at 0, 30 and 70 s, so the last 60 s hold the second and third, with 250 mW
    // as the lower.
    EXPECT_EQ(panel.figureText(StabilityPanel::WindowRow, 0), "2");
    EXPECT_EQ(panel.figureText(StabilityPanel::WindowRow, 5), "0.250");
    // One unit for the table, in its title: above 200 mW the readout's band is W.
    EXPECT_EQ(panel.title(), "Stability (W)");
    EXPECT_EQ(panel.caption(1), "Mean");
    EXPECT_EQ(panel.caption(3), "RSD");
    EXPECT_EQ(panel.shownText(StabilityPanel::RunRow, 1), "0.250"); // fits at this size
    EXPECT_EQ(panel.windowButton()->text(), "Last 60 s");

    // Beside the buttons, not under them.
    ActionButtons* actions = actionsOf(*screen);
    const QRect panelArea(panel.mapTo(actions, QPoint()), panel.size());
    for (int i = 0; i < 4; ++i) {
        IconButton* button = actions->button(ActionButtons::Action(i));
        EXPECT_FALSE(panelArea.intersects(button->geometry())) << i;
    }
    EXPECT_TRUE(panel.isVisible());
}

TEST_P(StabilityPanelTest, TheWindowEmptiesWhenNoReadingComes) {
    StabilityPanel& panel = showPanel();
    feed("PO150\r\n");
    clock.advance(61'000);
    // No new reading triggers an update, so the window has to drop the old one by the clock alone
    // by the time of this refresh.
    screen->outerSetState();
    EXPECT_EQ(panel.figureText(StabilityPanel::RunRow, 0), "1");
    EXPECT_EQ(panel.figureText(StabilityPanel::WindowRow, 0), "0");
    EXPECT_EQ(panel.figureText(StabilityPanel::WindowRow, 1), "----");
}

TEST_P(StabilityPanelTest, TheWindowButtonStepsAndSavesTheWindow) {
    StabilityPanel& panel = showPanel();
    QTest::mouseClick(panel.windowButton(), Qt::LeftButton);
    EXPECT_EQ(program.figures->stability().windowLength(), StabilityWindow::Seconds600);
    EXPECT_EQ(store.read(settings::kStabilityWindow), std::optional<QString>("600"));
    EXPECT_EQ(panel.windowButton()->text(), "Last 10 min");
    // The next press wraps round from the longest window to the shortest: 60 s, 10 min, 10 s.
    QTest::mouseClick(panel.windowButton(), Qt::LeftButton);
    EXPECT_EQ(panel.windowButton()->text(), "Last 10 s");

    S::load(QStringLiteral("zh"));
    screen->outerSetState();
    EXPECT_EQ(panel.windowButton()->text(), QStringLiteral("最近 10 秒"));
}

TEST_P(StabilityPanelTest, ALongerWindowShowsTheKeptReadingsAtOnceAndSaysWhileFilling) {
    StabilityPanel& panel = showPanel();
    // Readings at 1 s to 130 s, one a second. The 60 s window takes those from 71 s on, which
    // makes 60, as the one at 70 s is just too old.
    for (int i = 0; i < 130; ++i) {
        clock.advance(1000);
        data->update("PO150\r\n");
    }
    screen->outerSetState();
    EXPECT_EQ(panel.figureText(StabilityPanel::WindowRow, 0), "60");
    EXPECT_FALSE(panel.windowFilling());
    QTest::mouseClick(panel.windowButton(), Qt::LeftButton); // 10 min
    // Readings older than the short window were kept, so all 130 count at once. They span 130 - 1
    // = 129 s, less than the 600 s asked for.
    EXPECT_EQ(panel.figureText(StabilityPanel::WindowRow, 0), "130");
    EXPECT_TRUE(panel.windowFilling());
    EXPECT_EQ(panel.windowButton()->toolTip(), "Still filling: 129 s of 10 min so far");
}

TEST_P(StabilityPanelTest, TheTableFollowsTheReadoutUnit) {
    StabilityPanel& panel = showPanel();
    program.controls->setReadoutUnit(ReadoutUnit::Dbm);
    feed("PO10\r\nPO100\r\n");
    EXPECT_EQ(panel.title(), "Stability (dBm)");
    EXPECT_EQ(panel.caption(1), "Mean");
    // 10 mW is 10 dBm and 100 mW is 20 dBm. The spread between two levels is a ratio, so its
    // column is in dB: 20 - 10 = 10.
    EXPECT_EQ(panel.figureText(StabilityPanel::RunRow, 5), "10.00"); // 10 mW
    EXPECT_EQ(panel.figureText(StabilityPanel::RunRow, 6), "20.00"); // 100 mW
    EXPECT_EQ(panel.caption(4), "P-P (dB)");
    EXPECT_EQ(panel.figureText(StabilityPanel::RunRow, 4), "10.00");
}

TEST_P(StabilityPanelTest, ClearEmptiesTheFigures) {
    StabilityPanel& panel = showPanel();
    feed("PO150\r\nPO160\r\n");
    QTest::mouseClick(actionsOf(*screen)->button(ActionButtons::Clear), Qt::LeftButton);
    EXPECT_EQ(panel.figureText(StabilityPanel::RunRow, 0), "0");
    EXPECT_EQ(panel.figureText(StabilityPanel::WindowRow, 0), "0");
}

TEST_P(StabilityPanelTest, AnAbsurdFigureIsWrittenShort) {
    StabilityPanel& panel = showPanel();
    feed("PO1e308\r\n");
    // 1e308 mW is 1e305 W; in plain digits it would take more than 300 places.
    EXPECT_EQ(panel.figureText(StabilityPanel::RunRow, 1), QStringLiteral("1.00e305"));
    EXPECT_EQ(panel.title(), "Stability (W)");
}

// The columns are measured once and kept: they must follow the panel's width.
TEST_P(StabilityPanelTest, TheColumnsFollowTheWidth) {
    StabilityPanel& panel = showPanel();
    feed("PO150\r\n");
    const int wide = panel.width();
    ASSERT_EQ(panel.shownText(StabilityPanel::RunRow, 1), "150.00");
    panel.resize(panel.minimumSizeHint().width(), panel.height());
    EXPECT_TRUE(panel.shownText(StabilityPanel::RunRow, 1).endsWith(QChar(0x2026)))
        << panel.shownText(StabilityPanel::RunRow, 1).toStdString();
    panel.resize(wide, panel.height());
    // The wide column must give the whole figure again, so the cut text may not replace the stored
    // figure.
    EXPECT_EQ(panel.shownText(StabilityPanel::RunRow, 1), "150.00");
}

// At the smallest window the table keeps every caption and figure whole in every unit: the
// spread columns' own "(dB)" beside dBm levels, and shares far beyond a small reference.
TEST_P(StabilityPanelTest, NothingIsCutAtTheSmallestWindowInAnyUnit) {
    ScreenFrame& frame = showPage(GetParam(), QSize(800, 600));
    auto* home = qobject_cast<HomePage*>(&frame);
    StabilityPanel& panel =
        home ? *home->stabilityPanel() : *qobject_cast<Chart*>(&frame)->stabilityPanel();
    feed("RA3\r\n");
    // Both readings are alike, so either one gives the same reference. Against 0.01 mW the later
    // 19.87 mW is 198700 % or about 33 dB, which makes the figures long.
    feed("PO0.01\r\nPO0.01\r\n");
    ASSERT_EQ(data->setReferenceFromReading(), Data::ReferenceResult::Set);
    feed("PO0.55\r\nPO19.87\r\nPO3.5\r\n");
    for (const char* language : {"en", "zh"}) {
        S::load(QString::fromLatin1(language));
        for (const ReadoutUnit unit :
             {ReadoutUnit::Watt, ReadoutUnit::Dbm, ReadoutUnit::Db, ReadoutUnit::Percent}) {
            SCOPED_TRACE(std::string(language) + " " + readout::unitKey(unit).toStdString());
            data->setReadoutUnit(unit);
            screen->outerSetState();
            expectNoElidedFigure(panel);
        }
    }
    S::load(QStringLiteral("en"));
}

INSTANTIATE_TEST_SUITE_P(Screens, StabilityPanelTest,
                         ::testing::Values(int(HomePageIndex), int(ChartPageIndex)),
                         [](const auto& info) { return pageName(info.param); });

} // namespace
