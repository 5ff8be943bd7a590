/*
 * Converts between powers in mW and positions on a linear or logarithmic axis. On a logarithmic
 * scale fitSpan() must come first, because fraction() and powerAt() take the logarithm of both
 * ends.
 */
#include "power_scale.h"

#include <algorithm>
#include <cmath>

namespace {
double decibels(double mw) {
    return 10.0 * std::log10(mw);
}
} // namespace

PowerScale PowerScale::of(const ReadoutChoice& choice) {
    const bool relative = choice.unit == ReadoutUnit::Db || choice.unit == ReadoutUnit::Percent;
    if (relative && !(choice.referenceMw && readout::isValidReference(*choice.referenceMw)))
        return {};
    return {choice.unit, relative ? choice.referenceMw : std::nullopt};
}

bool PowerScale::logarithmic() const {
    return unit == ReadoutUnit::Dbm || unit == ReadoutUnit::Db;
}

void PowerScale::fitSpan(double& lowMw, double& highMw) const {
    if (!logarithmic())
        return;
    // Written as a negation so that NaN is caught too; the top then becomes 1 mW, which is 0 dBm.
    if (!(highMw > 0.0) || !std::isfinite(highMw))
        highMw = 1.0;
    // 40 dB is a factor of 10000: a top of 1000 mW gives a floor of 0.1 mW. A low end of 5 mW
    // stays, 0 becomes 0.1.
    const double floor = highMw * std::pow(10.0, -kLogSpanDb / 10.0);
    if (!(lowMw > floor && lowMw < highMw))
        lowMw = floor;
}

double PowerScale::fraction(double mw, double lowMw, double highMw) const {
    if (!logarithmic())
        return (mw - lowMw) / (highMw - lowMw);
    if (!(mw > 0.0))
        return 0.0;
    const double low = decibels(lowMw);
    // Only the bottom is clamped; a power above highMw gives more than 1.
    return std::max(0.0, (decibels(mw) - low) / (decibels(highMw) - low));
}

double PowerScale::powerAt(double fraction, double lowMw, double highMw) const {
    if (!logarithmic())
        return lowMw + fraction * (highMw - lowMw);
    const double low = decibels(lowMw);
    // Halfway from 0.1 to 1000 mW is 10 dBm, so 10 mW.
    return std::pow(10.0, (low + fraction * (decibels(highMw) - low)) / 10.0);
}

std::optional<double> PowerScale::valueOf(double mw) const {
    return readout::convert(mw, unit, referenceMw);
}

QString PowerScale::unitName() const {
    return unit == ReadoutUnit::Watt ? QString() : readout::unitKey(unit);
}
