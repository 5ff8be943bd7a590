#pragma once
#include "axis_range.h"
#include "global.h"

// Where the chart's ticks go, shared by the label layout and the grid.
namespace chartaxes {

inline constexpr int kTickCount = 20;  // time-axis intervals
inline constexpr int kPowerSteps = 10; // power-axis intervals
// How far the axes reach beyond the chart area, to their arrowheads.
inline constexpr double kAxisOverhang = 15.0;

// Time of tick i in seconds, and its x position.
inline double tickTime(int i) {
    return Global::singleMaxX / kTickCount * i;
}
inline double tickX(int i, double width) {
    return tickTime(i) / Global::singleMaxX * width;
}

// Value of power tick i in the axis unit, and its y position (negative: upwards).
inline double tickValue(const AxisData& axis, int i) {
    return axis.maxY / axis.unitDivisor / kPowerSteps * i;
}
inline double tickY(const AxisData& axis, int i, double height) {
    return -(tickValue(axis, i) / (axis.maxY / axis.unitDivisor) * height);
}

} // namespace chartaxes
