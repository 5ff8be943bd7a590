#pragma once
#include <QFutureWatcher>
#include <QObject>
#include <QString>

class PasswordChecker;
class QAbstractButton;

// The calibration password check behind the locked form's Confirm button, one at a time. The
// program's checker hashes on a worker; until its answer is back on the UI thread the button is
// busy (disabled, drawn dimmed, with the busy indicator beside it) and presses do nothing. The
// screen owns this object: if the screen goes before the answer, the answer goes with it.
class PasswordCheck final : public QObject {
    Q_OBJECT
public:
    PasswordCheck(const PasswordChecker& checker, QAbstractButton* confirm, QWidget* busyIndicator,
                  QObject* parent);

    // Hands `typed` to the checker, never to the console. Does nothing while a check runs.
    void start(const QString& typed);
    // Drops the running check's answer (the worker cannot be stopped; its answer is ignored)
    // and frees the button. Nothing is answered. Does nothing when no check runs.
    void abandon();
    [[nodiscard]] bool isRunning() const { return m_running; }

signals:
    // On the UI thread. A check that ended without an answer counts as a refusal.
    void answered(bool right);

private:
    void setBusy(bool busy);
    void finish();

    const PasswordChecker& m_checker;
    QAbstractButton* m_confirm;
    QWidget* m_busyIndicator;
    QFutureWatcher<bool> m_watcher;
    bool m_running = false;
    bool m_abandoned = false;
};
