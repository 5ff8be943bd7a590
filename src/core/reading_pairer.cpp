#include "reading_pairer.h"

#include <algorithm>
#include <cmath>
#include <utility>

ReadingPairer::ReadingPairer(Options options, Sink sink)
    : m_options(options), m_sink(std::move(sink)) {}

qint64 ReadingPairer::toleranceMs() const {
    if (m_options.toleranceMs)
        return std::max<qint64>(0, *m_options.toleranceMs);
    const double slowerS = std::max(m_a.pauses.usualInterval(), m_b.pauses.usualInterval());
    if (!(slowerS > 0.0))
        return kStartToleranceMs;
    // Whole milliseconds first, so that 333 and 334 ms steps both give 167 ms.
    const qint64 slowerMs = qint64(std::llround(slowerS * 1000.0));
    return (slowerMs + 1) / 2;
}

std::optional<qint64> ReadingPairer::accept(Side& side, const Reading& reading) {
    const qint64 ms = side.originMs + reading.elapsedMs;
    if (side.newestMs && ms < *side.newestMs)
        return std::nullopt;
    side.newestMs = ms;
    // The usual interval is judged only for the automatic tolerance, which needs it.
    if (!m_options.toleranceMs)
        (void)side.pauses.pauseBefore(double(ms) / 1000.0);
    return ms;
}

void ReadingPairer::addA(const Reading& reading) {
    const std::optional<qint64> ms = accept(m_a, reading);
    if (!ms) {
        unpairA();
        return;
    }
    m_held.push_back({reading, *ms, false});
    resolve(false);
    if (m_held.size() > m_options.maxHeld) {
        // B is far behind: the oldest cannot wait any longer and is not guessed at.
        m_held.pop_front();
        unpairA();
        pruneB();
    }
}

void ReadingPairer::addB(const Reading& reading) {
    // A second reading at the newest B's time is never nearer than the first: not kept.
    if (m_b.newestMs && m_b.originMs + reading.elapsedMs <= *m_b.newestMs) {
        ++m_counts.unpairedB;
        return;
    }
    const std::optional<qint64> ms = accept(m_b, reading);
    m_bs.push_back({reading, *ms, false});
    resolve(false);
    while (m_bs.size() > m_options.maxHeld)
        dropOldestB();
}

void ReadingPairer::endOfB() {
    resolve(true);
    while (!m_bs.empty())
        dropOldestB();
    m_b.newestMs.reset();
    m_b.pauses.breakBefore();
    m_breakBefore = true;
}

void ReadingPairer::endOfA() {
    // Held readings keep A's newest time, so that A's order holds until they are decided.
    if (m_held.empty())
        m_a.newestMs.reset();
    m_a.pauses.breakBefore();
    m_breakBefore = true;
}

void ReadingPairer::finish() {
    endOfB();
    endOfA();
}

void ReadingPairer::resolve(bool force) {
    const qint64 waitMs = toleranceMs() + std::max<qint64>(0, m_options.lateMs);
    while (!m_held.empty()) {
        const qint64 heldMs = m_held.front().ms;
        // B's times only grow: once B has reached tA, no B to come can be nearer.
        const bool bPassed = m_b.newestMs && *m_b.newestMs >= heldMs;
        const bool bSilent = m_a.newestMs && *m_a.newestMs - heldMs > waitMs;
        if (!force && !bPassed && !bSilent)
            break;
        decideOldest();
    }
    pruneB();
}

void ReadingPairer::decideOldest() {
    pruneB();
    Timed& held = m_held.front();
    const qint64 aMs = held.ms;
    // After pruning at most the first B lies before tA: it is the nearest earlier one, and the
    // first at or after tA follows it.
    Timed* before = nullptr;
    Timed* after = nullptr;
    if (!m_bs.empty()) {
        if (m_bs[0].ms < aMs) {
            before = &m_bs[0];
            if (m_bs.size() > 1)
                after = &m_bs[1];
        } else {
            after = &m_bs[0];
        }
    }
    Timed* nearest = before;
    if (after && (!before || after->ms - aMs < aMs - before->ms))
        nearest = after;
    if (!nearest || std::abs(nearest->ms - aMs) > toleranceMs()) {
        m_held.pop_front();
        unpairA();
        return;
    }
    nearest->used = true;
    ++m_counts.paired;
    ReadingPair pair{std::move(held.reading), nearest->reading, aMs, nearest->ms,
                     nearest->ms - aMs,       m_breakBefore};
    m_breakBefore = false;
    m_held.pop_front();
    if (m_sink)
        m_sink(pair);
}

void ReadingPairer::pruneB() {
    // The earliest time of a reading of A still to be decided: the oldest held, else the next to
    // come, which is no earlier than A's newest nor than `late` before B's newest.
    std::optional<qint64> earliestA;
    if (!m_held.empty()) {
        earliestA = m_held.front().ms;
    } else {
        if (m_a.newestMs)
            earliestA = m_a.newestMs;
        if (m_b.newestMs) {
            const qint64 fromB = *m_b.newestMs - std::max<qint64>(0, m_options.lateMs);
            earliestA = earliestA ? std::max(*earliestA, fromB) : fromB;
        }
    }
    if (!earliestA)
        return;
    // A B reading followed by another no later than every A to come is never nearest again.
    while (m_bs.size() > 1 && m_bs[1].ms <= *earliestA)
        dropOldestB();
}

void ReadingPairer::dropOldestB() {
    if (!m_bs.front().used)
        ++m_counts.unpairedB;
    m_bs.pop_front();
}

void ReadingPairer::unpairA() {
    ++m_counts.unpairedA;
    m_breakBefore = true;
}
