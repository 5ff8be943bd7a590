#pragma once
#include "power_alarms.h"

class KeyValueStore;

// The alarms as saved settings (settings::kAlarmLow, kAlarmHigh, kAlarmNearFullScale):
// thresholds as a number of W ("1.5"), the near-full switch as "true" or "false". An alarm
// that is off has no entry.
namespace alarm_settings {

// Thresholds above this are no meter's range (the largest reads 44 W before OverFlow).
inline constexpr double kMaxThresholdWatts = 100.0;

// A threshold the program accepts: a finite number of W above 0 and at most kMaxThresholdWatts.
[[nodiscard]] bool isValidThreshold(double watts);
// What the store holds; an entry that is no valid setting gives one console line and that
// alarm off.
[[nodiscard]] AlarmSettings load(const KeyValueStore& store);
// Writes the alarms that are on and removes the entries of those that are off (so all off leaves
// no entry). False when the store refused one of them.
bool save(KeyValueStore& store, const AlarmSettings& settings);

} // namespace alarm_settings
