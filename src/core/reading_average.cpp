/*
 * Checks averaging windows, converts them to and from their saved text, and keeps the running mean
 * of the readings in the window. setWindow() sizes the ring; add() then drops what has left the
 * window, stores the new reading and adjusts the sum, so mean() only has to divide. The kept
 * readings are the m_size slots from m_oldest on, wrapping past the end of the ring.
 */
#include "reading_average.h"

#include <algorithm>
#include <cmath>

bool AveragingWindow::isValid() const {
    switch (kind) {
    case Kind::Off:
        return true;
    case Kind::Count:
        return count >= 1 && count <= kMaxCount;
    case Kind::Seconds:
        return seconds >= kMinSeconds && seconds <= kMaxSeconds;
    }
    return false;
}

QString averagingText(const AveragingWindow& window) {
    switch (window.kind) {
    case AveragingWindow::Kind::Count:
        return QStringLiteral("count:%1").arg(window.count);
    case AveragingWindow::Kind::Seconds:
        return QStringLiteral("seconds:%1").arg(window.seconds, 0, 'g', 10);
    case AveragingWindow::Kind::Off:
        break;
    }
    return QStringLiteral("off");
}

std::optional<AveragingWindow> averagingFromText(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed == u"off")
        return AveragingWindow::off();
    // Stays false when neither prefix matches, so unknown text is refused the same way as a number
    // that does not parse.
    bool ok = false;
    AveragingWindow window;
    if (trimmed.startsWith(u"count:")) {
        window = AveragingWindow::lastReadings(trimmed.sliced(6).toInt(&ok));
    } else if (trimmed.startsWith(u"seconds:")) {
        window = AveragingWindow::lastSeconds(trimmed.sliced(8).toDouble(&ok));
    }
    if (!ok || !window.isValid())
        return std::nullopt;
    return window;
}

void ReadingAverage::setWindow(const AveragingWindow& window) {
    m_window = window;
    m_windowMs = std::llround(window.seconds * 1000.0);
    // capacity() gives kMaxKept for every kind but Count, so an averaging that is off is caught
    // here and holds no slots. The window must be valid, as add() needs at least one slot.
    m_ring.assign(window.isOn() ? capacity() : 0, Kept{});
    restart();
}

std::size_t ReadingAverage::capacity() const {
    return m_window.kind == AveragingWindow::Kind::Count ? std::size_t(m_window.count) : kMaxKept;
}

void ReadingAverage::add(double milliwatts, qint64 elapsedMs, bool overRange) {
    if (!m_window.isOn())
        return;
    // Asked before the over-range check, so the times of over-range readings reach the pause rule
    // too.
    if (m_pauses.pauseBefore(double(elapsedMs) / 1000.0))
        clear();
    if (overRange) {
        clear();
        return;
    }
    // For a count window the ring is exactly `count` long, so this alone keeps the window; for a
    // time window it is the memory limit.
    if (m_size == m_ring.size())
        dropOldest();
    if (m_window.kind == AveragingWindow::Kind::Seconds) {
        // The window is (now - T, now]: a reading exactly T old has left it.
        while (m_size > 0 && elapsedMs - m_ring[m_oldest].elapsedMs >= m_windowMs)
            dropOldest();
    }
    // Both terms are below twice the ring together, so one subtraction wraps: with 10 slots,
    // oldest 7 and size 5, the reading goes to slot 2.
    std::size_t at = m_oldest + m_size;
    if (at >= m_ring.size())
        at -= m_ring.size();
    m_ring[at] = Kept{milliwatts, elapsedMs};
    ++m_size;
    m_sum += milliwatts;
}

void ReadingAverage::dropOldest() {
    m_sum -= m_ring[m_oldest].milliwatts;
    if (++m_oldest == m_ring.size())
        m_oldest = 0;
    --m_size;
    // Adding up afresh once per ring's worth of drops keeps the average cost per reading constant.
    if (++m_dropped < m_ring.size())
        return;
    m_dropped = 0;
    m_sum = 0.0;
    for (std::size_t i = 0, at = m_oldest; i < m_size; ++i) {
        m_sum += m_ring[at].milliwatts;
        if (++at == m_ring.size())
            at = 0;
    }
}

// add() calls clear() alone: a pause or an over-range reading empties the mean without declaring a
// break to m_pauses.
void ReadingAverage::restart() {
    clear();
    m_pauses.breakBefore();
}

// The slots keep their old values, which are not read again before add() overwrites them.
void ReadingAverage::clear() {
    m_oldest = 0;
    m_size = 0;
    m_sum = 0.0;
    m_dropped = 0;
}

std::optional<double> ReadingAverage::mean() const {
    if (m_size == 0)
        return std::nullopt;
    // One reading is its own mean, to the last bit.
    return m_size == 1 ? m_ring[m_oldest].milliwatts : m_sum / double(m_size);
}
