/*
 * Runs a password check through a future: start locks the button and hands the text to the
 * checker, and the watcher's finished signal leads to finish, which unlocks the button and emits
 * the verdict.
 */
#include "screens/password_check.h"
#include "password_checker.h"

#include <QAbstractButton>
#include <QLoggingCategory>

// The calibration screen's console lines (calibrate.cpp).
Q_DECLARE_LOGGING_CATEGORY(lcCalibrateScreen)

PasswordCheck::PasswordCheck(const PasswordChecker& checker, QAbstractButton* confirm,
                             QWidget* busyIndicator, QObject* parent)
    : QObject(parent), m_checker(checker), m_confirm(confirm), m_busyIndicator(busyIndicator) {
    m_busyIndicator->hide();
    connect(&m_watcher, &QFutureWatcherBase::finished, this, &PasswordCheck::finish);
}

void PasswordCheck::start(const QString& typed) {
    if (m_running)
        return;
    m_abandoned = false;
    setBusy(true);
    // A new future replaces an abandoned one, whose answer then never arrives.
    m_watcher.setFuture(m_checker.check(typed));
}

void PasswordCheck::abandon() {
    if (!m_running)
        return;
    m_abandoned = true;
    setBusy(false);
}

void PasswordCheck::finish() {
    // The button was already freed by abandon, so only the mark is cleared.
    if (m_abandoned) {
        m_abandoned = false;
        return;
    }
    const QFuture<bool> answer = m_watcher.future();
    // A future can finish without a result, for example when cancelled; result() may only be read
    // when one exists.
    const bool known = answer.resultCount() > 0;
    if (!known)
        qCWarning(lcCalibrateScreen) << "the password check ended without an answer; the "
                                        "calibration screen stays locked";
    const bool right = known && answer.result();
    // Busy ends before the signal, so a connected slot can start the next check at once.
    setBusy(false);
    emit answered(right);
}

void PasswordCheck::setBusy(bool busy) {
    m_running = busy;
    m_confirm->setEnabled(!busy);
    m_busyIndicator->setVisible(busy);
}
