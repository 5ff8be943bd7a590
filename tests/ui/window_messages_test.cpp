// Every message the program gives the user shows at the foot of the window (above the
// navigation bar), also when the
// desktop has no notification service (the fakes' notifier only records), and a state such as
// failing recording stays in sight until it ends.
#include "ble_manage.h"
#include "ui_fixture.h"
#include "user_messages.h"
#include "widgets/message_bar.h"
#include "widgets/navigation_bar.h"

#include <QDir>
#include <QFile>

using namespace uitest;

namespace {

class WindowMessagesTest : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        window = std::make_unique<MainWindow>(screenFactory(), files);
        window->attachMessages(program.core->messages(), clock);
        window->resize(800, 600);
        window->showPage(HomePageIndex);
        window->show();
        QApplication::processEvents();
    }
    void TearDown() override {
        window.reset();
        UiFixture::TearDown();
    }
    [[nodiscard]] MessageBar* bar() const { return window->messageBar(); }
    // Shown over the page, at the window's foot, with the whole text.
    void expectShowing(const QString& text) const {
        ASSERT_NE(bar(), nullptr);
        EXPECT_TRUE(bar()->isVisible());
        EXPECT_EQ(bar()->text(), text);
        // Just above the navigation bar, which stays free to use.
        const QWidget* navigation = window->currentScreen()->navigationBar();
        EXPECT_EQ(bar()->geometry().bottom() + 1, navigation->mapTo(window.get(), QPoint()).y());
        const QWidget* topmost = window->childAt(bar()->geometry().center());
        EXPECT_TRUE(topmost == bar() || bar()->isAncestorOf(topmost));
    }

    std::unique_ptr<MainWindow> window;
};

TEST_F(WindowMessagesTest, DeviceNotFoundIsShownInTheWindowAndGoesAfterAWhile) {
    bleManager->startScan(BleManager::kScanDurationMs);
    clock.advance(BleManager::kScanDurationMs);
    QApplication::processEvents();
    expectShowing(S::current().deviceNotFound());
    EXPECT_EQ(notifier.count(S::current().deviceNotFound()), 1);
    clock.advance(MessageBar::kShowMs);
    EXPECT_FALSE(bar()->isVisible());
}

// The adapter being off is the window's own business: shown in the bar, not on the desktop.
TEST_F(WindowMessagesTest, AdapterOffShowsInTheWindowBarForFourSeconds) {
    clock.advance(0);
    central->setAdapterState(AdapterState::Off);
    QApplication::processEvents();
    ASSERT_NE(bar(), nullptr);
    EXPECT_TRUE(bar()->isVisible());
    EXPECT_FALSE(bar()->text().isEmpty());
    EXPECT_EQ(bar()->textFormat(), Qt::PlainText);
    expectShowing(bar()->text());
    EXPECT_EQ(notifier.count(bar()->text()), 0);
    clock.advance(MessageBar::kShowMs - 1);
    EXPECT_TRUE(bar()->isVisible());
    clock.advance(1);
    EXPECT_FALSE(bar()->isVisible());
}

TEST_F(WindowMessagesTest, AMessageStaysOnTopWhenThePageChanges) {
    program.commands->showToast(S::current().faildSendData());
    window->showPage(ChartPageIndex);
    clock.advance(MainWindow::kPageFadeMs);
    QApplication::processEvents();
    expectShowing(S::current().faildSendData());
}

TEST_F(WindowMessagesTest, FailingRecordingStaysUntilRecordingWorksAgain) {
    // A file where the sessions folder should be: no session log can be made.
    QFile blocker(program.dir.filePath(QStringLiteral("sessions")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    for (int i = 0; i < 3; ++i)
        feedMeter("PO12.00\r\n");
    clock.advance(3000);
    QApplication::processEvents();
    expectShowing(S::current().recordingFailing());
    // Other messages come and go; the failing recording shows again after them.
    program.commands->showToast(S::current().faildSendData());
    expectShowing(S::current().faildSendData());
    clock.advance(MessageBar::kShowMs);
    expectShowing(S::current().recordingFailing());

    ASSERT_TRUE(QFile::remove(blocker.fileName()));
    feedMeter("PO12.00\r\n");
    clock.advance(1000);
    QApplication::processEvents();
    expectShowing(S::current().recordingRestored());
    clock.advance(MessageBar::kShowMs);
    EXPECT_FALSE(bar()->isVisible());
}

} // namespace
