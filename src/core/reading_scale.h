#pragma once
#include "power_alarms.h"
#include "readout_units.h"

#include <QString>
#include <QStringView>
#include <array>
#include <optional>

// One power reading placed on the scale of the range that shows it, with the readout text the
// home screen gives it. A range shows readings up to 1.1 times its full scale; above that the
// readout is "OverFlow".
struct ScaledReading {
    double milliwatts = 0.0;
    // The range (0, 1, 2) whose scale shows the reading, and its full scale in mW.
    int band = 0;
    int fullScale = 0;
    // milliwatts / fullScale: above 1 near the top of a range, negative below zero.
    double fraction = 0.0;
    bool overflow = false;
    // "12.50" (the meter's own text in mW), "1.234", "12.35" (W) or "OverFlow".
    QString text;
    // "mW", "W" or "-" (over range).
    QString unit;
};

// `milliwatts` (sent as `payload`) under the meter's range code: ranges 0, 1 and 2 show every
// reading on their own scale, automatic ranging ("3") on the lowest range that takes it (the
// highest when none does). nullopt while the meter has reported no range. The full scales are
// the current model's (Global).
// A range accepts readings up to 1.1 times its full scale (computed in double precision, so
// 200 × 1.1 lies slightly above 220 and 220 mW still shows in mW).
[[nodiscard]] double bandLimit(int fullScale);
// How full the range in use is (the meter's own reading in mW against the reported range). In
// automatic ranging the meter moves up through the lower ranges by itself, so only its top
// range can run full.
[[nodiscard]] RangeLoad rangeLoad(const QString& rangeCode, double milliwatts);

[[nodiscard]] std::optional<ScaledReading> scaleReading(double milliwatts, QStringView payload,
                                                        QStringView rangeCode);

// The five scale marks under a bar of range `band` with full scale `fullScale` mW: 0, the
// quarters and the full scale with its unit ("0", "50", "100", "150", "200mW" or "0", "0.50",
// "1.00", "1.50", "2.0 W").
[[nodiscard]] std::array<QString, 5> scaleMarks(int band, int fullScale);
// The same marks in the readout's unit: each mark is the corrected power where the bar stands at
// that point ("0", "25.0", "50.0", "75.0", "100.0 %"; in dBm the zero mark has no number and
// stays empty). The meter's own marks when the choice is plain.
[[nodiscard]] std::array<QString, 5> scaleMarks(int band, int fullScale,
                                                const ReadoutChoice& choice);
