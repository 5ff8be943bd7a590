// The calibration password check while its hash is being derived: the window keeps working, the
// Confirm button is busy, and the answer reaches the screen on the UI thread, or nowhere once
// the screen has gone.
#include "settings_screens_fixture.h"
#include "widgets/busy_spinner.h"

#include <QLineEdit>
#include <QPromise>
#include <QSemaphore>
#include <QThread>
#include <QTimer>

#include <memory>
#include <thread>
#include <vector>

namespace uitest {
namespace {

// Answers from a thread of its own, as the real checker's worker does, but only once the test
// opens the gate: until then the check is "still hashing".
class GatedPasswordChecker final : public PasswordChecker {
public:
    ~GatedPasswordChecker() override {
        m_gate.release(int(m_workers.size()));
        finishWorkers();
    }
    [[nodiscard]] QFuture<bool> check(const QString& typed) const override {
        ++checks;
        QPromise<bool> promise;
        QFuture<bool> answer = promise.future();
        promise.start();
        m_workers.emplace_back(
            [this, promise = std::move(promise), right = typed == password]() mutable {
                m_gate.acquire();
                promise.addResult(right);
                promise.finish();
            });
        return answer;
    }
    // Lets the waiting checks answer and waits until they have.
    void answer() {
        m_gate.release(int(m_workers.size()));
        finishWorkers();
    }
    QString password = QStringLiteral("Bench-Key-77");
    mutable int checks = 0;

private:
    void finishWorkers() {
        for (std::thread& worker : m_workers)
            worker.join();
        m_workers.clear();
    }
    mutable QSemaphore m_gate;
    mutable std::vector<std::thread> m_workers;
};

// Remembers on which thread each notification was shown.
class ThreadRecordingNotifier final : public Notifier {
public:
    void show(const QString&) override { threads.push_back(QThread::currentThread()); }
    std::vector<QThread*> threads;
};

class PasswordCheckScreen : public SettingsScreensFixture {
protected:
    void SetUp() override {
        SettingsScreensFixture::SetUp();
        program.passwordChecker = &gated;
    }
    void TearDown() override {
        screen.reset();
        gated.answer();
        SettingsScreensFixture::TearDown();
    }
    Calibrate& typeAndConfirm(const QString& typed) {
        Calibrate& shown = showCalibrate();
        shown.passwordEdit()->setText(typed);
        shown.confirmButton()->click();
        return shown;
    }
    [[nodiscard]] static bool spinnerShown(Calibrate& shown) {
        const auto* spinner = shown.lockedForm()->findChild<BusySpinner*>();
        return spinner && spinner->isVisible();
    }
    GatedPasswordChecker gated;
};

TEST_F(PasswordCheckScreen, WhileHashingTheButtonIsBusyAndTheWindowKeepsWorking) {
    Calibrate& shown = typeAndConfirm(gated.password);
    EXPECT_TRUE(shown.passwordCheck()->isRunning());
    EXPECT_FALSE(shown.confirmButton()->isEnabled());
    EXPECT_TRUE(spinnerShown(shown));

    // Events keep flowing: a timer fires and the entry takes typing.
    bool fired = false;
    QTimer::singleShot(0, &shown, [&fired] { fired = true; });
    ASSERT_TRUE(QTest::qWaitFor([&fired] { return fired; }, 5000));
    QTest::keyClicks(shown.passwordEdit(), QStringLiteral("x"));
    EXPECT_EQ(shown.passwordEdit()->text(), gated.password + QStringLiteral("x"));

    // A second press is not a second check.
    shown.confirmButton()->click();
    QTest::mouseClick(shown.confirmButton(), Qt::LeftButton);
    EXPECT_EQ(gated.checks, 1);
    EXPECT_FALSE(calibrationUnlocked);

    gated.answer();
    ASSERT_TRUE(QTest::qWaitFor([&shown] { return !shown.passwordCheck()->isRunning(); }, 5000));
    EXPECT_TRUE(calibrationUnlocked);
    EXPECT_TRUE(shown.unlockedForm()->isVisible());
    EXPECT_TRUE(shown.confirmButton()->isEnabled());
    EXPECT_FALSE(spinnerShown(shown));
    EXPECT_EQ(shown.focusWidget(), shown.focusHolder());
}

TEST_F(PasswordCheckScreen, AWrongAnswerFromAWorkerIsShownOnTheUiThread) {
    ThreadRecordingNotifier threads;
    Commands toasting(*data, clock, threads, [](const QByteArray&, auto done) { done({}); });
    program.commands = &toasting;
    Calibrate& shown = typeAndConfirm(QStringLiteral("bench-key-77"));
    gated.answer();
    ASSERT_TRUE(QTest::qWaitFor([&shown] { return !shown.passwordCheck()->isRunning(); }, 5000));
    EXPECT_FALSE(calibrationUnlocked);
    ASSERT_EQ(threads.threads.size(), 1U);
    EXPECT_EQ(threads.threads.front(), qApp->thread());
    EXPECT_TRUE(shown.confirmButton()->isEnabled());
}

TEST_F(PasswordCheckScreen, AnAnswerAfterTheScreenHasGoneIsDropped) {
    typeAndConfirm(gated.password);
    // The user moves on while the hash is derived; the next visit builds a new screen.
    showPage(DeviceInfoPageIndex);
    gated.answer();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_FALSE(calibrationUnlocked);
    EXPECT_TRUE(notifier.documents.isEmpty());

    Calibrate& again = showCalibrate();
    EXPECT_FALSE(again.passwordCheck()->isRunning());
    EXPECT_TRUE(again.confirmButton()->isEnabled());
    EXPECT_TRUE(again.lockedForm()->isVisible());
}

TEST_F(PasswordCheckScreen, ACheckThatEndsWithoutAnAnswerLeavesTheScreenLocked) {
    // A promise dropped unanswered: the future ends cancelled, with no result.
    class Unanswered final : public PasswordChecker {
    public:
        [[nodiscard]] QFuture<bool> check(const QString&) const override {
            QPromise<bool> promise;
            promise.start();
            return promise.future();
        }
    } unanswered;
    program.passwordChecker = &unanswered;
    Calibrate& shown = typeAndConfirm(gated.password);
    ASSERT_TRUE(QTest::qWaitFor([&shown] { return !shown.passwordCheck()->isRunning(); }, 5000));
    EXPECT_FALSE(calibrationUnlocked);
    EXPECT_TRUE(shown.confirmButton()->isEnabled());
}
} // namespace
} // namespace uitest
