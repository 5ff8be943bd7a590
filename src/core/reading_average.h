#pragma once
#include "reading_pauses.h"

#include <QString>
#include <QtGlobal>
#include <cstddef>
#include <optional>
#include <vector>

// What the readout averages over: nothing (every reading as it comes), the last `count`
// readings or the readings of the last `seconds`.
struct AveragingWindow {
    enum class Kind { Off, Count, Seconds };
    static constexpr int kMaxCount = 1000;
    static constexpr double kMinSeconds = 0.1;
    static constexpr double kMaxSeconds = 3600.0;

    Kind kind = Kind::Off;
    int count = 1;        // Kind::Count: 1..kMaxCount
    double seconds = 1.0; // Kind::Seconds: kMinSeconds..kMaxSeconds

    [[nodiscard]] static AveragingWindow off() { return {}; }
    [[nodiscard]] static AveragingWindow lastReadings(int n) { return {Kind::Count, n, 1.0}; }
    [[nodiscard]] static AveragingWindow lastSeconds(double s) { return {Kind::Seconds, 1, s}; }
    [[nodiscard]] bool isOn() const { return kind != Kind::Off; }
    // Off always; a count or a time only within its limits (NaN is none).
    [[nodiscard]] bool isValid() const;
    friend bool operator==(const AveragingWindow&, const AveragingWindow&) = default;
};

// The saved form of a window: "count:10", "seconds:2.5" or "off"; nullopt for anything else
// (an out-of-range value included).
[[nodiscard]] QString averagingText(const AveragingWindow& window);
[[nodiscard]] std::optional<AveragingWindow> averagingFromText(const QString& text);

// The mean the readout shows: every accepted reading goes in (the meter's own mW and its time
// in the run), the mean of the window comes out. A running sum over a ring keeps a reading at a
// few nanoseconds. The mean starts afresh (restart()) at a Hold, a lost link and a new run, at a
// pause (ReadingPauses' rule: a step longer than five usual intervals) and at an over-range
// reading, which is never averaged: the readout shows OverFlow for it, and the readings after
// it make a new mean.
// Memory is bounded: a time window keeps at most kMaxKept readings; past that (a long window at
// a high rate, e.g. 1 h at more than 18 readings/s) the oldest leaves early, and the mean is
// that of the last kMaxKept readings.
class ReadingAverage {
public:
    static constexpr std::size_t kMaxKept = 65536;

    void setWindow(const AveragingWindow& window);
    [[nodiscard]] const AveragingWindow& window() const { return m_window; }

    // The next reading in time order. An over-range one restarts the mean and is left out.
    void add(double milliwatts, qint64 elapsedMs, bool overRange = false);
    // The next reading starts a new mean, and the step to it is no interval between readings.
    void restart();

    // The mean of the readings in the window; nullopt when averaging is off or the window is
    // empty (before the first reading, after an over-range one).
    [[nodiscard]] std::optional<double> mean() const;
    // How many readings the mean is of.
    [[nodiscard]] std::size_t size() const { return m_size; }

private:
    struct Kept {
        double milliwatts;
        qint64 elapsedMs;
    };
    void clear();
    void dropOldest();
    [[nodiscard]] std::size_t capacity() const;

    AveragingWindow m_window;
    qint64 m_windowMs = 0;
    std::vector<Kept> m_ring; // sized once per window: the most that window keeps
    std::size_t m_oldest = 0;
    std::size_t m_size = 0;
    double m_sum = 0.0;
    // Readings that left the running sum since it was last added up afresh: subtracting lets
    // rounding errors gather, so the sum is recomputed once the window has turned over.
    std::size_t m_dropped = 0;
    ReadingPauses m_pauses;
};
