#pragma once
#include "readout_units.h"
#include "stability_figures.h"

#include <QString>
#include <array>

// One row of stability figures as the screens show them: plain numbers (the unit is in the
// column's head); a figure that cannot be shown (no reading, an RSD of a zero mean, an
// overflowed spread) is "----".
struct StabilityTexts {
    QString count;
    QString mean;
    QString deviation;
    QString rsd;
    QString peakToPeak;
    QString minimum;
    QString maximum;
};

// The run's and the window's figures as one table in the readout's unit: each column's unit
// stands in its head once, so the figures are plain numbers that line up on the right. In dBm and
// dB the mean and extremes are levels and the spread columns are ratios in dB (the peak-to-peak is
// max over min, the deviation one deviation above the mean over the mean); in % everything is
// per cent of the reference. In W/mW the table follows the readout's bands (mW with two
// decimals up to the first full scale, W with three up to the second, W with two above), judged
// on its largest figure, so a mean and the readout of the same power read alike.
struct StabilityTable {
    static constexpr int kFigures = 7;   // count, mean, deviation, RSD, peak-to-peak, min, max
    std::array<QString, kFigures> units; // empty for the count
    std::array<StabilityTexts, 2> rows;  // the run, the window
};
[[nodiscard]] StabilityTable stabilityTable(const StabilitySummary& run,
                                            const StabilitySummary& window,
                                            const ReadoutChoice& choice, WattBands bands);

// The window's length as shown: "10 s", "60 s" or "10 min".
[[nodiscard]] QString stabilityWindowText(StabilityWindow window);
// The window that follows `window` in the cycle 10 s, 60 s, 10 min, 10 s, ...
[[nodiscard]] StabilityWindow nextStabilityWindow(StabilityWindow window);
