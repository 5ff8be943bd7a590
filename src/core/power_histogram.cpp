/*
 * Turns a set of powers into equal bins with counts, and pairs that histogram with the statistics
 * of the same time span. Non-finite powers are dropped first, the bin count is then chosen from
 * the number and spread of the rest, and a last pass counts each power into its bin. Choosing the
 * bin count may reorder the vector, which does no harm because counting does not depend on order.
 */
#include "power_histogram.h"

#include "power_series.h"

#include <algorithm>
#include <cmath>

namespace {
// The quantile `q` of `values`, interpolated between neighbours in order; reorders them.
double quantile(std::vector<double>& values, double q) {
    // Needs at least one value, as size() - 1 would wrap on an empty vector. With 20 values and q
    // = 0.75 this is 14.25: a quarter of the way from the 15th smallest to the 16th.
    const double at = q * double(values.size() - 1);
    const auto below = std::ptrdiff_t(std::floor(at));
    std::nth_element(values.begin(), values.begin() + below, values.end());
    const double low = values[std::size_t(below)];
    if (below + 1 >= std::ptrdiff_t(values.size()))
        return low;
    // nth_element leaves nothing smaller behind `below`, so the least of that tail is the next
    // value in order.
    const double high = *std::min_element(values.begin() + below + 1, values.end());
    return low + (at - double(below)) * (high - low);
}

// The bins for `values` spanning `range` > 0.
int binCount(std::vector<double>& values, double range) {
    const double n = double(values.size());
    double bins = std::ceil(std::log2(n)) + 1.0; // Sturges
    if (qsizetype(values.size()) >= PowerHistogram::kFewReadings) {
        const double iqr = quantile(values, 0.75) - quantile(values, 0.25);
        // A zero interquartile range would make the bin width zero, so Sturges' count stands. For
        // 1000 readings with iqr 2 and range 21, the width is 0.4 and 53 bins result.
        if (iqr > 0.0)
            bins = std::ceil(range / (2.0 * iqr / std::cbrt(n))); // Freedman-Diaconis
    }
    // Clamped while still a double: a huge range over a tiny iqr can exceed what an int holds.
    return int(
        std::clamp(bins, double(PowerHistogram::kMinBins), double(PowerHistogram::kMaxBins)));
}
} // namespace

qsizetype PowerHistogram::tallest() const {
    return counts.empty() ? 0 : *std::max_element(counts.begin(), counts.end());
}

PowerHistogram PowerHistogram::of(std::vector<double> powers) {
    PowerHistogram histogram;
    powers.erase(
        std::remove_if(powers.begin(), powers.end(), [](double p) { return !std::isfinite(p); }),
        powers.end());
    if (powers.empty())
        return histogram;
    histogram.total = qsizetype(powers.size());
    const auto [lowest, highest] = std::minmax_element(powers.begin(), powers.end());
    histogram.lowMw = *lowest;
    const double range = *highest - *lowest;
    // Equal readings give no range, and finite extremes far enough apart overflow it to infinity;
    // neither can be divided into bins.
    if (!(range > 0.0) || !std::isfinite(range)) {
        histogram.counts.assign(1, histogram.total);
        return histogram;
    }
    const int bins = binCount(powers, range);
    histogram.binWidthMw = range / bins;
    histogram.counts.assign(std::size_t(bins), 0);
    // From 2 to 12 mW in 5 bins the width is 2: 5 mW falls in bin 1, while 12 mW computes as 5 and
    // is pulled back to bin 4.
    for (const double p : powers) {
        // The largest reading closes the last bin.
        const int bin = std::min(bins - 1, int((p - histogram.lowMw) / histogram.binWidthMw));
        ++histogram.counts[std::size_t(std::max(0, bin))];
    }
    return histogram;
}

SpanHistogram spanHistogram(const PowerSeries& series, double fromS, double toS) {
    const SpanRows rows = spanRows(series, fromS, toS);
    std::vector<double> powers;
    powers.reserve(std::size_t(rows.end - rows.first));
    for (qsizetype row = rows.first; row < rows.end; ++row)
        powers.push_back(series.powerAt(row));
    return {PowerHistogram::of(std::move(powers)), spanStatistics(series, fromS, toS)};
}
