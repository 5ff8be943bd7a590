/*
 * Formats a time with three decimals, in seconds for short spans and as minutes and seconds for
 * longer ones.
 */
#include "chart/explorer_ticks.h"

#include <cmath>

namespace explorerticks {

QString preciseTime(double seconds, double spanS) {
    if (spanS < kMinutesFromS)
        return QString::number(seconds, 'f', 3) + QStringLiteral(" s");
    const bool negative = seconds < 0.0;
    // Rounded before the split, so 119.9996 becomes 2:00.000 and not 1:60.000.
    const double rounded = std::round(std::abs(seconds) * 1000.0) / 1000.0;
    const qint64 minutes = qint64(rounded / 60.0);
    const double rest = rounded - double(minutes) * 60.0;
    return QStringLiteral("%1%2:%3")
        .arg(negative ? QStringLiteral("-") : QString())
        .arg(minutes)
        .arg(rest, 6, 'f', 3, QLatin1Char('0'));
}

} // namespace explorerticks
