#include "reading_pauses.h"

#include <algorithm>
#include <utility>

bool ReadingPauses::pauseBefore(double elapsedS) {
    const double step = elapsedS - m_lastS;
    const bool judged = m_hasLast;
    m_lastS = elapsedS;
    m_hasLast = true;
    if (!judged || !(step > 0.0))
        return false;
    const bool pause = m_count >= kLeastSteps && step > kPauseIntervals * usualInterval();
    // The pause is kept among the steps too: were the meter to slow down for good, the median
    // follows once half the recent steps are slow, instead of breaking the curve at every row.
    keepStep(step);
    return pause;
}

void ReadingPauses::keepStep(double step) {
    const auto sortedEnd = m_sorted.begin() + std::ptrdiff_t(m_count);
    if (m_count == kRecentSteps) {
        // The oldest step leaves the sorted steps; the new one takes its place in the ring.
        // A steady meter repeats its step: then the sorted steps stay as they are.
        const double oldest = std::exchange(m_ring[m_oldest], step);
        m_oldest = (m_oldest + 1) % kRecentSteps;
        if (oldest == step)
            return;
        const auto leaving = std::lower_bound(m_sorted.begin(), sortedEnd, oldest);
        std::copy(leaving + 1, sortedEnd, leaving);
    } else {
        m_ring[m_count++] = step;
    }
    const auto end = m_sorted.begin() + std::ptrdiff_t(m_count - 1);
    const auto at = std::upper_bound(m_sorted.begin(), end, step);
    std::copy_backward(at, end, end + 1);
    *at = step;
}
