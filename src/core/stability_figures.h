#pragma once
#include <QtGlobal>
#include <cstdint>
#include <deque>
#include <optional>

// How far back the window figures look.
enum class StabilityWindow { Seconds10 = 10, Seconds60 = 60, Seconds600 = 600 };

// The window of a saved number of seconds (10, 60 or 600); nullopt for any other number.
[[nodiscard]] std::optional<StabilityWindow> stabilityWindowFromSeconds(qint64 seconds);

// The stability of a set of readings. With no reading every figure is 0; with one reading the
// mean, minimum and maximum are that reading and the spread (deviation, peak-to-peak) is 0.
// The deviation is the sample one (n - 1). The RSD is that deviation over |mean| in %; it is
// nullopt when there is no reading or the mean is 0 (or so small that the ratio overflows).
struct StabilitySummary {
    qint64 count = 0;
    double mean = 0.0;
    double standardDeviation = 0.0;
    std::optional<double> rsdPercent;
    double peakToPeak = 0.0;
    double minimum = 0.0;
    double maximum = 0.0;
};

// Stability figures of the power readings (mW): for the whole run and for a sliding window of
// the last 10 s, 60 s or 10 min. A reading costs O(1) for the run and amortised O(1) for the
// window, and the figures keep their precision over tens of millions of readings.
class StabilityFigures {
public:
    // The window holds at most this many readings: 10 min at the meter's highest rate of
    // 1000 readings/s, about 10 MB with the extremes. Beyond it the oldest go (logged once).
    // The last 10 min are kept whatever window is chosen (within the same bound), so a
    // switch to a longer window shows its figures at once.
    static constexpr std::size_t kMaxWindowReadings = 600'000;
    static constexpr qint64 kHistoryMs = qint64(StabilityWindow::Seconds600) * 1000;

    // One reading at `timeMs` on the Timers::now() clock; times never go back.
    void add(qint64 timeMs, double value);
    // Drops the window readings that are older than the window at `timeMs` (no reading came).
    void advanceTo(qint64 timeMs);
    // Changes the window length: the window holds at once the readings of the last 10 min
    // that fall in it.
    void setWindow(StabilityWindow window);
    [[nodiscard]] StabilityWindow windowLength() const { return m_windowLength; }
    // Forgets every reading (run and window); the window length stays.
    void reset();

    [[nodiscard]] StabilitySummary run() const;
    // The run's mean alone (0 with no reading): cheaper than run() for every reading.
    [[nodiscard]] double runMean() const;
    [[nodiscard]] StabilitySummary window() const;
    // Fewer seconds of readings than the window is long have come since the figures began
    // (the run or the last reset): its figures are over what there is so far.
    [[nodiscard]] bool windowFilling() const;
    // How long readings have been coming since the figures began (ms).
    [[nodiscard]] qint64 coveredMs() const { return m_firstTimeMs ? m_nowMs - *m_firstTimeMs : 0; }

private:
    struct Reading {
        qint64 timeMs;
        double value;
    };
    // A window extreme candidate: the reading's sequence number tells when it leaves.
    struct Extreme {
        std::uint64_t sequence;
        double value;
    };

    // A reading in the unit of the window's sums.
    [[nodiscard]] double windowScaled(double value) const;
    // The exponent of the unit for readings up to `magnitude`: 0 for any sensible size.
    [[nodiscard]] static int unitExponent(double magnitude);
    // Moves the sums to a larger unit when `value` would be too large for the present one.
    void rescaleFor(double value);
    void updateRescaleLimit();
    // The window's oldest reading leaves it: into the history, or gone (`keep` false).
    void dropOldest(bool keep = true);
    void expire(qint64 nowMs);
    // Rebuilds the window from the history and its readings for the present length.
    void refillWindow();
    // Mean and M2 of the window afresh from its readings (see window Welford below).
    void recomputeWindow();

    StabilityWindow m_windowLength = StabilityWindow::Seconds60;
    // The run's and the window's sums (not the extremes) are in units of 2^exponent; see
    // rescaleFor.
    int m_runExponent = 0;
    int m_windowExponent = 0;
    double m_rescaleAbove = 0x1p401; // readings this large (or larger) need a larger unit

    // Run: Welford's running mean and sum of squared deviations. The mean is kept relative to
    // the first reading: on a high level (1e6 mW with µW noise) the small updates of a mean of
    // millions of readings would otherwise fall below the level's last digit.
    qint64 m_runCount = 0;
    double m_runShift = 0.0;
    double m_runMean = 0.0; // relative to m_runShift
    double m_runM2 = 0.0;
    double m_runMin = 0.0;
    double m_runMax = 0.0;

    // Window: the readings in order, Welford updated on entry and exit, and monotonic queues
    // whose fronts are the window's minimum and maximum.
    std::deque<Reading> m_readings;
    std::uint64_t m_firstSequence = 0; // sequence number of m_readings.front()
    std::deque<Extreme> m_minima;      // increasing values
    std::deque<Extreme> m_maxima;      // decreasing values
    double m_windowShift = 0.0;        // a reading of the window at the last recomputation
    double m_windowMean = 0.0;         // relative to m_windowShift
    double m_windowM2 = 0.0;
    // Removing readings from Welford's sums lets rounding pile up, and when a large excursion
    // leaves, what remains of M2 can be mostly rounding: the sums are recomputed exactly after
    // as many removals as the window holds (amortised O(1)) and when M2 falls far below its
    // peak since the last recomputation.
    std::size_t m_removalsSinceRecompute = 0;
    double m_windowM2Peak = 0.0;
    bool m_capLogged = false;
    // The readings of the last 10 min that left the window, oldest first.
    std::deque<Reading> m_history;
    // The first reading's time since the figures began; nullopt before it.
    std::optional<qint64> m_firstTimeMs;
    qint64 m_nowMs = 0; // the latest time a reading or advanceTo() told
};
