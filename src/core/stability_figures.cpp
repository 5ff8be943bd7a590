#include "stability_figures.h"

#include "logging.h"

#include <algorithm>
#include <cmath>

namespace {
// When M2 falls below this share of its peak, what is left may be mostly the rounding of the
// large terms that left: the window sums are recomputed.
constexpr double kCancellationRatio = 1e-3;

StabilitySummary summarise(qint64 count, double mean, double m2, double minimum, double maximum) {
    StabilitySummary s;
    if (count == 0)
        return s;
    s.count = count;
    s.mean = mean;
    s.standardDeviation = count > 1 ? std::sqrt(std::max(m2, 0.0) / double(count - 1)) : 0.0;
    s.minimum = minimum;
    s.maximum = maximum;
    s.peakToPeak = maximum - minimum;
    if (mean != 0.0) {
        const double rsd = s.standardDeviation / std::abs(mean) * 100.0;
        if (std::isfinite(rsd))
            s.rsdPercent = rsd;
    }
    return s;
}
} // namespace

std::optional<StabilityWindow> stabilityWindowFromSeconds(qint64 seconds) {
    for (const StabilityWindow w :
         {StabilityWindow::Seconds10, StabilityWindow::Seconds60, StabilityWindow::Seconds600})
        if (seconds == qint64(w))
            return w;
    return std::nullopt;
}

void StabilityFigures::add(qint64 timeMs, double value) {
    if (!std::isfinite(value)) {
        qCWarning(lcStatistics) << "stability figures: reading is not a finite number, dropped:"
                                << value;
        return;
    }
    // Run: Welford on the readings less the first one.
    if (m_runCount == 0)
        m_runShift = value;
    ++m_runCount;
    const double shifted = value - m_runShift;
    const double delta = shifted - m_runMean;
    m_runMean += delta / double(m_runCount);
    m_runM2 += delta * (shifted - m_runMean);
    m_runMin = m_runCount == 1 ? value : std::min(m_runMin, value);
    m_runMax = m_runCount == 1 ? value : std::max(m_runMax, value);

    // Window.
    expire(timeMs);
    if (m_readings.size() >= kMaxWindowReadings) {
        if (!m_capLogged)
            qCWarning(lcStatistics) << "stability window holds its most readings ("
                                    << kMaxWindowReadings << "); the oldest are dropped early";
        m_capLogged = true;
        dropOldest();
    }
    const std::uint64_t sequence = m_firstSequence + m_readings.size();
    m_readings.push_back({timeMs, value});
    if (m_readings.size() == 1)
        m_windowShift = value;
    const double n = double(m_readings.size());
    const double windowShifted = value - m_windowShift;
    const double windowDelta = windowShifted - m_windowMean;
    m_windowMean += windowDelta / n;
    m_windowM2 += windowDelta * (windowShifted - m_windowMean);
    m_windowM2Peak = std::max(m_windowM2Peak, m_windowM2);

    while (!m_minima.empty() && m_minima.back().value >= value)
        m_minima.pop_back();
    m_minima.push_back({sequence, value});
    while (!m_maxima.empty() && m_maxima.back().value <= value)
        m_maxima.pop_back();
    m_maxima.push_back({sequence, value});
}

void StabilityFigures::advanceTo(qint64 timeMs) {
    expire(timeMs);
}

void StabilityFigures::setWindow(StabilityWindow window) {
    m_windowLength = window;
    if (!m_readings.empty())
        expire(m_readings.back().timeMs);
}

void StabilityFigures::reset() {
    const StabilityWindow window = m_windowLength;
    *this = StabilityFigures();
    m_windowLength = window;
}

StabilitySummary StabilityFigures::run() const {
    return summarise(m_runCount, m_runShift + m_runMean, m_runM2, m_runMin, m_runMax);
}

StabilitySummary StabilityFigures::window() const {
    if (m_readings.empty())
        return {};
    return summarise(qint64(m_readings.size()), m_windowShift + m_windowMean, m_windowM2,
                     m_minima.front().value, m_maxima.front().value);
}

void StabilityFigures::expire(qint64 nowMs) {
    // A reading belongs to the window while it is younger than the window length.
    const qint64 oldestKept = nowMs - qint64(m_windowLength) * 1000 + 1;
    while (!m_readings.empty() && m_readings.front().timeMs < oldestKept)
        dropOldest();
}

void StabilityFigures::dropOldest() {
    const double value = m_readings.front().value - m_windowShift;
    if (m_minima.front().sequence == m_firstSequence)
        m_minima.pop_front();
    if (m_maxima.front().sequence == m_firstSequence)
        m_maxima.pop_front();
    m_readings.pop_front();
    ++m_firstSequence;

    const std::size_t remaining = m_readings.size();
    if (remaining == 0) {
        m_windowShift = m_windowMean = m_windowM2 = m_windowM2Peak = 0.0;
        m_removalsSinceRecompute = 0;
        return;
    }
    // Welford in reverse (on the shifted reading).
    const double newMean = m_windowMean - (value - m_windowMean) / double(remaining);
    m_windowM2 -= (value - m_windowMean) * (value - newMean);
    m_windowMean = newMean;
    ++m_removalsSinceRecompute;
    if (m_removalsSinceRecompute >= remaining || m_windowM2 < m_windowM2Peak * kCancellationRatio)
        recomputeWindow();
}

void StabilityFigures::recomputeWindow() {
    // Two passes over the readings less the oldest one, so that a large common level costs no
    // digits; the second pass corrects for what rounding left in the mean.
    const double n = double(m_readings.size());
    m_windowShift = m_readings.front().value;
    double shiftedSum = 0.0;
    for (const Reading& r : m_readings)
        shiftedSum += r.value - m_windowShift;
    const double mean = shiftedSum / n;
    double squares = 0.0;
    double residual = 0.0;
    for (const Reading& r : m_readings) {
        const double d = (r.value - m_windowShift) - mean;
        squares += d * d;
        residual += d;
    }
    m_windowMean = mean + residual / n;
    m_windowM2 = std::max(squares - residual * residual / n, 0.0);
    m_windowM2Peak = m_windowM2;
    m_removalsSinceRecompute = 0;
}
