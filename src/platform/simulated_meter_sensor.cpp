#include "simulated_meter_sensor.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {
constexpr double kTwoPi = 2.0 * std::numbers::pi;
// About one spike every 15 s at ten readings a second: often enough to see "OverFlow" in a
// demo, rare enough not to spoil the statistics.
constexpr double kSpikeChance = 1.0 / 150.0;
// Slow swings of the beam (seconds per cycle); automatic ranging sweeps all three bands.
constexpr double kBeamPeriod = 47.0;
constexpr double kRipplePeriod = 11.0;
constexpr double kSweepPeriod = 75.0;
constexpr double kTemperaturePeriod = 900.0;
// A beam far weaker than the range drowns in the detector's noise; a far stronger one is a
// spike that never ends.
constexpr double kMinBeamScale = 0.01;
constexpr double kMaxBeamScale = 1.0;
} // namespace

SimulatedSensor::SimulatedSensor(int fullScale0, quint32 seed, double beamScale)
    : m_fullScale0(fullScale0),
      m_beamScale(std::isfinite(beamScale) ? std::clamp(beamScale, kMinBeamScale, kMaxBeamScale)
                                           : 1.0),
      m_random(seed), m_baseline(0.004 * fullScale0) {
    m_phaseSlow = uniform(0.0, kTwoPi);
    m_phaseFast = uniform(0.0, kTwoPi);
}

void SimulatedSensor::setRange(int range) {
    if (range >= 0 && range <= 3)
        m_range = range;
}

double SimulatedSensor::fullScale(int range) const {
    return m_fullScale0 * std::pow(10.0, std::clamp(range, 0, 2));
}

double SimulatedSensor::nextReading(double seconds) {
    m_time += seconds;
    wander(m_beamWalk, seconds, 20.0, 0.06);
    wander(m_baselineWalk, seconds, 60.0, 0.25 * m_baseline);
    wander(m_temperatureWalk, seconds, 120.0, 0.3);

    double level = 0.0;
    if (m_spikeReadingsLeft == 0 && uniform(0.0, 1.0) < kSpikeChance) {
        // A reflection or a mode hop: a few readings beyond what the range accepts.
        const double limit = fullScale(m_range == 3 ? 2 : m_range);
        m_spikeReadingsLeft = int(uniform(1.0, 4.0));
        m_spikeLevel = limit * uniform(1.12, 1.4);
    }
    if (m_spikeReadingsLeft > 0) {
        --m_spikeReadingsLeft;
        level = m_spikeLevel * (1.0 + gaussian(0.01));
    } else {
        level = m_beamScale * beamLevel();
    }

    // The detector's noise grows with the signal and with the range's scale.
    int noiseRange = m_range;
    if (m_range == 3)
        noiseRange = level < 1.1 * fullScale(0) ? 0 : (level < 1.1 * fullScale(1) ? 1 : 2);
    const double sigma = 0.002 * level + 0.0003 * fullScale(noiseRange);
    return level + m_baseline + m_baselineWalk - m_zeroOffset + gaussian(sigma);
}

void SimulatedSensor::zero() {
    // The simulated beam stays on, so zeroing removes the detector's own offset only; a real
    // user blocks the beam first.
    m_zeroOffset = m_baseline + m_baselineWalk;
}

double SimulatedSensor::temperature() {
    return 25.3 + 0.9 * std::sin(kTwoPi * m_time / kTemperaturePeriod + m_phaseSlow) +
           m_temperatureWalk + gaussian(0.03);
}

double SimulatedSensor::beamLevel() {
    if (m_range == 3) {
        // A sweep on a logarithmic scale from tens of mW to most of the top range.
        const double lowest = 0.3 * fullScale(0);
        const double highest = 0.85 * fullScale(2);
        const double position = std::clamp(
            0.5 + 0.48 * std::sin(kTwoPi * m_time / kSweepPeriod + m_phaseSlow) + m_beamWalk, 0.0,
            1.0);
        return lowest * std::pow(highest / lowest, position);
    }
    // A level that suits the fixed range: mostly between a tenth and all of its full scale.
    const double fraction =
        std::clamp(0.55 + 0.22 * std::sin(kTwoPi * m_time / kBeamPeriod + m_phaseSlow) +
                       0.08 * std::sin(kTwoPi * m_time / kRipplePeriod + m_phaseFast) + m_beamWalk,
                   0.08, 1.0);
    return fraction * fullScale(m_range);
}

double SimulatedSensor::gaussian(double sigma) {
    if (!(sigma > 0.0))
        return 0.0;
    return std::normal_distribution<double>(0.0, sigma)(m_random);
}

double SimulatedSensor::uniform(double low, double high) {
    return std::uniform_real_distribution<double>(low, high)(m_random);
}

void SimulatedSensor::wander(double& value, double seconds, double timeConstant, double spread) {
    const double keep = std::exp(-seconds / timeConstant);
    value = value * keep + gaussian(spread * std::sqrt(1.0 - keep * keep));
}
