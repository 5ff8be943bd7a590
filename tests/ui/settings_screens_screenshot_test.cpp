// Renders the device-information screen, the colour page and both forms of the calibration
// screen to PNG files for a visual check, in English and Chinese. Runs only when
// KORVA_SCREENSHOT_DIR names the folder to write to.
#include "screens/mqtt_settings.h"
#include "settings_screens_fixture.h"
#include "theme.h"
#include "widgets/rounded_button.h"

#include <QDir>
#include <QLabel>
#include <QScrollArea>

namespace uitest {
namespace {

// Fills the shared meter data with sample values, opens the settings pages in the program's window
// and saves a picture of each state, once per language. The steps build on one another: the colour
// page is opened from the device-information screen and closed again before the calibration screen
// replaces it, first locked and then unlocked.
class SettingsScreenshot : public SettingsScreensFixture,
                           public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        m_folder = qEnvironmentVariable("KORVA_SCREENSHOT_DIR");
        // The skip returns before the base SetUp() has run, yet GoogleTest still calls TearDown(),
        // so the teardown has to cope with a fixture that was never set up.
        if (m_folder.isEmpty())
            GTEST_SKIP() << "KORVA_SCREENSHOT_DIR is not set";
        SettingsScreensFixture::SetUp();
        Theme::apply(*qobject_cast<QApplication*>(QCoreApplication::instance()));
        S::load(QString::fromLatin1(GetParam()));
        data->model = QStringLiteral("KPM-20W");
        data->hwVersion = QStringLiteral("H2.1");
        data->fwVersion = QStringLiteral("F1.7.3");
        data->serialNumber = QStringLiteral("KV2403150042");
        data->temperatureText = QStringLiteral("24.5℃");
        data->calibrateData = QStringLiteral("CC0,1.0000\r\nCC1,0.9987\r\nCC2,1.0021\r\n");
        data->valueFA = QStringLiteral("1.000");
        data->valueFG = QStringLiteral("0.125");
        Global::meter().powerDisplay = QStringLiteral("152.36");
        Global::meter().hideFlash = false;
        Global::meter().isHold = true;
    }

    void save(QWidget* widget, const QString& screenName) {
        QApplication::processEvents();
        const QString path =
            QDir(m_folder).filePath(QStringLiteral("u3_%1_%2.png").arg(screenName, GetParam()));
        // EXPECT lets the remaining pictures be written when one cannot be saved.
        EXPECT_TRUE(widget->grab().save(path)) << path.toStdString();
    }

    QString m_folder;
};

TEST_P(SettingsScreenshot, Renders) {
    DeviceInfo& info = showDeviceInfoInWindow();
    save(window.get(), QStringLiteral("device_info"));
    info.changeButton(DeviceInfo::ProgressRow)->click();
    pressWheel(colorPage()->wheel(), {200, 60});
    save(window.get(), QStringLiteral("change_color"));
    colorPage()->backButton()->click();

    // The page is shown directly and not through a tap, so the shared index is set by hand first,
    // as showDeviceInfoInWindow() does.
    Global::currentPageIndex = CalibratePageIndex;
    window->showPage(CalibratePageIndex);
    // Otherwise the picture would catch the new screen partly transparent.
    clock.advance(MainWindow::kPageFadeMs); // the page fade ends
    save(window.get(), QStringLiteral("calibrate_locked"));
    calibrationUnlocked = true;
    // Setting the flag redraws nothing by itself; this makes the screen already showing rebuild in
    // its unlocked form.
    window->currentScreen()->outerSetState();
    save(window.get(), QStringLiteral("calibrate_unlocked"));
}

TEST_P(SettingsScreenshot, MqttSectionAtBothSizes) {
    DeviceInfo& info = showDeviceInfoInWindow();
    MqttChoice choice;
    choice.publishing = true;
    choice.host = QStringLiteral("broker.lab");
    choice.prefix = QStringLiteral("lab/bench-2");
    choice.intervalS = 5;
    choice.discovery = true;
    program.mqttSwitch.setChoice(choice);
    // The section is already built, so it has to be told to take over the choice just set.
    info.mqttSettings()->refresh();
    for (const QSize size : {QSize(800, 600), QSize(1152, 864)}) {
        window->resize(size);
        // The layout for the new size must settle first, or the scrolling below would work with
        // old positions.
        QApplication::processEvents();
        // The section's last control in view.
        QWidget* last = info.mqttSettings()->discoveryButton();
        // Walks all the way up instead of stopping at the first scroll area, so that nested ones
        // each scroll the control into view.
        for (QWidget* up = last; up; up = up->parentWidget())
            if (auto* scroll = qobject_cast<QScrollArea*>(up))
                scroll->ensureWidgetVisible(last, 0, 0);
        QApplication::processEvents();
        save(window.get(), QStringLiteral("mqtt_%1x%2").arg(size.width()).arg(size.height()));
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, SettingsScreenshot, ::testing::Values("en", "zh"),
                         [](const auto& info) { return std::string(info.param); });

} // namespace
} // namespace uitest
