/*
 * Simulates time with an unsorted list of entries, searched for the earliest one at each step. The
 * clock stands at an entry's due time while its callback runs, so a delay requested there counts
 * from that moment: a 10 ms timer rearming itself fires at 10, 20 and 30 within advance(30).
 */
#include "manual_clock.h"

#include <algorithm>

void ManualClock::singleShot(int milliseconds, std::function<void()> callback) {
    // A negative delay counts as zero; even then the callback waits for the next advance.
    m_entries.push_back({m_now + std::max(0, milliseconds), m_sequence++, std::move(callback)});
}

void ManualClock::advance(qint64 milliseconds) {
    const qint64 target = m_now + milliseconds;
    for (;;) {
        auto next = std::min_element(
            m_entries.begin(), m_entries.end(), [](const Entry& a, const Entry& b) {
                return a.due != b.due ? a.due < b.due : a.sequence < b.sequence;
            });
        if (next == m_entries.end() || next->due > target)
            break;
        m_now = next->due;
        // Taken out and erased before the call, because the callback may schedule more and
        // invalidate the iterator.
        auto callback = std::move(next->callback);
        m_entries.erase(next);
        callback();
    }
    m_now = target;
}

void ManualClock::runAll(qint64 limit) {
    const qint64 end = m_now + limit;
    // The limit ends the loop when callbacks keep rescheduling themselves.
    while (!m_entries.empty() && m_now < end) {
        const auto next =
            std::min_element(m_entries.begin(), m_entries.end(),
                             [](const Entry& a, const Entry& b) { return a.due < b.due; });
        advance(std::max<qint64>(0, next->due - m_now));
    }
}
