#pragma once
#include <QString>
#include <QStringView>
#include <optional>
#include <string_view>

// `value` × 10^`shift` in fixed-point notation with `decimals` digits after the point, rounded to
// the nearest with halves away from zero. The rounding works on the shortest decimal text that
// reads back as `value`, so a reading the meter sent as "2225" mW shows as 2.23 W even though
// 2.225 has no exact binary form. No sign is written for a result of zero; NaN and the
// infinities give "nan", "inf" and "-inf". A result of ten or more digits before the point is
// written with an exponent instead ("1.00e305"), so no figure outgrows its place. `unit`
// (Latin-1, a few characters) follows the number.
[[nodiscard]] QString fixedText(double value, int decimals, int shift = 0,
                                std::string_view unit = {});

// The number a decimal text stands for, read as QString::toDouble reads it (C locale, surrounding
// spaces allowed, exponents, "inf" and "nan"); nullopt when the text is no number. Plain
// decimals like "12.50" take a fast path: the meter sends every reading this way.
[[nodiscard]] std::optional<double> readDecimal(QStringView text);
