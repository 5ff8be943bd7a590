/*
 * Places a power in milliwatts on one of three range scales and makes the texts that go with it.
 * The range code picks the band, automatic ranging tries the bands from the lowest up, and one
 * shared builder then fills in the fraction, overflow state, text and unit. The full scales are
 * fetched from Global::meter() on each call, so nothing is remembered between readings. The mark
 * functions take band and full scale as arguments instead, and so can label a scale without a
 * reading.
 */
#include "reading_scale.h"
#include "decimal_text.h"
#include "global.h"
#include "power_scale.h"

#include <algorithm>
#include <cmath>

double bandLimit(int fullScale) {
    return double(fullScale) * 1.1;
}

RangeLoad rangeLoad(const QString& rangeCode, double milliwatts) {
    const int fullScales[] = {Global::meter().fullScale0, Global::meter().fullScale1,
                              Global::meter().fullScale2};
    const int range = rangeCode == u"0"                        ? 0
                      : rangeCode == u"1"                      ? 1
                      : rangeCode == u"2" || rangeCode == u"3" ? 2
                                                               : -1;
    // A full scale of zero or less also ends here, which keeps the division below from giving an
    // infinite load.
    if (range < 0 || fullScales[range] <= 0)
        return {}; // no range reported yet
    const int fullScale = fullScales[range];
    return {milliwatts / fullScale, milliwatts >= bandLimit(fullScale)};
}

namespace {
// Milliwatts show the meter's own text; watts keep three decimals in range 1, two in range 2.
ScaledReading readingIn(int band, double milliwatts, QStringView payload) {
    const int fullScales[] = {Global::meter().fullScale0, Global::meter().fullScale1,
                              Global::meter().fullScale2};
    ScaledReading reading;
    reading.milliwatts = milliwatts;
    reading.band = band;
    reading.fullScale = fullScales[band];
    reading.fraction = milliwatts / reading.fullScale;
    // Written as a negated "less than" so that a NaN power counts as overflow too; with a plain >=
    // it would pass as a reading in range.
    reading.overflow = !(milliwatts < bandLimit(reading.fullScale));
    if (reading.overflow) {
        reading.text = QStringLiteral("OverFlow");
        reading.unit = QStringLiteral("-");
    } else if (band == 0) {
        reading.text = payload.toString();
        reading.unit = QStringLiteral("mW");
    } else {
        // The -3 moves the decimal point from milliwatts to watts: 1234 mW in range 1 gives
        // "1.234".
        reading.text = fixedText(milliwatts, band == 1 ? 3 : 2, -3);
        reading.unit = QStringLiteral("W");
    }
    return reading;
}
} // namespace

std::optional<ScaledReading> scaleReading(double milliwatts, QStringView payload,
                                          QStringView rangeCode) {
    if (rangeCode == u"0")
        return readingIn(0, milliwatts, payload);
    if (rangeCode == u"1")
        return readingIn(1, milliwatts, payload);
    if (rangeCode == u"2")
        return readingIn(2, milliwatts, payload);
    if (rangeCode != u"3")
        return std::nullopt;
    // With full scales of 200 and 2000 mW, 150 mW stays in band 0, while 230 mW is past the limit
    // of about 220 and shows in band 1 as "0.230". The order matters, as a low power would pass
    // the later test too.
    if (milliwatts < bandLimit(Global::meter().fullScale0))
        return readingIn(0, milliwatts, payload);
    if (milliwatts < bandLimit(Global::meter().fullScale1))
        return readingIn(1, milliwatts, payload);
    return readingIn(2, milliwatts, payload);
}

std::array<QString, 5> scaleMarks(int band, int fullScale) {
    const double fs = fullScale;
    if (band == 0) {
        return {QStringLiteral("0"), fixedText(fs / 4, 0), fixedText(fs / 2, 0),
                fixedText(fs * 3 / 4, 0), QString::number(fullScale) + QStringLiteral("mW")};
    }
    // Dividing by 4000 takes a quarter and turns mW into W in one step: 2000 mW gives "0.50",
    // 20000 mW gives "5.0".
    const int decimals = band == 1 ? 2 : 1;
    return {QStringLiteral("0"), fixedText(fs / 4000, decimals), fixedText(fs / 2000, decimals),
            fixedText(fs * 3 / 4000, decimals), shortestRealText(fs / 1000) + QStringLiteral(" W")};
}

std::array<QString, 5> scaleMarks(int band, int fullScale, const ReadoutChoice& choice) {
    if (choice.isPlain())
        return scaleMarks(band, fullScale);
    const PowerScale scale = PowerScale::of(choice);
    std::array<QString, 5> marks;
    if (scale.unit == ReadoutUnit::Watt) {
        // A corrected power keeps the band's unit and about three figures of its top mark:
        // factors are rarely round.
        const double perUnit = band > 0 ? 1000.0 : 1.0;
        const double top = std::abs(fullScale * choice.factor / perUnit);
        // Two minus the power of ten of the top mark leaves about three figures: a top of 180
        // gives 0 decimals, 1.8 gives 2 ("0.45", "0.90", "1.35", "1.80"). The clamp stops at 3
        // decimals for tiny tops and at 0 from 1000 up; a top of zero must not reach log10.
        const int decimals = top > 0.0 ? std::clamp(2 - int(std::floor(std::log10(top))), 0, 3) : 0;
        marks[0] = QStringLiteral("0");
        for (std::size_t i = 1; i < marks.size(); ++i)
            marks[i] = fixedText(fullScale * (double(i) / 4.0) * choice.factor / perUnit, decimals);
        marks[4] += band > 0 ? QStringLiteral(" W") : QStringLiteral("mW");
        return marks;
    }
    // Decibels with one decimal; per cent too, unless the scale reaches thousands.
    const std::optional<double> top = scale.valueOf(fullScale * choice.factor);
    const int decimals = scale.unit == ReadoutUnit::Percent && top && *top >= 1000.0 ? 0 : 1;
    for (std::size_t i = 0; i < marks.size(); ++i) {
        // A point without a value in this unit, such as zero power in dBm, leaves its mark an
        // empty string, so the other marks keep their places.
        if (const std::optional<double> value =
                scale.valueOf(fullScale * (double(i) / 4.0) * choice.factor))
            marks[i] = fixedText(*value, decimals);
    }
    marks[4] += QLatin1Char(' ') + scale.unitName();
    return marks;
}
