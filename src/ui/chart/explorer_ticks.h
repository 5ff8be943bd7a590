#pragma once
#include <QString>

// The crosshair's time on the explorable chart (its axes are chartaxes', as every chart's).
namespace explorerticks {

// Spans from this many seconds on write the crosshair's time as min:s.
inline constexpr double kMinutesFromS = 120.0;

// A time to the millisecond for the crosshair: "12.345 s" or "3:05.250".
[[nodiscard]] QString preciseTime(double seconds, double spanS);

} // namespace explorerticks
