#pragma once
#include <QFuture>
#include <QString>

// Decides whether a typed text unlocks the calibration screen. The screen only asks yes or no;
// how the secret is kept (never in the clear) is the implementation's business. A check may take
// long (the hash is slow on purpose), so the answer comes through a future: an implementation
// does the slow part on a worker thread and the caller's thread never waits for it.
class PasswordChecker {
public:
    virtual ~PasswordChecker() = default;
    [[nodiscard]] virtual QFuture<bool> check(const QString& typed) const = 0;
};
