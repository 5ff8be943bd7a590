#include "chart/explorer_ticks.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace explorerticks {
namespace {

// The smallest 1-2-5 multiple of a power of ten at or above `rough`.
double niceStep(double rough) {
    const double magnitude = std::pow(10.0, std::floor(std::log10(rough)));
    for (const double factor : {1.0, 2.0, 5.0, 10.0}) {
        if (factor * magnitude >= rough * (1.0 - 1e-9))
            return factor * magnitude;
    }
    return 10.0 * magnitude;
}

// Seconds that read well as min:s ticks.
double minuteStep(double rough) {
    static constexpr std::array<double, 12> kSteps = {
        10.0, 15.0, 30.0, 60.0, 120.0, 300.0, 600.0, 900.0, 1800.0, 3600.0, 7200.0, 21600.0};
    for (const double step : kSteps) {
        if (step >= rough)
            return step;
    }
    return niceStep(rough / 3600.0) * 3600.0;
}

Ticks ticksWithStep(double low, double high, double step) {
    Ticks ticks;
    ticks.step = step;
    const double first = std::ceil(low / step - 1e-9) * step;
    for (int i = 0; i < 1000; ++i) {
        const double value = first + i * step;
        if (value > high + step * 1e-9)
            break;
        // -0 would be written as "-0".
        ticks.values.push_back(std::abs(value) < step * 1e-9 ? 0.0 : value);
    }
    return ticks;
}

int decimalsFor(double step) {
    return std::clamp(int(std::ceil(-std::log10(step) - 1e-9)), 0, 9);
}

QString minutesText(double seconds, int secondDecimals) {
    const bool negative = seconds < 0.0;
    const double scale = std::pow(10.0, secondDecimals);
    const double rounded = std::round(std::abs(seconds) * scale) / scale;
    const qint64 minutes = qint64(rounded / 60.0);
    const double rest = rounded - double(minutes) * 60.0;
    const int width = secondDecimals > 0 ? 3 + secondDecimals : 2;
    return QStringLiteral("%1%2:%3")
        .arg(negative ? QStringLiteral("-") : QString())
        .arg(minutes)
        .arg(rest, width, 'f', secondDecimals, QLatin1Char('0'));
}

} // namespace

Ticks timeTicks(double lowS, double highS, int wanted) {
    const double span = highS - lowS;
    if (!(span > 0.0) || !std::isfinite(span))
        return {};
    const double rough = span / std::max(wanted, 2);
    const double step = span >= kMinutesFromS ? minuteStep(rough) : niceStep(rough);
    return ticksWithStep(lowS, highS, step);
}

Ticks powerTicks(double lowMw, double highMw, int wanted) {
    const double span = highMw - lowMw;
    if (!(span > 0.0) || !std::isfinite(span))
        return {};
    return ticksWithStep(lowMw, highMw, niceStep(span / std::max(wanted, 2)));
}

QString timeLabel(double seconds, double stepS, double spanS) {
    if (spanS >= kMinutesFromS)
        return minutesText(seconds, 0);
    return QString::number(seconds, 'f', decimalsFor(stepS));
}

std::vector<QString> wattLabels(const Ticks& ticks) {
    double largest = 0.0;
    for (const double mw : ticks.values)
        largest = std::max(largest, std::abs(mw));
    const bool watts = largest >= 1000.0;
    const double scale = watts ? 0.001 : 1.0;
    const int decimals = decimalsFor(ticks.step * scale);
    const QString unit = watts ? QStringLiteral("W") : QStringLiteral("mW");
    std::vector<QString> labels;
    labels.reserve(ticks.values.size());
    for (const double mw : ticks.values) {
        // A tick at zero reached by adding steps may be a hair below it: no "-0.0".
        const double value = std::abs(mw * scale) < 1e-12 ? 0.0 : mw * scale;
        labels.push_back(QString::number(value, 'f', decimals) + unit);
    }
    return labels;
}

QString timeUnit(double spanS) {
    return spanS >= kMinutesFromS ? QStringLiteral("min:s") : QStringLiteral("s");
}

QString preciseTime(double seconds, double spanS) {
    if (spanS >= kMinutesFromS)
        return minutesText(seconds, 3);
    return QString::number(seconds, 'f', 3) + QStringLiteral(" s");
}

} // namespace explorerticks
