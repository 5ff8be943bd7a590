#include "stability_figures.h"

#include "logging.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
// When M2 falls below this share of its peak, what is left may be mostly the rounding of the
// large terms that left: the window sums are recomputed.
constexpr double kCancellationRatio = 1e-3;
// The sums are kept in units of 2^exponent, chosen so that no scaled reading exceeds 2^400:
// squares of differences then stay far inside the doubles whatever the readings are. Readings
// of any sensible size keep the exponent at 0, where the arithmetic is the plain one.
constexpr int kScaledLimitExponent = 400;

// A figure beyond the doubles (the spread of readings near both ends of them) reads as the
// largest double rather than as infinity.
double finiteFigure(double value) {
    return std::isfinite(value) ? value : std::copysign(std::numeric_limits<double>::max(), value);
}

StabilitySummary summarise(qint64 count, double scaledMean, double scaledM2, int exponent,
                           double minimum, double maximum) {
    StabilitySummary s;
    if (count == 0)
        return s;
    s.count = count;
    s.mean = finiteFigure(std::ldexp(scaledMean, exponent));
    const double scaledDeviation =
        count > 1 ? std::sqrt(std::max(scaledM2, 0.0) / double(count - 1)) : 0.0;
    s.standardDeviation = finiteFigure(std::ldexp(scaledDeviation, exponent));
    s.minimum = minimum;
    s.maximum = maximum;
    s.peakToPeak = finiteFigure(maximum - minimum);
    if (s.mean != 0.0) {
        const double rsd = s.standardDeviation / std::abs(s.mean) * 100.0;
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
    rescaleFor(value);
    // Run: Welford on the readings less the first one.
    const double runScaled = m_runExponent == 0 ? value : std::ldexp(value, -m_runExponent);
    if (m_runCount == 0)
        m_runShift = runScaled;
    ++m_runCount;
    const double shifted = runScaled - m_runShift;
    const double delta = shifted - m_runMean;
    m_runMean += delta / double(m_runCount);
    m_runM2 += delta * (shifted - m_runMean);
    m_runMin = m_runCount == 1 ? value : std::min(m_runMin, value);
    m_runMax = m_runCount == 1 ? value : std::max(m_runMax, value);

    // Window.
    if (!m_firstTimeMs)
        m_firstTimeMs = timeMs;
    expire(timeMs);
    if (m_readings.size() + m_history.size() >= kMaxWindowReadings) {
        if (!m_capLogged)
            qCWarning(lcStatistics) << "stability window holds its most readings ("
                                    << kMaxWindowReadings << "); the oldest are dropped early";
        m_capLogged = true;
        if (!m_history.empty())
            m_history.pop_front();
        else
            dropOldest(false);
    }
    const std::uint64_t sequence = m_firstSequence + m_readings.size();
    m_readings.push_back({timeMs, value});
    const double scaled = windowScaled(value);
    if (m_readings.size() == 1)
        m_windowShift = scaled;
    const double n = double(m_readings.size());
    const double windowShifted = scaled - m_windowShift;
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
    if (window == m_windowLength)
        return;
    m_windowLength = window;
    refillWindow();
}

void StabilityFigures::refillWindow() {
    if (m_readings.empty() && m_history.empty())
        return;
    const qint64 nowMs = m_nowMs;
    const qint64 oldestKept = nowMs - qint64(m_windowLength) * 1000 + 1;
    while (!m_history.empty() && m_history.back().timeMs >= oldestKept) {
        m_readings.push_front(m_history.back());
        m_history.pop_back();
        --m_firstSequence;
    }
    expire(nowMs);
    if (m_readings.empty())
        return;
    // The extremes' queues afresh over the window's readings.
    m_minima.clear();
    m_maxima.clear();
    std::uint64_t sequence = m_firstSequence;
    for (const Reading& r : m_readings) {
        while (!m_minima.empty() && m_minima.back().value >= r.value)
            m_minima.pop_back();
        m_minima.push_back({sequence, r.value});
        while (!m_maxima.empty() && m_maxima.back().value <= r.value)
            m_maxima.pop_back();
        m_maxima.push_back({sequence, r.value});
        ++sequence;
    }
    recomputeWindow();
}

bool StabilityFigures::windowFilling() const {
    return m_firstTimeMs && m_nowMs - *m_firstTimeMs < qint64(m_windowLength) * 1000;
}

void StabilityFigures::reset() {
    const StabilityWindow window = m_windowLength;
    *this = StabilityFigures();
    m_windowLength = window;
}

StabilitySummary StabilityFigures::run() const {
    return summarise(m_runCount, m_runShift + m_runMean, m_runM2, m_runExponent, m_runMin,
                     m_runMax);
}

StabilitySummary StabilityFigures::window() const {
    if (m_readings.empty())
        return {};
    return summarise(qint64(m_readings.size()), m_windowShift + m_windowMean, m_windowM2,
                     m_windowExponent, m_minima.front().value, m_maxima.front().value);
}

void StabilityFigures::expire(qint64 nowMs) {
    m_nowMs = std::max(m_nowMs, nowMs);
    // A reading belongs to the window while it is younger than the window length.
    const qint64 oldestKept = nowMs - qint64(m_windowLength) * 1000 + 1;
    while (!m_readings.empty() && m_readings.front().timeMs < oldestKept)
        dropOldest();
    const qint64 oldestInHistory = nowMs - kHistoryMs + 1;
    while (!m_history.empty() && m_history.front().timeMs < oldestInHistory)
        m_history.pop_front();
}

void StabilityFigures::dropOldest(bool keep) {
    if (keep)
        m_history.push_back(m_readings.front());
    const double value = windowScaled(m_readings.front().value) - m_windowShift;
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
        m_windowExponent = 0;
        updateRescaleLimit();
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
    // The unit fits the readings the window still holds: huge ones that left take theirs along.
    double largest = 0.0;
    for (const Reading& r : m_readings)
        largest = std::max(largest, std::abs(r.value));
    m_windowExponent = unitExponent(largest);
    updateRescaleLimit();
    m_windowShift = windowScaled(m_readings.front().value);
    double shiftedSum = 0.0;
    for (const Reading& r : m_readings)
        shiftedSum += windowScaled(r.value) - m_windowShift;
    const double mean = shiftedSum / n;
    double squares = 0.0;
    double residual = 0.0;
    for (const Reading& r : m_readings) {
        const double d = (windowScaled(r.value) - m_windowShift) - mean;
        squares += d * d;
        residual += d;
    }
    m_windowMean = mean + residual / n;
    m_windowM2 = std::max(squares - residual * residual / n, 0.0);
    m_windowM2Peak = m_windowM2;
    m_removalsSinceRecompute = 0;
}

double StabilityFigures::windowScaled(double value) const {
    return m_windowExponent == 0 ? value : std::ldexp(value, -m_windowExponent);
}

int StabilityFigures::unitExponent(double magnitude) {
    if (magnitude == 0.0 || std::ilogb(magnitude) <= kScaledLimitExponent)
        return 0;
    return std::ilogb(magnitude);
}

void StabilityFigures::rescaleFor(double value) {
    // Every reading passes here: readings of any sensible size leave at the first comparison.
    if (std::abs(value) < m_rescaleAbove)
        return;
    // A new unit puts this reading near 1; what the sums hold moves to it exactly (powers of
    // two), and what becomes too small to matter beside the new reading fades to 0.
    const int exponent = unitExponent(std::abs(value));
    const auto move = [exponent](int& current, std::initializer_list<double*> sums,
                                 std::initializer_list<double*> squares) {
        if (exponent <= current)
            return;
        for (double* sum : sums)
            *sum = std::ldexp(*sum, current - exponent);
        for (double* square : squares)
            *square = std::ldexp(*square, 2 * (current - exponent));
        current = exponent;
    };
    move(m_runExponent, {&m_runShift, &m_runMean}, {&m_runM2});
    move(m_windowExponent, {&m_windowShift, &m_windowMean}, {&m_windowM2, &m_windowM2Peak});
    updateRescaleLimit();
}

void StabilityFigures::updateRescaleLimit() {
    m_rescaleAbove =
        std::ldexp(1.0, kScaledLimitExponent + 1 + std::min(m_runExponent, m_windowExponent));
}

double StabilityFigures::runMean() const {
    return m_runCount == 0 ? 0.0 : finiteFigure(std::ldexp(m_runShift + m_runMean, m_runExponent));
}
