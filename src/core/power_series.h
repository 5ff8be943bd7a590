#pragma once
#include <QString>
#include <QtGlobal>
#include <vector>

// What one pixel column of the chart covers: the smallest and largest power among the rows whose
// time falls in it, and the first and last of those rows, so the curve can be drawn through the
// columns without hiding any peak.
struct ColumnExtent {
    double minPowerMw = 0.0;
    double maxPowerMw = 0.0;
    double firstPowerMw = 0.0;
    double lastPowerMw = 0.0;
    qsizetype rows = 0; // 0: no row falls in this column
};

// The readings of one measurement run, kept compactly in time order: the time since the run's
// start and the power per row, the range and wavelength only where they change. Filled live
// from the readings or from a session log; read by the chart to draw, zoom and export.
class PowerSeries {
public:
    // Rows must come in time order (an earlier time is taken as equal to the last one).
    void append(double elapsedS, double powerMw, int rangeCode, int wavelengthNm);
    void clear();
    void reserve(qsizetype rows);

    [[nodiscard]] qsizetype size() const { return qsizetype(m_elapsed.size()); }
    [[nodiscard]] bool isEmpty() const { return m_elapsed.empty(); }
    [[nodiscard]] double elapsedAt(qsizetype row) const { return m_elapsed[std::size_t(row)]; }
    [[nodiscard]] double powerAt(qsizetype row) const { return m_power[std::size_t(row)]; }
    // The range code (-1: not known) and wavelength in force at `row`.
    [[nodiscard]] int rangeAt(qsizetype row) const;
    [[nodiscard]] int wavelengthAt(qsizetype row) const;

    // The first row whose time is at or after `elapsedS` (size() when there is none).
    [[nodiscard]] qsizetype lowerBound(double elapsedS) const;
    // The row whose time is nearest to `elapsedS`; -1 when the series is empty.
    [[nodiscard]] qsizetype nearestRow(double elapsedS) const;

    // `columns` equal columns over [fromS, toS): each column's extent of the rows in it.
    [[nodiscard]] std::vector<ColumnExtent> reduce(double fromS, double toS, int columns) const;

    // Smallest and largest power of the rows in [fromS, toS]; false when none falls there.
    bool powerSpan(double fromS, double toS, double& minMw, double& maxMw) const;

    // Bytes held for the rows (for the memory figure).
    [[nodiscard]] qsizetype memoryBytes() const;

private:
    struct Change {
        qsizetype fromRow;
        int value;
    };
    [[nodiscard]] static int valueAt(const std::vector<Change>& changes, qsizetype row);

    std::vector<double> m_elapsed;
    std::vector<double> m_power;
    std::vector<Change> m_ranges;
    std::vector<Change> m_wavelengths;
};
