#pragma once
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class Timers;

// Digits typed one after another that make one whole number, as on an instrument's keypad. Each
// digit waits kPauseMs for the next; when the pause is over the entry ends and `paused` gets the
// number. The pause runs on the program's timers (a test's clock), and without timers the entry
// ends only through take().
class TypedNumber {
public:
    static constexpr int kPauseMs = 1200;

    TypedNumber(int maxDigits, Timers* timers, std::function<void(int number)> paused);

    // Adds a digit (0..9) and restarts the pause; false, with the entry unchanged, when it
    // already holds maxDigits digits.
    bool add(int digit);
    // Removes the last digit; the entry ends when none is left.
    void removeLast();
    // Ends the entry without a number.
    void abandon();
    // Ends the entry and gives its number; nullopt when nothing was being typed.
    [[nodiscard]] std::optional<int> take();

    [[nodiscard]] bool active() const { return !m_digits.isEmpty(); }
    [[nodiscard]] const QString& digits() const { return m_digits; }

private:
    void restartPause();

    int m_maxDigits;
    Timers* m_timers;
    std::function<void(int)> m_paused;
    QString m_digits;
    // Timers cannot be cancelled: a pause belongs to the change that started it, and goes stale
    // with the next change or with this object.
    std::shared_ptr<unsigned> m_change = std::make_shared<unsigned>(0);
};
