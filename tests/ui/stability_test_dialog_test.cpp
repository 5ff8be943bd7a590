// The stability test's dialog: Start and Stop through the controls, the progress and time left
// on the manual clock, the report to open when it is saved, and the Device screen's entry.
#include "report/stability_reports.h"
#include "screens/device_info.h"
#include "screens/stability_test_dialog.h"
#include "stability_test.h"
#include "ui_fixture.h"
#include "user_messages.h"
#include "widgets/rounded_button.h"

#include <QProgressBar>
#include <QSpinBox>
#include <QTest>

namespace uitest {
namespace {

// Drives the dialog by mouse and keyboard on the faked program and checks both what it shows and
// what the stability test behind it does. The test belongs to the program's core, the reports
// object is built on it and the dialog on both, so the members must keep that order. Readings and
// time arrive together through readFor(), on the manual clock. The clock text is checked without a
// dialog, and the Device screen's button on the plain fixture.
class StabilityTestDialogTest : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        // Start is refused without a link, so the meter counts as connected before each test; the
        // no-link test takes this back.
        Global::meter().isConnected = true;
        // Stands in for opening the file: the path is only recorded, and true tells the dialog
        // that it worked.
        dialog.setReportOpener([this](const QString& path) {
            opened << path;
            return true;
        });
        dialog.show();
    }
    void startTest(int warmUpS, int durationS) {
        dialog.warmUpField()->setValue(warmUpS);
        dialog.durationField()->setValue(durationS);
        QTest::mouseClick(dialog.startButton(), Qt::LeftButton);
    }
    // Readings every 100 ms for `ms`, as the meter sends them.
    void readFor(qint64 ms) {
        // The clock moves before the reading is fed, so a timer due at that moment runs first.
        // 30'000 ms makes 300 readings, the last at 30.0 s.
        for (qint64 t = 0; t < ms; t += 100) {
            clock.advance(100);
            data->update("PO12.5\r\n");
        }
    }

    StabilityTest& test = program.core->stabilityTest();
    StabilityReports reports{test, program.core->messages()};
    StabilityTestDialog dialog{*program.controls, test, &reports};
    QStringList opened;
};

TEST_F(StabilityTestDialogTest, ShowsTheProgressAndTimeLeftAndStopsEarly) {
    startTest(10, 50);
    ASSERT_TRUE(test.running());
    EXPECT_FALSE(dialog.startButton()->isEnabled());
    EXPECT_FALSE(dialog.durationField()->isEnabled());
    EXPECT_EQ(dialog.statusText(), S::current().stabilityTestWarmingUp());
    // Warm-up takes the first 10 s, so the readings from 10.0 s to 29.9 s are the 200 counted
    // below.
    readFor(30'000);
    // 30 s of 60 s is half: the bar counts in thousandths of the whole run, warm-up included.
    EXPECT_EQ(dialog.progressBar()->value(), 500);
    EXPECT_EQ(dialog.timeLeftText(), QStringLiteral("Time left: 00:30"));
    // As of the last second's tick, which came just before the reading at 30 s.
    EXPECT_EQ(dialog.statusText(), QStringLiteral("Measuring: 200 readings so far"));
    QTest::mouseClick(dialog.stopButton(), Qt::LeftButton);
    EXPECT_EQ(test.state(), StabilityTest::State::StoppedEarly);
    EXPECT_TRUE(dialog.startButton()->isEnabled());
    EXPECT_TRUE(dialog.statusText().startsWith(S::current().stabilityTestStopped()))
        << dialog.statusText().toStdString();
    // The report went beside the session log; the dialog opens it.
    ASSERT_TRUE(reports.last().has_value());
    EXPECT_TRUE(program.core->messages().last().startsWith(QStringLiteral("Report saved: ")));
    ASSERT_TRUE(dialog.openReportButton()->isEnabled());
    QTest::mouseClick(dialog.openReportButton(), Qt::LeftButton);
    EXPECT_EQ(opened, QStringList{reports.last()->pdf});
}

TEST_F(StabilityTestDialogTest, SaysSoWithoutALinkAndStartsNothing) {
    // The dialog is already showing, so the link has to be checked when Start is clicked.
    Global::meter().isConnected = false;
    startTest(0, 10);
    EXPECT_FALSE(test.running());
    EXPECT_EQ(dialog.statusText(), S::current().stabilityTestNoLink());
    EXPECT_FALSE(dialog.openReportButton()->isEnabled());
}

TEST_F(StabilityTestDialogTest, EscapeClosesTheDialogAndTheTestGoesOn) {
    startTest(0, 10);
    ASSERT_TRUE(test.running());
    // Closing only hides the dialog's view of the run; the test and the reports live outside it.
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
    // With no warm-up, 10 s of readings is the full duration, so the test ends as Done and not
    // StoppedEarly.
    readFor(10'000);
    EXPECT_EQ(test.state(), StabilityTest::State::Done);
    EXPECT_TRUE(reports.last().has_value());
}

TEST(StabilityTestClock, ShowsMinutesAndHours) {
    EXPECT_EQ(StabilityTestDialog::clockText(0), QStringLiteral("00:00"));
    // Part seconds round up: 59.001 s counts as 60 s.
    EXPECT_EQ(StabilityTestDialog::clockText(59'001), QStringLiteral("01:00"));
    // 3723 s is 1 h, 2 min and 3 s; the hour appears only when there is one, without a leading
    // zero.
    EXPECT_EQ(StabilityTestDialog::clockText(3'723'000), QStringLiteral("1:02:03"));
}

TEST_F(StabilityTestDialogTest, FollowsALanguageSwitch) {
    S::load(QStringLiteral("zh"));
    // Loading the strings is not enough for a dialog already built; it rewrites its texts on this
    // event.
    QEvent change(QEvent::LanguageChange);
    QCoreApplication::sendEvent(&dialog, &change);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("稳定性测试"));
    EXPECT_EQ(dialog.startButton()->text(), QStringLiteral("开始"));
    EXPECT_EQ(dialog.durationField()->suffix(), QStringLiteral(" 秒"));
    EXPECT_EQ(dialog.statusText(), S::current().stabilityTestReady());
}

using StabilityTestEntry = UiFixture;

TEST_F(StabilityTestEntry, TheDeviceScreensButtonOpensOneDialog) {
    auto& info = *qobject_cast<DeviceInfo*>(&showPage(DeviceInfoPageIndex));
    ASSERT_NE(info.stabilityTestButton(), nullptr);
    QTest::mouseClick(info.stabilityTestButton(), Qt::LeftButton);
    // The second click must reuse the first dialog, or findChildren() would return two.
    QTest::mouseClick(info.stabilityTestButton(), Qt::LeftButton);
    const auto dialogs = info.findChildren<StabilityTestDialog*>();
    ASSERT_EQ(dialogs.size(), 1);
    EXPECT_TRUE(dialogs.front()->isVisible());
    EXPECT_EQ(dialogs.front()->windowTitle(), S::current().stabilityTest());
}

} // namespace
} // namespace uitest
