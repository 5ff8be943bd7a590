/*
 * Converts a corrected power in mW to the chosen unit and formats it, and translates units to and
 * from their saved keys and button labels. text() takes its number from convert() and shows the
 * placeholder when there is none. The watt unit is special: convert() leaves it in mW, and text()
 * then picks mW or W by size. Nothing is remembered between calls, so the reference and the range
 * bounds come in each time.
 */
#include "readout_units.h"
#include "decimal_text.h"

#include <cmath>

namespace readout {
namespace {
struct UnitNames {
    ReadoutUnit unit;
    const char* key;
    const char* buttonLabel;
};
constexpr UnitNames kUnitNames[] = {
    {ReadoutUnit::Watt, "W", "W/mW"},
    {ReadoutUnit::Dbm, "dBm", "dBm"},
    {ReadoutUnit::Db, "dB", "dB"},
    {ReadoutUnit::Percent, "%", "%"},
};

// The result refers to the constant table and stays valid; a unit without an entry gets the watt
// names.
const UnitNames& namesOf(ReadoutUnit unit) {
    for (const UnitNames& names : kUnitNames)
        if (names.unit == unit)
            return names;
    return kUnitNames[0];
}

constexpr int kDecimals = 2;
} // namespace

QString unitKey(ReadoutUnit unit) {
    return QString::fromLatin1(namesOf(unit).key);
}

// The comparison is exact, including case: "dBm" is found, "dbm" is not.
std::optional<ReadoutUnit> unitFromKey(QStringView key) {
    for (const UnitNames& names : kUnitNames)
        if (key == QLatin1String(names.key))
            return names.unit;
    return std::nullopt;
}

QString unitButtonLabel(ReadoutUnit unit) {
    return QString::fromLatin1(namesOf(unit).buttonLabel);
}

bool isValidFactor(double factor) {
    return std::isfinite(factor) && factor >= kMinFactor && factor <= kMaxFactor;
}

std::optional<double> parseFactor(QStringView text) {
    const std::optional<double> value = readDecimal(text);
    if (!value || !isValidFactor(*value))
        return std::nullopt;
    return value;
}

bool isValidReference(double milliwatts) {
    return std::isfinite(milliwatts) && milliwatts > 0.0;
}

QString numberText(double value) {
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

// For 50 mW against a reference of 200 mW this gives 50 (Watt), 16.99 (dBm), -6.02 (dB) and 25
// (Percent). Powers of zero or below have no logarithm but do have a percentage: -2 mW gives -1 %.
std::optional<double> convert(double milliwatts, ReadoutUnit unit,
                              std::optional<double> referenceMw) {
    if (!std::isfinite(milliwatts))
        return std::nullopt;
    // A reference of zero or below counts as none, which keeps the divisions below from dividing
    // by zero.
    const bool hasReference = referenceMw && isValidReference(*referenceMw);
    double value = milliwatts;
    switch (unit) {
    case ReadoutUnit::Watt:
        break;
    case ReadoutUnit::Dbm:
        if (milliwatts <= 0.0)
            return std::nullopt;
        value = 10.0 * std::log10(milliwatts);
        break;
    case ReadoutUnit::Db:
        if (milliwatts <= 0.0 || !hasReference)
            return std::nullopt;
        value = 10.0 * std::log10(milliwatts / *referenceMw);
        break;
    case ReadoutUnit::Percent:
        if (!hasReference)
            return std::nullopt;
        value = 100.0 * milliwatts / *referenceMw;
        break;
    }
    // A ratio of extreme numbers can still leave the doubles' range.
    if (!std::isfinite(value))
        return std::nullopt;
    return value;
}

ReadoutText text(double milliwatts, ReadoutUnit unit, std::optional<double> referenceMw,
                 WattBands bands) {
    const std::optional<double> value = convert(milliwatts, unit, referenceMw);
    if (unit == ReadoutUnit::Watt) {
        if (!value)
            return {kPlaceholder, QStringLiteral("mW")};
        // The unrounded value is compared, and negative powers stay in mW. With bounds of 200 and
        // 2000, 150 gives "150.00" mW, 200.001 already gives "0.200" W, 1234 gives "1.234" W and
        // 12500 gives "12.50" W.
        if (*value <= bands.fullScale0)
            return {fixedText(*value, kDecimals), QStringLiteral("mW")};
        return {fixedText(*value, *value <= bands.fullScale1 ? 3 : 2, -3), QStringLiteral("W")};
    }
    const QString label = unitKey(unit);
    return {value ? fixedText(*value, kDecimals) : kPlaceholder, label};
}

} // namespace readout
