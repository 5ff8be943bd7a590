#pragma once
#include <QString>

// `value` × 10^`shift` in fixed-point notation with `decimals` digits after the point, rounded to
// the nearest with halves away from zero. The rounding works on the shortest decimal text that
// reads back as `value`, so a reading the meter sent as "2225" mW shows as 2.23 W even though
// 2.225 has no exact binary form. No sign is written for a result of zero; NaN and the
// infinities give "nan", "inf" and "-inf".
[[nodiscard]] QString fixedText(double value, int decimals, int shift = 0);
