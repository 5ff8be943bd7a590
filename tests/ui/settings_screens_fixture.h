#pragma once
// The device-information and calibration screens and the colour page on the shared widget-test
// fixture, with a quick password checker and the calibration screen's program-wide state reset.
#include "main_window.h"
#include "screens/calibrate.h"
#include "screens/change_color.h"
#include "screens/device_info.h"
#include "screens/password_check.h"
#include "ui_fixture.h"
#include "widgets/color_select.h"
#include "widgets/icon_button.h"
#include "widgets/rounded_button.h"

#include <QMouseEvent>
#include <QTest>

namespace uitest {

class SettingsScreensFixture : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        calibrationUnlocked = false;
        calibrationFields() = CalibrationFields{};
    }
    void TearDown() override {
        window.reset();
        calibrationUnlocked = false;
        calibrationFields() = CalibrationFields{};
        UiFixture::TearDown();
    }

    DeviceInfo& showDeviceInfo() {
        return *qobject_cast<DeviceInfo*>(&showPage(DeviceInfoPageIndex));
    }
    Calibrate& showCalibrate() { return *qobject_cast<Calibrate*>(&showPage(CalibratePageIndex)); }
    // Presses Confirm and waits for the check's answer to arrive.
    [[nodiscard]] static bool confirm(Calibrate& screen) {
        screen.confirmButton()->click();
        return QTest::qWaitFor([&screen] { return !screen.passwordCheck()->isRunning(); }, 5000);
    }

    // The program's window showing the device-information screen, for the pages opened on top.
    DeviceInfo& showDeviceInfoInWindow() {
        screen.reset();
        window = std::make_unique<MainWindow>(screenFactory(), files);
        window->resize(1152, 864);
        window->show();
        Global::currentPageIndex = DeviceInfoPageIndex;
        window->showPage(DeviceInfoPageIndex);
        QApplication::processEvents();
        return *qobject_cast<DeviceInfo*>(window->currentScreen());
    }
    [[nodiscard]] ChangeColor* colorPage() const {
        return window ? qobject_cast<ChangeColor*>(window->topPage()) : nullptr;
    }

    // Connects the command helpers' link, as far as the screens can tell.
    static void setLinkUp(bool up) { Global::meter().isConnected = up; }

    // The message of each desktop notification shown.
    [[nodiscard]] QStringList toasts() const { return notifier.messageTexts(); }

    ClearTextPasswordChecker& checker = program.checker;
    std::unique_ptr<MainWindow> window;
};

// A press, or a drag step with the left button held, at a point of the wheel's own square.
inline void pressWheel(ColorSelectView* wheel, QPointF viewPoint) {
    const QPointF at = ColorSelectView::toWidget(viewPoint);
    QMouseEvent press(QEvent::MouseButtonPress, at, wheel->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(wheel, &press);
}
inline void dragWheel(ColorSelectView* wheel, QPointF viewPoint) {
    const QPointF at = ColorSelectView::toWidget(viewPoint);
    QMouseEvent move(QEvent::MouseMove, at, wheel->mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(wheel, &move);
}

} // namespace uitest
