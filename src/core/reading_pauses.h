#pragma once
#include <array>
#include <cstddef>

// Finds the pauses in a run's readings: a step in time much longer than the meter's usual
// interval, which the chart must show as a break, not as a line as if measured. The file does
// not say the meter's rate, so the usual interval is judged from the rows themselves: the median
// of the latest steps longer than zero (readings that arrive together share a time). A median
// is not moved by a pause or a few late readings, and follows a rate that changes.
class ReadingPauses {
public:
    // A step longer than this many usual intervals is a pause: a few readings were not taken.
    static constexpr double kPauseIntervals = 5.0;
    // The usual interval is the median of this many latest steps.
    static constexpr std::size_t kRecentSteps = 15;
    // Fewer steps than this say too little about the rate: no pause is found before them.
    static constexpr std::size_t kLeastSteps = 3;

    // The next row, in time order: whether a pause comes before it.
    [[nodiscard]] bool pauseBefore(double elapsedS);
    // The next row starts a segment anyway (a lost link, a hold): the step to it is no interval
    // between readings and is neither judged nor kept.
    void breakBefore() { m_hasLast = false; }
    // The usual interval between readings so far; 0 while no step longer than zero is known.
    [[nodiscard]] double usualInterval() const {
        return m_count == 0 ? 0.0 : m_sorted[m_count / 2];
    }

private:
    void keepStep(double step);

    // The latest steps in arrival order (a ring) and the same steps sorted, for the median.
    std::array<double, kRecentSteps> m_ring{};
    std::array<double, kRecentSteps> m_sorted{};
    std::size_t m_count = 0;
    std::size_t m_oldest = 0;
    double m_lastS = 0.0;
    bool m_hasLast = false;
};
