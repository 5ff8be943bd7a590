#pragma once
#include <QString>
#include <QtGlobal>
#include <vector>

// Where the explorable chart's ticks go and what their labels say. The time axis steps in 1-2-5
// multiples of seconds, or in whole seconds and minutes for long spans, which are written as
// min:s; the power axis steps in 1-2-5 multiples of mW.
namespace explorerticks {

struct Ticks {
    std::vector<double> values;
    double step = 1.0;
};

// Ticks within [low, high], about `wanted` of them (at least two intervals).
[[nodiscard]] Ticks timeTicks(double lowS, double highS, int wanted);
[[nodiscard]] Ticks powerTicks(double lowMw, double highMw, int wanted);

// Spans from this many seconds on are labelled min:s.
inline constexpr double kMinutesFromS = 120.0;

// The label of a time tick in a span of `spanS` with ticks `stepS` apart: "12.5" or "3:05".
[[nodiscard]] QString timeLabel(double seconds, double stepS, double spanS);
// The title's unit for that span: "s" or "min:s".
[[nodiscard]] QString timeUnit(double spanS);
// The power labels of `ticks` in W/mW: one unit for the whole axis (W once the largest tick
// is 1 W or more, mW below) and the decimals its step needs, so the labels line up ("1.5W",
// "2.0W", "2.5W") instead of following the readout's bands ("2.000W", "2.50W").
[[nodiscard]] std::vector<QString> wattLabels(const Ticks& ticks);
// A time to the millisecond for the crosshair: "12.345 s" or "3:05.250".
[[nodiscard]] QString preciseTime(double seconds, double spanS);

} // namespace explorerticks
