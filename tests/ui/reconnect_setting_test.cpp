// The device screen's "Reconnect automatically" switch: saved at once, shown after a restart,
// removed by Restore Default.
#include "screens/device_info.h"
#include "screens/reconnect_setting.h"
#include "settings_keys.h"
#include "settings_screens_fixture.h"
#include "widgets/rounded_button.h"

namespace uitest {
namespace {

class ReconnectSettingScreen : public SettingsScreensFixture {};

TEST_F(ReconnectSettingScreen, TheSwitchSavesAndRestoreDefaultRemovesIt) {
    DeviceInfo& info = showDeviceInfo();
    RoundedButton* button = info.reconnectSetting()->switchButton();
    EXPECT_EQ(button->text(), QStringLiteral("Off"));
    EXPECT_FALSE(store.read(settings::kReconnect).has_value());

    button->click();
    EXPECT_EQ(button->text(), QStringLiteral("On"));
    EXPECT_EQ(store.read(settings::kReconnect), QStringLiteral("true"));

    // A screen built later (the next start) shows what was saved.
    ReconnectSetting later(store);
    EXPECT_EQ(later.switchButton()->text(), QStringLiteral("On"));
    EXPECT_TRUE(later.switchButton()->isChecked());

    info.restoreButton()->click();
    EXPECT_FALSE(store.read(settings::kReconnect).has_value());
    EXPECT_EQ(button->text(), QStringLiteral("Off"));

    button->click();
    button->click();
    EXPECT_FALSE(store.read(settings::kReconnect).has_value());
}

} // namespace
} // namespace uitest
