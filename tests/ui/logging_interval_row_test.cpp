// The device screen's logging interval: a button per interval, saved at once, and a hint while
// the run going on still logs the other way.
#include "data_process.h"
#include "screens/device_info.h"
#include "screens/logging_interval_row.h"
#include "settings_keys.h"
#include "settings_screens_fixture.h"
#include "widgets/rounded_button.h"

#include <QLabel>

namespace uitest {
namespace {

class LoggingIntervalScreen : public SettingsScreensFixture {};

TEST_F(LoggingIntervalScreen, AChoiceIsSavedAndAppliesFromTheNextRun) {
    DeviceInfo& info = showDeviceInfo();
    LoggingIntervalRow& row = *info.loggingIntervalRow();
    ASSERT_EQ(row.buttons().size(), 6);
    EXPECT_EQ(row.buttons().first()->text(), QStringLiteral("Every reading"));
    EXPECT_TRUE(row.buttons().first()->isChecked());
    EXPECT_FALSE(row.nextRunHint()->isVisible());

    row.buttons()[2]->click(); // 10 s
    EXPECT_EQ(row.buttons()[2]->text(), QStringLiteral("10 s"));
    EXPECT_TRUE(row.buttons()[2]->isChecked());
    EXPECT_FALSE(row.buttons().first()->isChecked());
    EXPECT_EQ(store.read(settings::kLoggingInterval), QStringLiteral("10"));
    EXPECT_TRUE(row.nextRunHint()->isVisible()) << "the run going on logs every reading";

    // A new run takes it: the hint goes.
    program.storage->createPointDataFile();
    row.refresh();
    EXPECT_EQ(program.data->runLoggingInterval(), 10.0);
    EXPECT_FALSE(row.nextRunHint()->isVisible());
}

} // namespace
} // namespace uitest
