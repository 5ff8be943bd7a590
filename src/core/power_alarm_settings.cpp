/*
 * Checks alarm thresholds and moves the alarms between AlarmSettings and the store, where a
 * missing threshold entry and an empty optional both mean off.
 */
#include "power_alarm_settings.h"
#include "settings.h"

#include <cmath>

namespace alarm_settings {

bool isValidThreshold(double watts) {
    // The upper limit itself is accepted, zero is not.
    return std::isfinite(watts) && watts > 0.0 && watts <= kMaxThresholdWatts;
}

AlarmSettings load(const KeyValueStore& store) {
    const Settings saved(store);
    AlarmSettings alarms;
    alarms.lowWatts = saved.saved(settings::alarmLow);
    alarms.highWatts = saved.saved(settings::alarmHigh);
    alarms.nearFullScale = saved.value(settings::alarmNearFullScale);
    return alarms;
}

bool save(KeyValueStore& store, const AlarmSettings& alarms) {
    Settings saved(store);
    // An alarm that is off has no saved value.
    bool ok = alarms.lowWatts ? saved.set(settings::alarmLow, *alarms.lowWatts)
                              : saved.reset(settings::alarmLow);
    // The store call comes before && ok so that it runs even when an earlier one was refused; the
    // result still reports that refusal.
    ok = (alarms.highWatts ? saved.set(settings::alarmHigh, *alarms.highWatts)
                           : saved.reset(settings::alarmHigh)) &&
         ok;
    ok = (alarms.nearFullScale ? saved.set(settings::alarmNearFullScale, true)
                               : saved.reset(settings::alarmNearFullScale)) &&
         ok;
    return ok;
}

} // namespace alarm_settings
