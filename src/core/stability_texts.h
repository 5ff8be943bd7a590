#pragma once
#include "stability_figures.h"

#include <QString>

// The stability figures as the screens show them. Powers come in mW and are written in µW, mW or
// W by size with no space, as the statistics line writes them; a figure that cannot be shown (no
// reading, an RSD of a zero mean, an overflowed spread) is "----".
struct StabilityTexts {
    QString count;
    QString mean;
    QString deviation;
    QString rsd;
    QString peakToPeak;
    QString minimum;
    QString maximum;
};

// Below 1 mW in µW with one decimal, below 1000 mW in mW with two, above in W with three.
[[nodiscard]] QString stabilityPowerText(double milliwatts);
[[nodiscard]] StabilityTexts stabilityTexts(const StabilitySummary& summary);
// The window's length as shown: "10 s", "60 s" or "10 min".
[[nodiscard]] QString stabilityWindowText(StabilityWindow window);
// The window that follows `window` in the cycle 10 s, 60 s, 10 min, 10 s, ...
[[nodiscard]] StabilityWindow nextStabilityWindow(StabilityWindow window);
