#pragma once
#include "min_max_pyramid.h"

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
    // The column's first row starts a segment: the curve is not joined to what comes before.
    bool segmentStart = false;
};

// The readings of one measurement run, kept compactly in time order: the time since the run's
// start and the power per row, the range and wavelength only where they change. Filled live
// from the readings or from a session log; read by the chart to draw, zoom and export.
class PowerSeries {
public:
    // Rows must come in time order (an earlier time is taken as equal to the last one).
    void append(double elapsedS, double powerMw, int rangeCode, int wavelengthNm);
    // The next row starts a new segment: the readings before it and after it are not joined
    // (the link to the meter was lost between them). Nothing happens on an empty series.
    void startSegment();
    // Whether `row` starts a segment (the first row does not: nothing comes before it).
    [[nodiscard]] bool startsSegment(qsizetype row) const;
    // The rows that start a segment, in order.
    [[nodiscard]] const std::vector<qsizetype>& segmentStarts() const { return m_segmentStarts; }
    void clear();
    void reserve(qsizetype rows);
    // Gives back what was reserved beyond the rows (after a file is read).
    void shrinkToFit();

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

    // The row after the last whose time is at or before `elapsedS`.
    [[nodiscard]] qsizetype upperBound(double elapsedS) const;

    // Bytes held for the rows (for the memory figure).
    [[nodiscard]] qsizetype memoryBytes() const;

private:
    struct Change {
        qsizetype fromRow;
        int value;
    };
    [[nodiscard]] static int valueAt(const std::vector<Change>& changes, qsizetype row);
    // The column `elapsedS` falls in, exactly as reduce() places a row.
    [[nodiscard]] static int columnOf(double elapsedS, double fromS, double perColumn, int columns);
    // The first row in [from, to) whose column is `column` or later (`to` when none is).
    [[nodiscard]] qsizetype firstRowInColumn(qsizetype from, qsizetype to, int column, double fromS,
                                             double perColumn, int columns) const;

    std::vector<double> m_elapsed;
    std::vector<double> m_power;
    std::vector<Change> m_ranges;
    std::vector<Change> m_wavelengths;
    std::vector<qsizetype> m_segmentStarts;
    // Min and max of the power over blocks of rows, so reduce() reads rows only at column edges.
    MinMaxPyramid m_powerBlocks;
};
