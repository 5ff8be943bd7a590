#pragma once
#include <QtGlobal>
#include <algorithm>
#include <cmath>

// A length of the layout (a share of the window) in whole pixels, never negative.
[[nodiscard]] inline int pixels(qreal length) {
    return std::max(0, int(std::lround(length)));
}
