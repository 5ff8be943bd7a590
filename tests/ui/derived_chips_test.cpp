// The channels derived from the meters in the strip and the Device screen's Add channel: a chip
// per channel after the meters', with its last value; its menu removes it; the dialog derives
// one from two meters and refuses the same meter twice.
#include "derived_channel_log.h"
#include "derived_channel_recorder.h"
#include "meters_fixture.h"
#include "screens/add_channel_dialog.h"
#include "screens/add_channel_row.h"
#include "widgets/meter_chip.h"
#include "widgets/meter_strip.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>

namespace uitest {
namespace {

// The tests change channels either through `derived` directly or through the dialog, then read the
// outcome from the strip or from `derived`. strip() looks up the strip of the current screen on
// every call, so a page has to be shown before it is used.
class DerivedChipsTest : public MetersFixture {
protected:
    [[nodiscard]] MeterStrip& strip() const { return *screen->meterStrip(); }
    // The readings of meters 1 and 2 at the same moments, a second apart.
    void feedPairs(const char* a, const char* b, int pairs) {
        // Both meters are fed before the clock moves, so the two readings of a pass carry the same
        // time. An advance between the feeds would set them apart and leave their pairing to the
        // tolerance.
        for (int n = 0; n < pairs; ++n) {
            feedMeter(1, QByteArray("RA3\r\n") + a);
            feedMeter(2, QByteArray("RA3\r\n") + b);
            clock.advance(1000);
        }
    }
    // Takes the user's way to the dialog: the Device screen, then the row's button. Hold at least
    // two meters first, because with one the button is disabled and click() on a disabled button
    // does nothing.
    AddChannelDialog& openDialog() {
        auto& info = *qobject_cast<DeviceInfo*>(&showMetersPage(DeviceInfoPageIndex));
        info.addChannelRow()->addButton()->click();
        AddChannelDialog* dialog = info.addChannelRow()->dialog();
        EXPECT_NE(dialog, nullptr);
        return *dialog;
    }
};

TEST_F(DerivedChipsTest, AChipPerChannelFollowsTheChannelsAfterTheMeters) {
    ASSERT_NO_FATAL_FAILURE(holdMeters(3));
    showMetersPage(HomePageIndex);
    EXPECT_EQ(strip().channelChipCount(), 0);
    // Added while the page is already on show and without asking for a rebuild, so the chips have
    // to appear from the add alone.
    ASSERT_EQ(derived->add({DerivedKind::Ratio, 1, 2, {}}), DerivedChannels::AddResult::Added);
    ASSERT_EQ(derived->add({DerivedKind::Difference, 0, 1, {}}), DerivedChannels::AddResult::Added);
    ASSERT_EQ(strip().channelChipCount(), 2);
    MeterChip& ratio = *strip().channelChip(0);
    EXPECT_TRUE(ratio.isVisible());
    EXPECT_TRUE(ratio.look().derived);
    EXPECT_FALSE(ratio.look().shown);
    EXPECT_EQ(ratio.look().name, derived->name(0));
    // Nothing paired yet.
    EXPECT_EQ(ratio.look().reading, QStringLiteral("----"));
    EXPECT_EQ(strip().channelChip(1)->look().reading, QStringLiteral("----"));
    // After the meters' chips, left to right, and in the Tab order after them.
    EXPECT_GT(ratio.x(), strip().chip(2)->geometry().right());
    // Three meters and two channels make five stops; indexes 0 to 2 are the meters, so the first
    // channel is at 3.
    EXPECT_EQ(strip().focusOrder().size(), 5);
    EXPECT_EQ(strip().focusOrder().at(3), &ratio);
    // Its tooltip says what it is made of.
    EXPECT_TRUE(ratio.toolTip().contains(meters->name(1))) << ratio.toolTip().toStdString();

    ASSERT_TRUE(derived->remove(0));
    // Removing channel 0 moves the Difference down from index 1 to 0, in the strip and in
    // `derived` alike, which is why both are asked for index 0 next.
    ASSERT_EQ(strip().channelChipCount(), 1);
    EXPECT_EQ(strip().channelChip(0)->look().name, derived->name(0));
    // A meter that goes takes its channel with it.
    ASSERT_TRUE(meters->remove(1));
    // The channel left was the Difference of meters 0 and 1, so it lost one of its two inputs.
    EXPECT_EQ(strip().channelChipCount(), 0);
}

TEST_F(DerivedChipsTest, AChipShowsTheLastValueAsTheLogWritesIt) {
    ASSERT_NO_FATAL_FAILURE(holdMeters(3));
    ASSERT_EQ(derived->add({DerivedKind::Ratio, 1, 2, {}}), DerivedChannels::AddResult::Added);
    ASSERT_EQ(derived->add({DerivedKind::Sum, 1, 2, {}}), DerivedChannels::AddResult::Added);
    showMetersPage(HomePageIndex);
    feedPairs("PO3.0\r\n", "PO1.5\r\n", 4);
    ASSERT_TRUE(derived->lastValue(0).has_value());
    // 3.0 mW over 1.5 mW.
    EXPECT_DOUBLE_EQ(*derived->lastValue(0), 2.0);
    // A pair is decided with a reading, whose frame refreshes the strip.
    EXPECT_EQ(strip().channelChip(0)->look().reading,
              QString::fromLatin1(DerivedChannelLog::valueText(*derived->lastValue(0))));
    // The literal texts pin the format itself, since a comparison with valueText() alone would
    // still pass if that function changed. A ratio has no unit; the sum, 3.0 + 1.5 = 4.5, keeps
    // its mW.
    EXPECT_EQ(strip().channelChip(0)->look().reading, QStringLiteral("2"));
    EXPECT_EQ(strip().channelChip(1)->look().reading, QStringLiteral("4.5 mW"));
    // The tooltip carries the channel's figures since it began.
    const QString tip = strip().channelChip(0)->toolTip();
    // Four equal pairs give a ratio of 2 each time, hence mean 2 and deviation 0. The space after
    // the number matters: without it "Mean 2" would also match "Mean 2.5".
    EXPECT_TRUE(tip.contains(QStringLiteral("Mean 2 "))) << tip.toStdString();
    EXPECT_TRUE(tip.contains(QStringLiteral("SD 0 "))) << tip.toStdString();
}

TEST_F(DerivedChipsTest, ClickingAChannelShowsNoOtherMeter) {
    ASSERT_NO_FATAL_FAILURE(holdMeters(2));
    ASSERT_EQ(derived->add({DerivedKind::Ratio, 0, 1, {}}), DerivedChannels::AddResult::Added);
    showMetersPage(HomePageIndex);
    QTest::mouseClick(strip().channelChip(0), Qt::LeftButton);
    EXPECT_EQ(meters->shown(), 0);
}

TEST_F(DerivedChipsTest, RemoveEndsTheChannelAndClosesItsLog) {
    ASSERT_NO_FATAL_FAILURE(holdMeters(3));
    ASSERT_EQ(derived->add({DerivedKind::Ratio, 1, 2, {}}), DerivedChannels::AddResult::Added);
    showMetersPage(HomePageIndex);
    feedPairs("PO3.0\r\n", "PO1.5\r\n", 3);
    const DerivedChannelLog* log = derived->recorder(0).log();
    ASSERT_NE(log, nullptr);
    // The path is copied before the removal, because afterwards there is no recorder 0 left to ask
    // for its log.
    const QString path = log->filePath();
    ASSERT_FALSE(path.isEmpty());

    // The test owns this menu and never opens it, so no popup waits for input. The action is found
    // by its object name, which does not depend on the language of its text.
    std::unique_ptr<QMenu> menu(strip().makeChannelMenu(0));
    auto* remove = menu->findChild<QAction*>(QStringLiteral("remove"));
    ASSERT_NE(remove, nullptr);
    EXPECT_EQ(remove->text(), S::current().meterRemove());
    // Only Remove: a channel has no name of its own to change.
    EXPECT_EQ(menu->actions().size(), 1);
    remove->trigger();
    EXPECT_EQ(derived->count(), 0);
    EXPECT_EQ(strip().channelChipCount(), 0);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The counts line is taken as the sign that the log was finished properly rather than just
    // abandoned. The file is read through a handle of its own, once the channel is gone.
    EXPECT_TRUE(file.readAll().contains("# counts:"));
}

TEST_F(DerivedChipsTest, TheRowNeedsTwoMeters) {
    auto& one = *qobject_cast<DeviceInfo*>(&showMetersPage(DeviceInfoPageIndex));
    EXPECT_TRUE(one.addChannelRow()->isVisible());
    EXPECT_FALSE(one.addChannelRow()->addButton()->isEnabled());
    // The second meter arrives while the screen is open, so the row has to enable its button by
    // itself.
    ASSERT_NO_FATAL_FAILURE(holdMeters(2));
    EXPECT_TRUE(one.addChannelRow()->addButton()->isEnabled());
    EXPECT_EQ(one.addChannelRow()->countLabel()->text(), QStringLiteral("0 of 4"));
    auto& none = *qobject_cast<DeviceInfo*>(&showPage(DeviceInfoPageIndex));
    // On this screen the row is hidden altogether, whereas a single meter only disables its
    // button.
    EXPECT_FALSE(none.addChannelRow()->isVisible());
}

TEST_F(DerivedChipsTest, TheDialogAddsARatioOfMetersOneAndTwo) {
    ASSERT_NO_FATAL_FAILURE(holdMeters(3));
    AddChannelDialog& dialog = openDialog();
    ASSERT_EQ(dialog.meterBox(true)->count(), 3);
    EXPECT_EQ(dialog.meterBox(true)->itemText(1), meters->name(1));
    EXPECT_EQ(dialog.kindBox()->currentIndex(), 0);
    // The box for `true` picks the first operand and the one for `false` the second, which for a
    // ratio decides what is divided by what. The test's "one and two" are indexes 0 and 1.
    dialog.meterBox(true)->setCurrentIndex(0);
    dialog.meterBox(false)->setCurrentIndex(1);
    dialog.toleranceField()->setText(QStringLiteral("120"));
    dialog.addButton()->click();
    ASSERT_EQ(derived->count(), 1);
    // The kind box was left at index 0, so this also fixes Ratio as the dialog's default.
    EXPECT_EQ(derived->kind(0), DerivedKind::Ratio);
    EXPECT_EQ(derived->meterIndex(0, true), 0);
    EXPECT_EQ(derived->meterIndex(0, false), 1);
    EXPECT_EQ(derived->recorder(0).pairer().toleranceMs(), 120);
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(DerivedChipsTest, TheDialogRefusesTheSameMeterTwiceAndABadTolerance) {
    ASSERT_NO_FATAL_FAILURE(holdMeters(2));
    AddChannelDialog& dialog = openDialog();
    dialog.meterBox(true)->setCurrentIndex(1);
    dialog.meterBox(false)->setCurrentIndex(1);
    dialog.addButton()->click();
    EXPECT_EQ(derived->count(), 0);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.statusText(), S::current().addChannelSameMeter());

    // A refusal leaves the dialog open, so the same one is corrected and tried again. The meters
    // are made different first, so that only the tolerance can be the cause of the next refusal.
    dialog.meterBox(false)->setCurrentIndex(0);
    dialog.toleranceField()->setText(QStringLiteral("0"));
    dialog.addButton()->click();
    EXPECT_EQ(derived->count(), 0);
    EXPECT_EQ(dialog.statusText(),
              S::current().addChannelBadTolerance().arg(DerivedChannels::kMaxToleranceMs));
    // Empty: the automatic tolerance.
    dialog.toleranceField()->clear();
    dialog.addButton()->click();
    EXPECT_EQ(derived->count(), 1);
}

TEST_F(DerivedChipsTest, TheDialogSaysWhenNoMoreChannelsFit) {
    ASSERT_NO_FATAL_FAILURE(holdMeters(2));
    AddChannelDialog& dialog = openDialog();
    // The list is filled behind the open dialog's back, so the dialog has to notice that by
    // itself. The identical channels are all accepted: a repeated kind and pair of meters is no
    // reason for refusal.
    for (int n = 0; n < DerivedChannels::kMaxChannels; ++n)
        ASSERT_EQ(derived->add({DerivedKind::Sum, 0, 1, {}}), DerivedChannels::AddResult::Added);
    EXPECT_FALSE(dialog.addButton()->isEnabled());
    // Called directly because click() would do nothing on the disabled button, and the message for
    // a full list would never be reached.
    dialog.addChosen();
    EXPECT_EQ(dialog.statusText(),
              S::current().addChannelFull().arg(DerivedChannels::kMaxChannels));
    EXPECT_EQ(derived->count(), DerivedChannels::kMaxChannels);
}

} // namespace
} // namespace uitest
