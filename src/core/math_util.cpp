#include "math_util.h"

#include <cmath>

namespace MathUtil {
namespace {
double pairMax(double a, double b) {
    if (std::isnan(a))
        return a;
    if (std::isnan(b))
        return b;
    if (a == b)
        return a == 0.0 ? 0.0 : a;
    return a > b ? a : b;
}
} // namespace

double max(const QList<double>& list) {
    Q_ASSERT(!list.isEmpty());
    // The fold of pairMax, with its cases ordered for speed: the chart rescans its whole window
    // whenever the largest point scrolls out.
    const double* value = list.constData();
    const double* const end = value + list.size();
    double result = *value++;
    for (; value < end && !std::isnan(result); ++value) {
        if (*value > result)
            result = *value;
        else if (*value != result)
            result = std::isnan(*value) ? *value : result;
        else
            result = pairMax(result, *value);
    }
    return result;
}
} // namespace MathUtil
