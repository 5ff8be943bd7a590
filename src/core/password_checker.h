#pragma once
#include <QString>

// Decides whether a typed text unlocks the calibration screen. The screen only asks yes or no;
// how the secret is kept (never in the clear) is the implementation's business.
class PasswordChecker {
public:
    virtual ~PasswordChecker() = default;
    [[nodiscard]] virtual bool matches(const QString& typed) const = 0;
};
