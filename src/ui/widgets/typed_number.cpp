/*
 * Collects digits in a string and ends the entry through take(), called by the owner or by the
 * pause. The shared counter m_change does the cancelling: every change to the digits raises it,
 * and a pause acts only while the counter still has the value it was started with. The pause holds
 * the counter weakly, so it finds out that the object is gone before it uses `this`.
 */
#include "widgets/typed_number.h"
#include "timers.h"

TypedNumber::TypedNumber(int maxDigits, Timers* timers, std::function<void(int)> paused)
    : m_maxDigits(maxDigits), m_timers(timers), m_paused(std::move(paused)) {}

bool TypedNumber::add(int digit) {
    if (digit < 0 || digit > 9 || m_digits.size() >= m_maxDigits)
        return false;
    m_digits.append(QChar(u'0' + digit));
    restartPause();
    return true;
}

void TypedNumber::removeLast() {
    if (m_digits.isEmpty())
        return;
    m_digits.chop(1);
    if (m_digits.isEmpty())
        ++*m_change;
    else
        restartPause();
}

void TypedNumber::abandon() {
    m_digits.clear();
    ++*m_change;
}

std::optional<int> TypedNumber::take() {
    if (m_digits.isEmpty())
        return std::nullopt;
    const int number = m_digits.toInt();
    abandon();
    return number;
}

void TypedNumber::restartPause() {
    const unsigned change = ++*m_change;
    if (!m_timers)
        return;
    m_timers->singleShot(kPauseMs, [this, alive = std::weak_ptr<unsigned>(m_change), change] {
        const std::shared_ptr<unsigned> current = alive.lock();
        if (!current || *current != change)
            return;
        // take() has emptied the entry before the callback runs, so the callback finds no entry
        // active.
        if (const std::optional<int> number = take())
            m_paused(*number);
    });
}
