#pragma once
#include "readout_units.h"

#include <QString>
#include <optional>

// How a chart places powers along its power axis in the readout's unit. Powers and percentages
// are proportional to the power, so mW, W and % share one linear placement; dBm and dB are
// logarithmic and share one too (a reference only shifts the labels). The positions are
// computed from powers in mW, so zoom spans and curves stay in mW whatever the unit.
struct PowerScale {
    ReadoutUnit unit = ReadoutUnit::Watt;
    std::optional<double> referenceMw;

    // The readout's unit; a relative unit without a reference has no numbers: mW/W then.
    [[nodiscard]] static PowerScale of(const ReadoutChoice& choice);

    [[nodiscard]] bool logarithmic() const;
    // A logarithmic axis shows this many decibels below its top.
    static constexpr double kLogSpanDb = 40.0;

    // The span of an axis from `lowMw` to `highMw` on this scale: a logarithmic axis cannot
    // start at zero or below, so it reaches kLogSpanDb below the top instead.
    void fitSpan(double& lowMw, double& highMw) const;
    // Where `mw` sits from `lowMw` (0) to `highMw` (1). On a logarithmic axis a power at or below
    // zero (no decibels) sits at the bottom.
    [[nodiscard]] double fraction(double mw, double lowMw, double highMw) const;
    // The power at `fraction` of the way from `lowMw` to `highMw`.
    [[nodiscard]] double powerAt(double fraction, double lowMw, double highMw) const;
    // `mw` as a number of the unit (mW for Watt); nullopt where the unit has none.
    [[nodiscard]] std::optional<double> valueOf(double mw) const;
    // The unit's name on an axis: "dBm", "dB", "%" (empty for Watt: mW or W by the axis).
    [[nodiscard]] QString unitName() const;

    friend bool operator==(const PowerScale&, const PowerScale&) = default;
};
