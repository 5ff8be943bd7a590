/*
 * Keeps time and power as parallel vectors with one element a row, and the range, wavelength and
 * segment starts as short sorted lists of row numbers. append() holds the times in non-decreasing
 * order, which the binary searches behind the lookups, reduce() and powerSpan() rest on. Those two
 * turn a time span into a run of rows and ask the block pyramid for its smallest and largest
 * power.
 */
#include "power_series.h"

#include <algorithm>
#include <cmath>

namespace {
// Rows reserved at least when a series starts to grow.
constexpr std::size_t kFirstReserve = 1024;
} // namespace

void PowerSeries::append(double elapsedS, double powerMw, int rangeCode, int wavelengthNm) {
    // After a row at 5.0, a 4.8 is stored as 5.0; otherwise the searches over m_elapsed would run
    // on unsorted times.
    if (!m_elapsed.empty())
        elapsedS = std::max(elapsedS, m_elapsed.back());
    // Taken before the push, so it is the index the new reading gets. Range codes 1, 1, 2 leave
    // the entries {0, 1} and {2, 2}.
    const qsizetype row = size();
    if (m_ranges.empty() || m_ranges.back().value != rangeCode)
        m_ranges.push_back({row, rangeCode});
    if (m_wavelengths.empty() || m_wavelengths.back().value != wavelengthNm)
        m_wavelengths.push_back({row, wavelengthNm});
    // Growing by a quarter (not the vector's doubling) keeps a live series within 24 bytes a
    // row; the copies stay amortised O(1).
    if (m_elapsed.size() == m_elapsed.capacity())
        reserve(qsizetype(std::max(kFirstReserve, m_elapsed.size() + m_elapsed.size() / 4)));
    m_elapsed.push_back(elapsedS);
    m_power.push_back(powerMw);
    m_powerBlocks.appended(m_power);
}

// Repeated calls with no append() between them name the same row and add one entry, so the list
// stays strictly increasing for the search in startsSegment().
void PowerSeries::startSegment() {
    const qsizetype next = size();
    if (next > 0 && (m_segmentStarts.empty() || m_segmentStarts.back() != next))
        m_segmentStarts.push_back(next);
}

bool PowerSeries::startsSegment(qsizetype row) const {
    return std::binary_search(m_segmentStarts.begin(), m_segmentStarts.end(), row);
}

void PowerSeries::clear() {
    m_segmentStarts.clear();
    m_elapsed.clear();
    m_power.clear();
    m_ranges.clear();
    m_wavelengths.clear();
    m_powerBlocks.clear();
}

void PowerSeries::reserve(qsizetype rows) {
    m_elapsed.reserve(std::size_t(rows));
    m_power.reserve(std::size_t(rows));
}

void PowerSeries::shrinkToFit() {
    m_elapsed.shrink_to_fit();
    m_power.shrink_to_fit();
    m_ranges.shrink_to_fit();
    m_wavelengths.shrink_to_fit();
    m_powerBlocks.shrinkToFit();
}

// Finds the first change after `row` and steps back to the one in force: with {0, 1} and {2, 2},
// row 1 gives 1. An empty list gives -1.
int PowerSeries::valueAt(const std::vector<Change>& changes, qsizetype row) {
    const auto after = std::upper_bound(changes.begin(), changes.end(), row,
                                        [](qsizetype r, const Change& c) { return r < c.fromRow; });
    return after == changes.begin() ? -1 : std::prev(after)->value;
}

int PowerSeries::rangeAt(qsizetype row) const {
    return valueAt(m_ranges, row);
}
int PowerSeries::wavelengthAt(qsizetype row) const {
    return valueAt(m_wavelengths, row);
}

qsizetype PowerSeries::lowerBound(double elapsedS) const {
    return std::lower_bound(m_elapsed.begin(), m_elapsed.end(), elapsedS) - m_elapsed.begin();
}

qsizetype PowerSeries::upperBound(double elapsedS) const {
    return std::upper_bound(m_elapsed.begin(), m_elapsed.end(), elapsedS) - m_elapsed.begin();
}

