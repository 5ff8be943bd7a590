// Renders the home screen with two and four meters and with three and a ratio derived from
// them, the Device screen with its Meters row, the Add meter and the Add channel dialogs to PNG
// files for a visual check, in English and Chinese, at the default
// and the smallest window. Runs only when KORVA_SCREENSHOT_DIR names the folder to write to.
#include "meters_fixture.h"
#include "screens/add_channel_dialog.h"
#include "screens/add_channel_row.h"
#include "screens/add_meter_dialog.h"
#include "screens/add_meter_row.h"
#include "theme.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QScrollArea>
#include <QTreeWidget>

namespace uitest {
namespace {

// Builds windows and dialogs over scripted meters and saves a grab of each as a PNG, once per
// language. SetUp() feeds the first meter, readMeters() tops the set up to a count and feeds the
// added ones, and the tests then show pages and dialogs and hand them to save(). Meters and
// channels added during a test stay in it, so the pictures go from few meters to many. Scans and
// channels move on when a test advances the clock. The checks cover the setup and the writing of
// the files; how the pictures look is left to the eye.
class MetersScreenshot : public MetersFixture, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        m_folder = qEnvironmentVariable("KORVA_SCREENSHOT_DIR");
        // Checked before the fixtures are set up, so a skipped run builds none of the meters.
        // GoogleTest still calls TearDown() after a skip; meters and derived are null then, and
        // resetting them does nothing.
        if (m_folder.isEmpty())
            GTEST_SKIP() << "KORVA_SCREENSHOT_DIR is not set";
        MetersFixture::SetUp();
        Theme::apply(*qobject_cast<QApplication*>(QCoreApplication::instance()));
        S::load(QString::fromLatin1(GetParam()));
        Global::reset();
        Global::meter().isConnected = true;
        data->update("MORZA-20H\r\nRA3\r\nWA0532\r\n");
        // The values cycle from 150.00 to 156.00; the last, i = 39, gives 39 % 7 = 4 and so
        // PO154.00.
        for (int i = 0; i < 40; ++i)
            data->update(QStringLiteral("PO%1\r\n").arg(150.0 + i % 7, 0, 'f', 2).toUtf8());
        Global::meter().hideFlash = false;
    }
    // Meters 1.. connected and reading, the third named by the user.
    void readMeters(int count) {
        // Meters already held are kept, so a later call with a higher count adds just the
        // difference.
        ASSERT_NO_FATAL_FAILURE(holdMeters(count));
        // Indexed by meter. Entry 0 is never read, as SetUp() feeds the first meter; with four
        // entries, count must not exceed 4.
        const char* readings[] = {"", "PO1.875\r\n", "PO12345.6\r\n", "PO0.42\r\n"};
        for (int index = 1; index < count; ++index)
            for (int n = 0; n < 4; ++n)
                feedMeter(index, QByteArray("RA3\r\n") + readings[index]);
        // Index 2 exists from three meters on. A second call in the same test gives the same name
        // again, and rename() has to accept that too.
        if (count > 2) {
            ASSERT_TRUE(meters->rename(2, QStringLiteral("Bench B — fibre laser 1064")));
        }
    }

    void save(QWidget& widget, const QString& name) {
        // Lets pending layout and paint events run first, so the grab shows the settled widget.
        QApplication::processEvents();
        // For example, name "home_2_meters_1152" in English becomes u5_home_2_meters_1152_en.png.
        const QString path =
            QDir(m_folder).filePath(QStringLiteral("u5_%1_%2.png").arg(name, GetParam()));
        // The folder must already exist, as saving does not create it. A failed write is reported
        // and the remaining pictures are still taken.
        EXPECT_TRUE(widget.grab().save(path)) << path.toStdString();
    }

    QString m_folder;
};

TEST_P(MetersScreenshot, Home) {
    // The counts must rise: holdMeters() adds meters but never removes one.
    for (const int count : {2, 4}) {
        ASSERT_NO_FATAL_FAILURE(readMeters(count));
        for (const QSize size : {QSize(1152, 864), QSize(800, 600)}) {
            showMetersWindow(HomePageIndex, size);
            save(*window, QStringLiteral("home_%1_meters_%2").arg(count).arg(size.width()));
        }
    }
    // Another meter shown.
    ASSERT_TRUE(meters->show(2));
    // The window takes the shown meter's services when it is built, so show(2) has to come first.
    // Index 2 counts from zero, hence "shown_3" in the file name.
    showMetersWindow(ChartPageIndex, QSize(800, 600));
    save(*window, QStringLiteral("chart_4_meters_shown_3_800"));
}

