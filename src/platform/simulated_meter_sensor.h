#pragma once
#include <QtGlobal>
#include <random>

// The detector head of the simulated meter and the laser it looks at: a beam whose power drifts
// slowly and plausibly for the selected range, detector noise, a thermal offset that zeroing
// removes, and now and then a short spike above the range's limit so over-range can be seen.
class SimulatedSensor {
public:
    // `fullScale0` is the model's smallest full scale in mW (100, 200 or 400); the beam's level
    // is `beamScale` times the level the range usually shows (spikes stay beyond the range).
    SimulatedSensor(int fullScale0, quint32 seed, double beamScale = 1.0);

    // 0, 1, 2 fixed ranges; 3 automatic ranging. Other values are ignored.
    void setRange(int range);
    [[nodiscard]] int range() const { return m_range; }
    // Full scale of range 0, 1 or 2 in mW.
    [[nodiscard]] double fullScale(int range) const;

    // The reading `seconds` after the previous one, in mW.
    [[nodiscard]] double nextReading(double seconds);
    // Takes the detector's present offset as zero.
    void zero();
    // Head temperature in degrees Celsius.
    [[nodiscard]] double temperature();

private:
    [[nodiscard]] double beamLevel();
    [[nodiscard]] double gaussian(double sigma);
    [[nodiscard]] double uniform(double low, double high);
    // A mean-reverting random walk: wanders, but never far.
    void wander(double& value, double seconds, double timeConstant, double spread);

    double m_fullScale0;
    double m_beamScale;
    int m_range = 3;
    double m_time = 0.0;
    std::mt19937 m_random;
    double m_phaseSlow;
    double m_phaseFast;
    double m_beamWalk = 0.0;
    double m_baseline;
    double m_baselineWalk = 0.0;
    double m_zeroOffset = 0.0;
    double m_temperatureWalk = 0.0;
    int m_spikeReadingsLeft = 0;
    double m_spikeLevel = 0.0;
};