qsizetype PowerSeries::nearestRow(double elapsedS) const {
    if (m_elapsed.empty())
        return -1;
    const qsizetype after = lowerBound(elapsedS);
    if (after == 0)
        return 0;
    if (after == size())
        return after - 1;
    // A tie goes to the earlier row: with rows at 1.0 and 2.0, a time of 1.5 picks the one at 1.0.
    return elapsedS - elapsedAt(after - 1) <= elapsedAt(after) - elapsedS ? after - 1 : after;
}

// At 2 s a column from 0, a time of 3.9 falls in column 1. The clamp keeps a time just before the
// span's end in the last column if the division rounds up.
int PowerSeries::columnOf(double elapsedS, double fromS, double perColumn, int columns) {
    return std::clamp(int(std::floor((elapsedS - fromS) / perColumn)), 0, columns - 1);
}

qsizetype PowerSeries::firstRowInColumn(qsizetype from, qsizetype to, int column, double fromS,
                                        double perColumn, int columns) const {
    // The column only grows with the time, so the rows of a column are one run. Gallop from
    // `from` (the next column's rows are usually near), then halve.
    const auto before = [&](qsizetype row) {
        return columnOf(elapsedAt(row), fromS, perColumn, columns) < column;
    };
    qsizetype low = from; // rows before `low` are all before the column
    qsizetype step = 1;
    while (low + step < to && before(low + step - 1)) {
        low += step;
        step *= 2;
    }
    // The answer now lies between `low` and `high`. From row 0 with the answer at row 5, the
    // gallop stops at low 3 and step 4, so the halving searches rows 3 to 7.
    qsizetype high = std::min(to, low + step);
    while (low < high) {
        const qsizetype middle = low + (high - low) / 2;
        if (before(middle))
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

std::vector<ColumnExtent> PowerSeries::reduce(double fromS, double toS, int columns) const {
    std::vector<ColumnExtent> out(std::size_t(std::max(columns, 0)));
    if (columns <= 0 || !(toS > fromS) || !std::isfinite(fromS) || !std::isfinite(toS))
        return out;
    const double perColumn = (toS - fromS) / columns;
    const qsizetype end = lowerBound(toS); // rows at or after toS are not shown
    qsizetype first = lowerBound(fromS);
    while (first < end) {
        const int column = columnOf(elapsedAt(first), fromS, perColumn, columns);
        // `first` is itself in `column`, so `next` is at least first + 1: the loop advances and
        // next - 1 is a valid row. Columns without rows are jumped over and keep their zero count.
        const qsizetype next = column + 1 < columns ? firstRowInColumn(first, end, column + 1,
                                                                       fromS, perColumn, columns)
                                                    : end;
        ColumnExtent& extent = out[std::size_t(column)];
        m_powerBlocks.extent(m_power, first, next, extent.minPowerMw, extent.maxPowerMw);
        extent.firstPowerMw = powerAt(first);
        extent.lastPowerMw = powerAt(next - 1);
        extent.rows = next - first;
        extent.segmentStart = startsSegment(first);
        first = next;
    }
    return out;
}

bool PowerSeries::powerSpan(double fromS, double toS, double& minMw, double& maxMw) const {
    const qsizetype first = lowerBound(fromS);
    // Rows exactly at toS count here, unlike in reduce(). The max() makes a toS before fromS an
    // empty run, and minMw and maxMw then stay untouched.
    const qsizetype end = std::max(first, upperBound(toS));
    if (first == end)
        return false;
    m_powerBlocks.extent(m_power, first, end, minMw, maxMw);
    return true;
}

// Counts capacity, not size, so room reserved but not yet filled is included.
qsizetype PowerSeries::memoryBytes() const {
    return qsizetype(m_elapsed.capacity() * sizeof(double) + m_power.capacity() * sizeof(double) +
                     (m_ranges.capacity() + m_wavelengths.capacity()) * sizeof(Change) +
                     m_segmentStarts.capacity() * sizeof(qsizetype)) +
           m_powerBlocks.memoryBytes();
}
