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
    double result = list.first();
    for (qsizetype i = 1; i < list.size(); ++i)
        result = pairMax(result, list.at(i));
    return result;
}
} // namespace MathUtil
