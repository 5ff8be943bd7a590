// The strip of meters under the title bar: hidden with one meter, a chip per meter with several;
// a chip shows its meter, its menu renames or removes it.
#include "keyboard_fixture.h"
#include "main_window.h"
#include "meters_fixture.h"
#include "widgets/connect_button.h"
#include "widgets/meter_chip.h"
#include "widgets/meter_label_dialog.h"
#include "widgets/meter_strip.h"
#include "widgets/navigation_bar.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>

namespace uitest {
namespace {

// Shows real screens over a set of meters and checks that the chips and the set agree after meters
// are added, renamed, removed or picked. A chip's index is its meter's index, with 0 for the first
// meter, so each test acts on one side and reads the other: the chip's look, the set's state or
// Global::meter(). The mouse tests fill their set with holdMeters, while the keyboard tests build
// a set of three on the keyboard fixture. In both, strip and chips are reached through the current
// screen, so a page has to be shown first. These page indices serve both groups.
const int kPages[] = {HomePageIndex, ChartPageIndex, CalibratePageIndex, DeviceInfoPageIndex,
                      TuningPageIndex};

class MeterStripTest : public MetersFixture {
protected:
    // Asks the current screen on each call, so it follows a newly shown page. It dereferences the
    // screen and its strip, so it may only be called once a page is up.
    [[nodiscard]] MeterStrip& strip() const { return *screen->meterStrip(); }
    // Builds a fresh menu for the meter and looks the action up by object name, giving null where
    // the menu has no such action. The fixture owns the menu and the action lives in it, so the
    // returned pointer is good only until the next call or TearDown.
    [[nodiscard]] QAction* menuAction(int index, const char* name) {
        m_menu.reset(strip().makeMenu(index));
        return m_menu->findChild<QAction*>(QString::fromLatin1(name));
    }
    void TearDown() override {
        // The menu goes before the base teardown, which may take the strip that made it. A strip
        // that is the menu's parent would otherwise delete it first and leave m_menu to delete it
        // again.
        m_menu.reset();
        MetersFixture::TearDown();
    }

private:
    std::unique_ptr<QMenu> m_menu;
};

class StripPerPage : public MeterStripTest, public ::testing::WithParamInterface<int> {};

// Measures the page twice, first without a set of meters and then with a set of one, and expects
// the same places both times.
TEST_P(StripPerPage, IsHiddenAndTakesNoRoomWithOneMeter) {
    // Where the body starts without a set of meters.
    ScreenFrame& alone = showPage(GetParam());
    ASSERT_NE(alone.meterStrip(), nullptr);
    EXPECT_FALSE(alone.meterStrip()->isVisible());
    // Position and body are copied as values, because showing the next screen may replace this
    // one; alone is not used after that.
    const QPoint navigation = alone.navigationBar()->pos();
    // The frame's items: the title bar, the strip, the body.
    const QRect body = alone.layout()->itemAt(2)->geometry();

    ScreenFrame& one = showMetersPage(GetParam());
    EXPECT_FALSE(one.meterStrip()->isVisible());
    EXPECT_EQ(one.navigationBar()->pos(), navigation);
    EXPECT_EQ(one.layout()->itemAt(2)->geometry(), body);
    // The comparison above would also pass if both screens were shifted alike, so the body's top
    // is pinned to a number too.
    EXPECT_EQ(body.top(), 56);
}

TEST_P(StripPerPage, ShowsAChipPerMeterWithSeveral) {
    // A fatal assertion inside a helper only leaves the helper. The wrapper stops the test as
    // well, which would otherwise go on to ask for chips that do not exist.
    ASSERT_NO_FATAL_FAILURE(holdMeters(3));
    ScreenFrame& shown = showMetersPage(GetParam());
    ASSERT_TRUE(shown.meterStrip()->isVisible());
    ASSERT_EQ(strip().chipCount(), 3);
    for (int index = 0; index < 3; ++index)
        EXPECT_TRUE(strip().chip(index)->isVisible()) << index;
    // No meter has been picked yet, so the first one is the shown one.
    EXPECT_TRUE(strip().chip(0)->look().shown);
    EXPECT_FALSE(strip().chip(1)->look().shown);
    // Below the title bar, clear of the connect button that floats over its right end.
    EXPECT_GE(shown.meterStrip()->y(), 56);
    // A chip's geometry is relative to the strip, the button's to the frame. Adding the strip's
    // position brings both into the same coordinates before they are compared.
    for (int index = 0; index < 3; ++index)
        EXPECT_FALSE(strip()
                         .chip(index)
                         ->geometry()
                         .translated(shown.meterStrip()->pos())
                         .intersects(shown.connectButton()->geometry()))
            << index;
}

INSTANTIATE_TEST_SUITE_P(Pages, StripPerPage, ::testing::ValuesIn(kPages),
                         [](const auto& info) { return std::to_string(info.param); });

class StripCounts : public MeterStripTest, public ::testing::WithParamInterface<int> {};

// The parameter is the total number of meters, the first included, so with 4 the last chip is chip
// 3.
TEST_P(StripCounts, ShowsEveryMeterAndFollowsAnAddedOne) {
    showMetersPage(HomePageIndex);
    ASSERT_NO_FATAL_FAILURE(holdMeters(GetParam()));
    // The strip followed the meters being added, without a new screen.
    EXPECT_TRUE(strip().isVisible());
    ASSERT_EQ(strip().chipCount(), GetParam());
    for (int index = 0; index < GetParam(); ++index)
        EXPECT_TRUE(strip().chip(index)->isVisible()) << index;
    EXPECT_EQ(strip().chip(GetParam() - 1)->look().name, meters->name(GetParam() - 1));
}

INSTANTIATE_TEST_SUITE_P(TwoAndFour, StripCounts, ::testing::Values(2, 4));

TEST_F(MeterStripTest, AChipShowsItsMetersNameReadingAndLink) {
    ASSERT_NO_FATAL_FAILURE(holdMeters(2));
    ASSERT_TRUE(meters->rename(1, QStringLiteral("Bench B")));
    showMetersPage(HomePageIndex);
    // The readout shows every second reading at the default refresh rate.
    feedMeter(1, "RA0\r\nPO123.45\r\nPO123.45\r\nPO123.45\r\n");
    // The three readings fed are equal, so whichever of them the readout takes, it shows 123.45.
    // Link and display are asserted before the chip, so that a failure there is not mistaken for
    // one of the chip.
    ASSERT_TRUE(meters->display(1).isConnected);
    ASSERT_EQ(meters->display(1).powerDisplay.toStdString(), "123.45");

    const MeterChip::Look& look = strip().chip(1)->look();
    EXPECT_EQ(look.name, QStringLiteral("Bench B"));
    EXPECT_EQ(look.reading, QStringLiteral("123.45 mW"));
    EXPECT_EQ(look.linkColor, meters->display(1).bleBtColor);
    EXPECT_EQ(look.linkState, meters->display(1).bleState);
    EXPECT_TRUE(strip().chip(1)->toolTip().contains(meters->display(1).bleState));
    EXPECT_TRUE(strip().chip(1)->accessibleDescription().contains(QStringLiteral("123.45 mW")));
    // The first meter's chip shows the first meter's values, not the other's.
    EXPECT_EQ(strip().chip(0)->look().reading, Global::firstMeter().powerDisplay.trimmed() +
                                                   QStringLiteral(" ") +
                                                   Global::firstMeter().powerUnit);
    EXPECT_EQ(strip().chip(0)->look().name, meters->name(0));
}

TEST_F(MeterStripTest, ALongNameIsElidedAtTheSmallestWindow) {
    ASSERT_NO_FATAL_FAILURE(holdMeters(4));
    // Four chips share at most 800 px here. The test relies on 32 letters W being wider than the
    // room one chip has for its name.
    ASSERT_TRUE(meters->rename(3, QString(32, QLatin1Char('W'))));
    showMetersPage(HomePageIndex, QSize(800, 600));
    const MeterChip& chip = *strip().chip(3);
    // look() holds the full name and shownName() what fits, so the two differ only when the name
    // was cut.
    EXPECT_NE(chip.shownName(), chip.look().name);
    EXPECT_TRUE(chip.shownName().endsWith(QStringLiteral("…")));
    // The reading is never cut.
    EXPECT_EQ(chip.shownReading(), chip.look().reading);
    // QRect::right() is the last column inside the rectangle, so a chip ending exactly at the
    // strip's edge has width() - 1.
    EXPECT_LE(chip.geometry().right(), strip().width() - 1);
}

TEST_F(MeterStripTest, ClickingAChipShowsItsMeter) {
    ASSERT_NO_FATAL_FAILURE(holdMeters(2));
    showMetersPage(HomePageIndex);
    QTest::mouseClick(strip().chip(1), Qt::LeftButton);
    EXPECT_EQ(meters->shown(), 1);
    // Compares addresses, not values: the global meter has to be the picked meter's own display
    // object, not an equal copy.
    EXPECT_EQ(&Global::meter(), &meters->display(1));
    // The test refreshes the screen itself before it reads which chip is marked as shown.
    screen->outerSetState();
    EXPECT_TRUE(strip().chip(1)->look().shown);
    EXPECT_FALSE(strip().chip(0)->look().shown);
    QTest::mouseClick(strip().chip(0), Qt::LeftButton);
    EXPECT_EQ(meters->shown(), 0);
}

TEST_F(MeterStripTest, RenameSetsAndAnEmptyNameClearsTheLabel) {
    ASSERT_NO_FATAL_FAILURE(holdMeters(2));
    showMetersPage(HomePageIndex);
    QAction* rename = menuAction(1, "rename");
    ASSERT_NE(rename, nullptr);
    EXPECT_EQ(rename->text(), S::current().meterRename());
    rename->trigger();
    MeterLabelDialog* dialog = strip().labelDialog();
    ASSERT_NE(dialog, nullptr);
    // Blanks at both ends and a tab inside: the label is expected to come out trimmed, with the
    // tab turned into a single space.
    dialog->field()->setText(QStringLiteral("  Bench\tB  "));
    dialog->confirmButton()->click();
    EXPECT_EQ(meters->label(1), QStringLiteral("Bench B"));
    EXPECT_EQ(strip().chip(1)->look().name, QStringLiteral("Bench B"));
    // The closed dialog goes once events have run. The old pointer must not be used after this, so
    // the second round fetches the dialog again.
    QApplication::processEvents();
    EXPECT_EQ(strip().labelDialog(), nullptr);

    menuAction(1, "rename")->trigger();
    dialog = strip().labelDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->field()->text(), QStringLiteral("Bench B"));
    dialog->field()->clear();
    // Enter in the field confirms like the button. With the label empty, the chip falls back to
    // the meter's address.
    QTest::keyClick(dialog->field(), Qt::Key_Return);
    EXPECT_EQ(meters->label(1), QString());
    EXPECT_EQ(strip().chip(1)->look().name, kMeterAddresses[1]);
}

TEST_F(MeterStripTest, CancelLeavesTheName) {
    ASSERT_NO_FATAL_FAILURE(holdMeters(2));
    ASSERT_TRUE(meters->rename(1, QStringLiteral("Bench B")));
    showMetersPage(HomePageIndex);
    menuAction(1, "rename")->trigger();
    MeterLabelDialog* dialog = strip().labelDialog();
    ASSERT_NE(dialog, nullptr);
    dialog->field()->setText(QStringLiteral("Other"));
    dialog->cancelButton()->click();
    EXPECT_EQ(meters->label(1), QStringLiteral("Bench B"));
}

TEST_F(MeterStripTest, RemoveClosesTheAddedMetersLinkAndItsChipGoes) {
    ASSERT_NO_FATAL_FAILURE(holdMeters(3));
    showMetersPage(HomePageIndex);
    // The link has to be up beforehand, or finding it closed after the removal would prove
    // nothing.
    ASSERT_TRUE(central->isLinked(kMeterAddresses[1]));
    QAction* remove = menuAction(1, "remove");
    ASSERT_NE(remove, nullptr);
    EXPECT_EQ(remove->text(), S::current().meterRemove());
    remove->trigger();
    clock.advance(100);
    EXPECT_EQ(meters->count(), 2);
    EXPECT_FALSE(central->isLinked(kMeterAddresses[1]));
    // Later meters move down to close the gap: the one at index 2 is now at 1. That is why
    // removing index 1 again below takes the third meter.
    EXPECT_EQ(meters->address(1), kMeterAddresses[2]);
    EXPECT_EQ(strip().chipCount(), 2);
    EXPECT_EQ(strip().chip(1)->look().name, meters->name(1));

    // Down to one meter: the strip goes.
    menuAction(1, "remove")->trigger();
    EXPECT_EQ(meters->count(), 1);
    EXPECT_FALSE(strip().isVisible());
}

TEST_F(MeterStripTest, TheFirstMeterCannotBeRemoved) {
    ASSERT_NO_FATAL_FAILURE(holdMeters(2));
    showMetersPage(HomePageIndex);
    EXPECT_NE(menuAction(0, "rename"), nullptr);
    // A null action means the first meter's menu has no remove entry at all, not a disabled one.
    EXPECT_EQ(menuAction(0, "remove"), nullptr);
}

TEST_F(MeterStripTest, RemovingTheShownMeterShowsTheFirst) {
    ASSERT_NO_FATAL_FAILURE(holdMeters(2));
    showMetersPage(HomePageIndex);
    ASSERT_TRUE(meters->show(1));
    menuAction(1, "remove")->trigger();
    EXPECT_EQ(meters->shown(), 0);
    // The global meter has to leave the removed meter's display as well, or the program would go
    // on reading a meter that is no longer in the set.
    EXPECT_EQ(&Global::meter(), &Global::firstMeter());
}

TEST_F(MeterStripTest, TheMenuOpensOnAChipFromTheMouseAndTheKeyboard) {
    ASSERT_NO_FATAL_FAILURE(holdMeters(2));
    showMetersPage(HomePageIndex);
    MeterChip* chip = strip().chip(1);
    for (const auto reason : {QContextMenuEvent::Mouse, QContextMenuEvent::Keyboard}) {
        QContextMenuEvent event(reason, QPoint(5, 5), chip->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(chip, &event);
        // The menu is found by type among the strip's children, so no other menu may be there.
        // This test therefore does not call menuAction, whose menu could be found instead.
        auto* menu = strip().findChild<QMenu*>();
        ASSERT_NE(menu, nullptr) << int(reason);
        EXPECT_TRUE(menu->isVisible());
        QStringList texts;
        for (QAction* action : menu->actions())
            texts << action->text();
        EXPECT_EQ(texts, QStringList({S::current().meterRename(), S::current().meterRemove()}));
        menu->close();
        // Runs pending deleteLater calls now, so that the keyboard round cannot find the menu
        // closed in the mouse round.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The chips take the focus after the connect button, and Enter or Space shows a chip's meter.
class MeterStripKeyboard : public KeyboardFixture {
protected:
    // The base comes first, since the set is built on its program, clock, store and central. The
    // loops start at 1 because the first meter is the program's own. Each device is put in reach
    // before it is added, and only indices 1 and 2 are added, which leaves address 3 for the test
    // that adds a meter later.
    void SetUp() override {
        KeyboardFixture::SetUp();
        for (qsizetype i = 1; i < kMeterAddresses.size(); ++i)
            central->addDevice(FakeCentral::meter(kMeterAddresses[i]));
        meters = std::make_unique<MeterSet>(
            *program.core, InstrumentPorts{clock, store, *central, notifier},
            InstrumentCore::Places{program.dir.path(), QStringLiteral("test")});
        for (int index = 1; index < 3; ++index)
            ASSERT_EQ(meters->add(kMeterAddresses[index]), MeterSet::AddResult::Added);
        clock.advance(400);
    }
    // The screen holds a pointer to the set, and the set was built on the program's core, so they
    // go in that order before the base. Left to the destructors, meters would go before the base
    // class's screen.
    void TearDown() override {
        screen.reset();
        meters.reset();
        KeyboardFixture::TearDown();
    }
    // Builds the page with the usual services plus the set. The screen has no parent, so the
    // fixture alone owns it, and a further call deletes the earlier one along with references to
    // it. Events are run so that the screen is laid out before a test moves the focus.
    ScreenFrame& showWithMeters(int page) {
        Services withMeters = services();
        withMeters.meters = meters.get();
        Global::currentPageIndex = page;
        screen.reset(makeScreen(page, withMeters, nullptr));
        screen->resize(1152, 864);
        screen->show();
        QApplication::processEvents();
        return *screen;
    }
    std::unique_ptr<MeterSet> meters;
};

TEST_F(MeterStripKeyboard, ChipsFollowTheConnectButtonInTheTabOrder) {
    for (const int page : kPages) {
        SCOPED_TRACE(page);
        ScreenFrame& shown = showWithMeters(page);
        ASSERT_TRUE(activate(shown));
        shown.connectButton()->setFocus();
        const QStringList order = tabCycle();
        // The cycle starts with the focused connect button, so five entries are the button, three
        // chips and at least one control of the page.
        ASSERT_GE(order.size(), 5);
        EXPECT_EQ(joined(order.mid(0, 4)),
                  joined({"ConnectButton:Connect", "MeterChip:" + meters->name(0),
                          "MeterChip:" + meters->name(1), "MeterChip:" + meters->name(2)}));
        // Backwards the chips come last, just before the connect button.
        shown.connectButton()->setFocus();
        const QStringList backwards = tabCycle(false);
        EXPECT_EQ(joined(backwards.mid(backwards.size() - 3)),
                  joined({"MeterChip:" + meters->name(2), "MeterChip:" + meters->name(1),
                          "MeterChip:" + meters->name(0)}));
    }
}

TEST_F(MeterStripKeyboard, AChipAddedWhileTheScreenShowsJoinsTheTabOrder) {
    ScreenFrame& shown = showWithMeters(HomePageIndex);
    ASSERT_EQ(meters->add(kMeterAddresses[3]), MeterSet::AddResult::Added);
    ASSERT_TRUE(activate(shown));
    // Starts on the last of the earlier chips: the new one has to come between it and the page's
    // first control, not at the end of the tab order.
    shown.meterStrip()->chip(2)->setFocus();
    press(Qt::Key_Tab);
    EXPECT_EQ(describe(QApplication::focusWidget()).toStdString(),
              ("MeterChip:" + meters->name(3)).toStdString());
    press(Qt::Key_Tab);
    EXPECT_EQ(describe(QApplication::focusWidget()).toStdString(), "RoundedButton:Last 60 s");
}

TEST_F(MeterStripKeyboard, EnterAndSpaceShowTheFocusedChipsMeter) {
    ScreenFrame& shown = showWithMeters(HomePageIndex);
    ASSERT_TRUE(activate(shown));
    shown.meterStrip()->chip(2)->setFocus();
    press(Qt::Key_Return);
    EXPECT_EQ(meters->shown(), 2);
    shown.meterStrip()->chip(1)->setFocus();
    press(Qt::Key_Space);
    EXPECT_EQ(meters->shown(), 1);
}

TEST_F(MeterStripKeyboard, PickingAMeterFromTheKeyboardKeepsTheFocusOnItsChip) {
    Services withMeters = services();
    withMeters.meters = meters.get();
    MainWindow window(
        [withMeters](int page, QWidget* parent) { return makeScreen(page, withMeters, parent); },
        files);
    window.resize(1152, 864);
    window.show();
    Global::currentPageIndex = HomePageIndex;
    window.showPage(HomePageIndex);
    // As the program does: the showing screen is built again for the meter picked.
    QObject::connect(meters.get(), &MeterSet::shownChanged, &window,
                     [&window] { window.showPage(Global::currentPageIndex); });
    ASSERT_TRUE(activate(window));
    // Kept to compare with the screen after the key press; it must not be dereferenced once the
    // page has been rebuilt.
    ScreenFrame* before = window.currentScreen();
    before->meterStrip()->chip(1)->setFocus();
    press(Qt::Key_Return);
    ScreenFrame* after = window.currentScreen();
    // Without a new screen the focus would simply have stayed where it was, and the next check
    // would pass without testing anything.
    ASSERT_NE(after, before);
    EXPECT_EQ(QApplication::focusWidget(), after->meterStrip()->chip(1));
    // Lets the page fade run its full length on the test clock before the window goes out of
    // scope.
    clock.advance(MainWindow::kPageFadeMs);
}

} // namespace
} // namespace uitest
