#include "power_series.h"

#include <algorithm>
#include <cmath>

void PowerSeries::append(double elapsedS, double powerMw, int rangeCode, int wavelengthNm) {
    if (!m_elapsed.empty())
        elapsedS = std::max(elapsedS, m_elapsed.back());
    const qsizetype row = size();
    if (m_ranges.empty() || m_ranges.back().value != rangeCode)
        m_ranges.push_back({row, rangeCode});
    if (m_wavelengths.empty() || m_wavelengths.back().value != wavelengthNm)
        m_wavelengths.push_back({row, wavelengthNm});
    m_elapsed.push_back(elapsedS);
    m_power.push_back(powerMw);
}

void PowerSeries::clear() {
    m_elapsed.clear();
    m_power.clear();
    m_ranges.clear();
    m_wavelengths.clear();
}

void PowerSeries::reserve(qsizetype rows) {
    m_elapsed.reserve(std::size_t(rows));
    m_power.reserve(std::size_t(rows));
}

int PowerSeries::valueAt(const std::vector<Change>& changes, qsizetype row) {
    const auto after = std::upper_bound(changes.begin(), changes.end(), row,
                                        [](qsizetype r, const Change& c) { return r < c.fromRow; });
    return after == changes.begin() ? -1 : std::prev(after)->value;
}

int PowerSeries::rangeAt(qsizetype row) const { return valueAt(m_ranges, row); }
int PowerSeries::wavelengthAt(qsizetype row) const { return valueAt(m_wavelengths, row); }

qsizetype PowerSeries::lowerBound(double elapsedS) const {
    return std::lower_bound(m_elapsed.begin(), m_elapsed.end(), elapsedS) - m_elapsed.begin();
}

qsizetype PowerSeries::nearestRow(double elapsedS) const {
    if (m_elapsed.empty())
        return -1;
    const qsizetype after = lowerBound(elapsedS);
    if (after == 0)
        return 0;
    if (after == size())
        return after - 1;
    return elapsedS - elapsedAt(after - 1) <= elapsedAt(after) - elapsedS ? after - 1 : after;
}

std::vector<ColumnExtent> PowerSeries::reduce(double fromS, double toS, int columns) const {
    std::vector<ColumnExtent> out(std::size_t(std::max(columns, 0)));
    if (columns <= 0 || !(toS > fromS))
        return out;
    const double perColumn = (toS - fromS) / columns;
    for (qsizetype row = lowerBound(fromS); row < size() && elapsedAt(row) < toS; ++row) {
        const int column =
            std::clamp(int(std::floor((elapsedAt(row) - fromS) / perColumn)), 0, columns - 1);
        ColumnExtent& extent = out[std::size_t(column)];
        const double power = powerAt(row);
        if (extent.rows == 0) {
            extent.minPowerMw = extent.maxPowerMw = extent.firstPowerMw = power;
        } else {
            extent.minPowerMw = std::min(extent.minPowerMw, power);
            extent.maxPowerMw = std::max(extent.maxPowerMw, power);
        }
        extent.lastPowerMw = power;
        ++extent.rows;
    }
    return out;
}

bool PowerSeries::powerSpan(double fromS, double toS, double& minMw, double& maxMw) const {
    bool any = false;
    for (qsizetype row = lowerBound(fromS); row < size() && elapsedAt(row) <= toS; ++row) {
        const double power = powerAt(row);
        minMw = any ? std::min(minMw, power) : power;
        maxMw = any ? std::max(maxMw, power) : power;
        any = true;
    }
    return any;
}

qsizetype PowerSeries::memoryBytes() const {
    return qsizetype(m_elapsed.capacity() * sizeof(double) + m_power.capacity() * sizeof(double) +
                     (m_ranges.capacity() + m_wavelengths.capacity()) * sizeof(Change));
}
