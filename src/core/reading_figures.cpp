/*
 * Passes each reading on to the figures derived from it: stability, alarms, peak hold and energy.
 * The constructor restores the saved choices, and each setter applies a new one in memory before
 * storing it, so it takes effect even when saving fails.
 */
#include "reading_figures.h"
#include "logging.h"
#include "power_alarm_settings.h"
#include "reading_scale.h"
#include "settings.h"
#include "timers.h"

ReadingFigures::ReadingFigures(KeyValueStore& store, Timers& timers)
    : m_store(store), m_timers(timers) {
    const Settings saved(store);
    m_stability.setWindow(saved.value(settings::stabilityWindow));
    m_alarms.setSettings(alarm_settings::load(store));
    m_energyShown = saved.value(settings::showEnergy);
}

// Powers arrive in mW but the alarms compare watts: 1500 mW is handed over as 1.5. A reading that
// cannot be scaled skips the peak hold only.
void ReadingFigures::onReading(const Reading& reading) {
    // Stamped with the clock of m_timers, not the reading's own times, because
    // windowStabilityNow() advances by that same clock.
    m_stability.add(m_timers.now(), reading.powerMw);
    // The alarms speak of the corrected power; how full the range is stays the meter's own.
    m_alarms.update(reading.powerMw / 1000.0, rangeLoad(reading.rangeCode, reading.rawMw),
                    reading.utcMs);
    // The tuning bar shows how full the meter's range is: the meter's own reading.
    if (const std::optional<ScaledReading> scaled =
            scaleReading(reading.rawMw, reading.payload, reading.rangeCode))
        m_peakHold.add(*scaled);
    m_energy.onReading(reading);
}

// Without advancing first, the window would stand where the last reading left it.
StabilitySummary ReadingFigures::windowStabilityNow() {
    m_stability.advanceTo(m_timers.now());
    return m_stability.window();
}

bool ReadingFigures::setStabilityWindow(StabilityWindow window) {
    m_stability.setWindow(window);
    return Settings(m_store).set(settings::stabilityWindow, window);
}

// Changes only the live values: nothing is stored here, and the alarm settings stay.
void ReadingFigures::restoreDefaultDisplay() {
    m_stability.setWindow(settings::stabilityWindow.fallback);
    m_energyShown = settings::showEnergy.fallback;
}

bool ReadingFigures::setEnergyShown(bool shown) {
    m_energyShown = shown;
    return Settings(m_store).set(settings::showEnergy, shown);
}

bool ReadingFigures::setAlarmSettings(const AlarmSettings& settings) {
    m_alarms.setSettings(settings);
    if (alarm_settings::save(m_store, settings))
        return true;
    qCWarning(lcSettings) << "could not save the alarm settings; they hold for this run";
    return false;
}

// The alarms and the energy are not touched here.
void ReadingFigures::reset() {
    m_stability.reset();
    m_peakHold.restart();
}
