// The Device screen's Meters row and the dialog that finds and adds a meter.
#include "meters_fixture.h"
#include "screens/add_meter_dialog.h"
#include "screens/add_meter_row.h"
#include "widgets/meter_strip.h"

#include <QLineEdit>
#include <QTreeWidget>

namespace uitest {
namespace {

const QString kMeterName = QStringLiteral("KORVA Meter");

class AddMeterTest : public MetersFixture {
protected:
    // The dialog as the Device screen's Add meter opens it.
    AddMeterDialog& openDialog() {
        // The click returns with the dialog still open, so the test goes on driving it from here.
        auto& info = *qobject_cast<DeviceInfo*>(&showMetersPage(DeviceInfoPageIndex));
        info.addMeterRow()->addButton()->click();
        AddMeterDialog* dialog = info.addMeterRow()->dialog();
        EXPECT_NE(dialog, nullptr);
        return *dialog;
    }
    // Reads one column from top to bottom, so a comparison checks the order as well as the texts.
    // Column 0 holds the name, 1 the address and 2 the signal.
    [[nodiscard]] static QStringList listed(const AddMeterDialog& dialog, int column) {
        QStringList texts;
        for (int row = 0; row < dialog.list()->topLevelItemCount(); ++row)
            texts << dialog.list()->topLevelItem(row)->text(column);
        return texts;
    }
};

TEST_F(AddMeterTest, TheRowIsHiddenWithoutASetOfMeters) {
    auto& info = *qobject_cast<DeviceInfo*>(&showPage(DeviceInfoPageIndex));
    EXPECT_FALSE(info.addMeterRow()->isVisible());
    auto& withMeters = *qobject_cast<DeviceInfo*>(&showMetersPage(DeviceInfoPageIndex));
    EXPECT_TRUE(withMeters.addMeterRow()->isVisible());
    EXPECT_TRUE(withMeters.addMeterRow()->addButton()->isEnabled());
    // The fixture begins with one meter already in the set, which is why added meters appear at
    // index 1 in the tests below.
    EXPECT_EQ(withMeters.addMeterRow()->countLabel()->text(), QStringLiteral("1 of 4"));
}

TEST_F(AddMeterTest, ListsTheMetersFoundStrongestFirstAndFollowsTheirSignal) {
    AddMeterDialog& dialog = openDialog();
    // Opening the dialog is enough to start a scan; nothing else was clicked.
    ASSERT_TRUE(central->isScanning());
    EXPECT_EQ(dialog.statusText(), S::current().addMeterScanning());
    EXPECT_FALSE(dialog.scanAgainButton()->isEnabled());
    // The meters arrive as -70, -50, -60, which is neither rising nor falling, so the order
    // expected below can only come from sorting. Signal values are negative: the one nearest zero
    // is the strongest.
    ASSERT_TRUE(central->advertise(kMeterAddresses[1], kMeterName, -70));
    ASSERT_TRUE(central->advertise(kMeterAddresses[2], kMeterName, -50));
    ASSERT_TRUE(central->advertise(kMeterAddresses[3], kMeterName, -60));
    // Not a meter: not listed.
    ASSERT_TRUE(central->advertise(QStringLiteral("AA:BB:CC:DD:EE:FF"), QStringLiteral("Mouse")));
    EXPECT_EQ(listed(dialog, 1),
              QStringList({kMeterAddresses[2], kMeterAddresses[3], kMeterAddresses[1]}));
    EXPECT_EQ(listed(dialog, 2), QStringList({"-50 dBm", "-60 dBm", "-70 dBm"}));
    EXPECT_EQ(listed(dialog, 0), QStringList({kMeterName, kMeterName, kMeterName}));

    // The same meter again, nearer: it moves up, listed once.
    ASSERT_TRUE(central->advertise(kMeterAddresses[1], kMeterName, -40));
    EXPECT_EQ(listed(dialog, 1),
              QStringList({kMeterAddresses[1], kMeterAddresses[2], kMeterAddresses[3]}));
    EXPECT_EQ(listed(dialog, 2), QStringList({"-40 dBm", "-50 dBm", "-60 dBm"}));

    // The scan ends by a timer on the manual clock, so advancing by exactly its duration fires it
    // without any real waiting.
    clock.advance(BleManager::kScanDurationMs);
    EXPECT_FALSE(central->isScanning());
    EXPECT_EQ(dialog.statusText(), S::current().addMeterPick());
    EXPECT_TRUE(dialog.scanAgainButton()->isEnabled());
}

TEST_F(AddMeterTest, ConnectAddsThePickedMeterWithItsNameAndCloses) {
    AddMeterDialog& dialog = openDialog();
    central->advertise(kMeterAddresses[1], kMeterName, -70);
    central->advertise(kMeterAddresses[2], kMeterName, -50);
    // The strongest is picked first; the user picks the other.
    EXPECT_EQ(dialog.list()->currentItem()->text(1), kMeterAddresses[2]);
    // Row 1 is the weaker meter at -70, since the list is sorted by strength.
    dialog.list()->setCurrentItem(dialog.list()->topLevelItem(1));
    // A repeat keeps the user's pick.
    central->advertise(kMeterAddresses[2], kMeterName, -45);
    // The pick follows the meter, not the signal: a new report from the stronger one must not pull
    // the selection back to the top row.
    EXPECT_EQ(dialog.list()->currentItem()->text(1), kMeterAddresses[1]);
    dialog.labelField()->setText(QStringLiteral("Bench B"));
    dialog.connectButton()->click();

    ASSERT_EQ(meters->count(), 2);
    EXPECT_EQ(meters->address(1), kMeterAddresses[1]);
    EXPECT_EQ(meters->label(1), QStringLiteral("Bench B"));
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_FALSE(central->isScanning());
    // Adding a meter only begins its connection. The link's steps run on the manual clock, so it
    // must move before the meter counts as connected.
    clock.advance(400);
    EXPECT_TRUE(meters->display(1).isConnected);
    // The row and the strip follow.
    auto& info = *qobject_cast<DeviceInfo*>(screen.get());
    EXPECT_EQ(info.addMeterRow()->countLabel()->text(), QStringLiteral("2 of 4"));
    EXPECT_TRUE(info.meterStrip()->isVisible());
}

TEST_F(AddMeterTest, EnterOnAListedMeterAddsIt) {
    AddMeterDialog& dialog = openDialog();
    central->advertise(kMeterAddresses[3], kMeterName, -55);
    // The key press goes to the list, with the only meter found already picked and the name field
    // left untouched, hence the empty label below.
    dialog.list()->setFocus();
    QTest::keyClick(dialog.list(), Qt::Key_Return);
    ASSERT_EQ(meters->count(), 2);
    EXPECT_EQ(meters->address(1), kMeterAddresses[3]);
    EXPECT_EQ(meters->label(1), QString());
}

TEST_F(AddMeterTest, AnEmptyScanSaysNoMeterFoundAndScanAgainLooksAgain) {
    AddMeterDialog& dialog = openDialog();
    EXPECT_FALSE(dialog.connectButton()->isEnabled());
    clock.advance(BleManager::kScanDurationMs);
    EXPECT_EQ(dialog.statusText(), S::current().addMeterNoneFound());
    // The line above ties the status to the translated text; this one pins the English wording
    // itself.
    EXPECT_EQ(dialog.statusText(), QStringLiteral("No meter found"));
    EXPECT_FALSE(dialog.connectButton()->isEnabled());
    // Counted as a difference, because opening the dialog has already started a scan.
    const int scans = central->startScanCalls;
    dialog.scanAgainButton()->click();
    EXPECT_EQ(central->startScanCalls, scans + 1);
    EXPECT_EQ(dialog.statusText(), S::current().addMeterScanning());
    central->advertise(kMeterAddresses[1], kMeterName, -65);
    // The first meter found is picked by itself, so Connect becomes usable without a click in the
    // list.
    EXPECT_TRUE(dialog.connectButton()->isEnabled());
}

TEST_F(AddMeterTest, ClosingStopsTheScan) {
    AddMeterDialog& dialog = openDialog();
    ASSERT_TRUE(central->isScanning());
    dialog.cancelButton()->click();
    // Checked at both ends: the central has stopped, and the set of meters no longer believes it
    // is scanning.
    EXPECT_FALSE(central->isScanning());
    EXPECT_FALSE(meters->isScanning());
    EXPECT_EQ(meters->count(), 1);
}

TEST_F(AddMeterTest, WithFourMetersTheButtonIsOffAndTheDialogSaysFull) {
    // A fatal failure inside a helper only leaves the helper; this wrapper ends the test too, so
    // it never runs on with too few meters.
    ASSERT_NO_FATAL_FAILURE(holdMeters(4));
    auto& info = *qobject_cast<DeviceInfo*>(&showMetersPage(DeviceInfoPageIndex));
    EXPECT_FALSE(info.addMeterRow()->addButton()->isEnabled());
    EXPECT_EQ(info.addMeterRow()->countLabel()->text(), QStringLiteral("4 of 4"));

    const int scans = central->startScanCalls;
    // Built directly, because clicking the disabled Add button would do nothing. A full set must
    // not even start a scan, which the unchanged count at the end shows.
    AddMeterDialog dialog(*meters, screen.get());
    EXPECT_EQ(dialog.statusText(), S::current().addMeterFull().arg(4));
    EXPECT_FALSE(dialog.connectButton()->isEnabled());
    EXPECT_FALSE(dialog.scanAgainButton()->isEnabled());
    EXPECT_EQ(central->startScanCalls, scans);
}

TEST_F(AddMeterTest, AMeterAddedElsewhereMeanwhileIsRefused) {
    ASSERT_NO_FATAL_FAILURE(holdMeters(2));
    AddMeterDialog& dialog = openDialog();
    central->advertise(kMeterAddresses[2], kMeterName, -50);
    // Added by another way while the dialog was open.
    ASSERT_EQ(meters->add(kMeterAddresses[2]), MeterSet::AddResult::Added);
    // The picked meter was free when it was listed, so the set has to be asked again at the moment
    // of connecting. The refusal leaves the dialog open for another choice, and the count is 3:
    // two held at first and one added elsewhere.
    dialog.connectPicked();
    EXPECT_EQ(dialog.statusText(), S::current().addMeterTaken());
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(meters->count(), 3);

    // Then full: Connect goes grey and says why.
    central->advertise(QStringLiteral("C8:47:8C:00:00:05"), kMeterName, -40);
    ASSERT_EQ(meters->add(kMeterAddresses[3]), MeterSet::AddResult::Added);
    EXPECT_FALSE(dialog.connectButton()->isEnabled());
    // Called directly since the button is now disabled and a click would not get through. A free
    // meter is still listed, yet the limit of four holds.
    dialog.connectPicked();
    EXPECT_EQ(dialog.statusText(), S::current().addMeterFull().arg(4));
    EXPECT_EQ(meters->count(), 4);
}

} // namespace
} // namespace uitest
