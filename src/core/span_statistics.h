#pragma once
#include <QtGlobal>

class PowerSeries;

// Count, mean, smallest, largest and standard deviation of the rows of a time span.
struct SpanStatistics {
    qsizetype count = 0;
    double meanMw = 0.0;
    double minMw = 0.0;
    double maxMw = 0.0;
    double sdMw = 0.0; // sample standard deviation; 0 for fewer than two rows
};

// The rows whose time lies in [fromS, toS], the ends included: a row at an end rounded an ulp
// away from it (as a view's ends are) counts too. Rows first .. end - 1.
struct SpanRows {
    qsizetype first = 0;
    qsizetype end = 0;
};
[[nodiscard]] SpanRows spanRows(const PowerSeries& series, double fromS, double toS);

// The statistics of the rows of spanRows().
[[nodiscard]] SpanStatistics spanStatistics(const PowerSeries& series, double fromS, double toS);
