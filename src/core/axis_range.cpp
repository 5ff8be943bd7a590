/*
 * Builds the chart's axis ranges, choosing unit and label decimals from the top value, and writes
 * them as text with locale-independent numbers.
 */
#include "axis_range.h"

#include <QLocale>

QString shortestRealText(double value) {
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    // 'n' catches "nan" and 'i' catches "inf"; "1e+20" stays too, while "20" goes on to become
    // "20.0".
    if (text.contains(QLatin1Char('e')) || text.contains(QLatin1Char('n')) ||
        text.contains(QLatin1Char('i')))
        return text; // exponent form, nan and inf stay as they are
    if (!text.contains(QLatin1Char('.')))
        text += QStringLiteral(".0");
    return text;
}

QString AxisData::toString() const {
    return QStringLiteral("CooConfig{maxX: %1, minX: %2, maxY: %3, minY: %4}")
        .arg(shortestRealText(maxX), shortestRealText(minX), shortestRealText(maxY),
             shortestRealText(minY));
}

// The limits stay in mW; only labels are scaled: 5000 gives "W" and divisor 1000, so 5.0, while
// 999 stays in mW.
AxisData makeAxisRange(double maxYmW, double maxX) {
    const bool watts = maxYmW >= 1000.0;
    return AxisData{maxX,
                    0.0,
                    maxYmW,
                    0.0,
                    watts ? QStringLiteral("W") : QStringLiteral("mW"),
                    watts ? 1000.0 : 1.0,
                    watts ? 1 : 0};
}
