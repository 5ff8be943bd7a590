// The measurement record's power alarms: the saved settings they start from and their changes.
#include "data_process.h"
#include "logging.h"
#include "power_alarm_settings.h"

bool Data::setAlarmSettings(const AlarmSettings& settings) {
    m_alarms.setSettings(settings);
    if (alarm_settings::save(m_store, settings))
        return true;
    qCWarning(lcSettings) << "could not save the alarm settings; they hold for this run";
    return false;
}

void Data::applySavedAlarms() {
    m_alarms.setSettings(alarm_settings::load(m_store));
}
