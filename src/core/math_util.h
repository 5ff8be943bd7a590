#pragma once
#include <QList>

namespace MathUtil {
// The largest element of a non-empty list: of two equal values the first (0.0 rather than -0.0
// when both are zero); a NaN wins over any number.
[[nodiscard]] double max(const QList<double>& list);
} // namespace MathUtil