TEST_P(MetersScreenshot, DeviceAndAddDialog) {
    ASSERT_NO_FATAL_FAILURE(readMeters(2));
    for (const QSize size : {QSize(1152, 864), QSize(800, 600)}) {
        // The reference belongs to the window just built and dies when the next size replaces it.
        auto& info = *qobject_cast<DeviceInfo*>(&showMetersWindow(DeviceInfoPageIndex, size));
        // The Meters row in view.
        if (auto* scroll = info.findChild<QScrollArea*>())
            scroll->ensureWidgetVisible(info.addMeterRow());
        save(*window, QStringLiteral("device_meters_%1").arg(size.width()));

        info.addMeterRow()->addButton()->click();
        AddMeterDialog* dialog = info.addMeterRow()->dialog();
        ASSERT_NE(dialog, nullptr);
        // Two meters are held, so addresses 2 and 3 are still free to be found. The advertisements
        // come after the click that opens the dialog and before the clock moves, so the first
        // picture shows the scan under way.
        central->advertise(kMeterAddresses[2], QStringLiteral("KORVA Meter"), -58);
        central->advertise(kMeterAddresses[3], QStringLiteral("KORVA Meter 20W"), -71);
        central->advertise(QStringLiteral("C8:47:8C:00:00:05"), QStringLiteral("KORVA Meter"), -49);
        dialog->labelField()->setText(QStringLiteral("Bench C"));
        save(*dialog, QStringLiteral("add_meter_scanning_%1").arg(size.width()));
        // Runs the scan to its end without waiting in real time.
        clock.advance(BleManager::kScanDurationMs);
        save(*dialog, QStringLiteral("add_meter_found_%1").arg(size.width()));
        // Nothing is advertised during this second scan, which gives the picture with no meter
        // found.
        dialog->scanAgainButton()->click();
        clock.advance(BleManager::kScanDurationMs);
        save(*dialog, QStringLiteral("add_meter_none_%1").arg(size.width()));
        dialog->reject();
        // Outside an event loop processEvents() leaves deleteLater() pending, so any deletion left
        // by closing the dialog is carried out here, before the next window is built.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_P(MetersScreenshot, HomeWithARatioAndTheAddChannelDialog) {
    ASSERT_NO_FATAL_FAILURE(readMeters(3));
    ASSERT_EQ(derived->add({DerivedKind::Ratio, 1, 2, {}}), DerivedChannels::AddResult::Added);
    // The channel was added after readMeters() had fed the meters, so both get fresh readings with
    // time passing between them. The values lie far apart: 12345.6 / 1.875 = 6584.32.
    for (int n = 0; n < 4; ++n) {
        feedMeter(1, "RA3\r\nPO1.875\r\n");
        feedMeter(2, "RA3\r\nPO12345.6\r\n");
        clock.advance(1000);
    }
    for (const QSize size : {QSize(1152, 864), QSize(800, 600)}) {
        showMetersWindow(HomePageIndex, size);
        save(*window, QStringLiteral("home_3_meters_ratio_%1").arg(size.width()));

        auto& info = *qobject_cast<DeviceInfo*>(&showMetersWindow(DeviceInfoPageIndex, size));
        if (auto* scroll = info.findChild<QScrollArea*>())
            scroll->ensureWidgetVisible(info.addChannelRow());
        save(*window, QStringLiteral("device_channels_%1").arg(size.width()));
        info.addChannelRow()->addButton()->click();
        AddChannelDialog* dialog = info.addChannelRow()->dialog();
        ASSERT_NE(dialog, nullptr);
        save(*dialog, QStringLiteral("add_channel_%1").arg(size.width()));
        // The dialog has to stay open after addChosen(), since it is saved and rejected below.
        dialog->meterBox(false)->setCurrentIndex(0);
        dialog->addChosen();
        save(*dialog, QStringLiteral("add_channel_same_meter_%1").arg(size.width()));
        dialog->reject();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The fullest strip: four meters and two channels, values rounded in the smallest window.
    ASSERT_NO_FATAL_FAILURE(readMeters(4));
    // Uses meter 3, which exists only since the call above; the ratio added earlier stays as the
    // first channel.
    ASSERT_EQ(derived->add({DerivedKind::RatioDb, 3, 2, {}}), DerivedChannels::AddResult::Added);
    for (int n = 0; n < 4; ++n) {
        feedMeter(2, "RA3\r\nPO12345.6\r\n");
        feedMeter(3, "RA3\r\nPO0.42\r\n");
        clock.advance(1000);
    }
    for (const QSize size : {QSize(1152, 864), QSize(800, 600)}) {
        showMetersWindow(HomePageIndex, size);
        save(*window, QStringLiteral("home_4_meters_2_channels_%1").arg(size.width()));
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, MetersScreenshot, ::testing::Values("en", "zh"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             // Becomes the end of the test's name, where GoogleTest accepts
                             // letters, digits and underscores.
                             return std::string(info.param);
                         });

} // namespace
} // namespace uitest
