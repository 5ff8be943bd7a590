#pragma once
#include "span_statistics.h"

#include <QtGlobal>
#include <vector>

class PowerSeries;

// How the readings in view are distributed: equal bins from the smallest to the largest power,
// their width chosen from the data (Freedman-Diaconis, or Sturges for few readings or a zero
// interquartile range), and the count per bin. No reading gives no bin; one reading, or readings
// all equal, give one bin of zero width.
struct PowerHistogram {
    double lowMw = 0.0;
    double binWidthMw = 0.0;
    std::vector<qsizetype> counts;
    // The readings counted (NaN and infinities never are).
    qsizetype total = 0;

    // A bin count between these two unless the data give one bin.
    static constexpr int kMinBins = 5;
    static constexpr int kMaxBins = 100;
    // Below this many readings the quartiles say too little: Sturges' rule decides.
    static constexpr qsizetype kFewReadings = 20;

    [[nodiscard]] int bins() const { return int(counts.size()); }
    [[nodiscard]] double edgeMw(int index) const { return lowMw + index * binWidthMw; }
    [[nodiscard]] double highMw() const { return edgeMw(bins()); }
    // The largest count (0 without bins).
    [[nodiscard]] qsizetype tallest() const;

    // The histogram of `powersMw` in linear time (the quartiles by selection, not sorting).
    [[nodiscard]] static PowerHistogram of(std::vector<double> powersMw);
};

// The histogram of the rows in view with their statistics, over the same rows (spanRows).
struct SpanHistogram {
    PowerHistogram histogram;
    SpanStatistics statistics;
};
[[nodiscard]] SpanHistogram spanHistogram(const PowerSeries& series, double fromS, double toS);
