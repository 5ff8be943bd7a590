#pragma once
#include "energy_meter.h"
#include "peak_hold.h"
#include "power_alarms.h"
#include "reading_feed.h"
#include "stability_figures.h"

class KeyValueStore;
class Timers;

// What the readings add up to beside the measurement record's own minimum, maximum and mean:
// the stability figures of the run and of the chosen window, the power alarms, the tuning
// view's peak and the delivered energy. It hears every reading through the reading feed, as every
// other consumer does.
class ReadingFigures final : public ReadingSubscriber {
public:
    // Starts from the saved stability window, alarms and energy line.
    ReadingFigures(KeyValueStore& store, Timers& timers);

    void onReading(const Reading& reading) override;
    void onRunStarted(quint64 run, const MeterIdentity& identity, int wavelengthNm) override {
        m_energy.onRunStarted(run, identity, wavelengthNm);
    }
    // No more readings: an alarm shown now would speak of a reading that is gone.
    void onRunEnded() override {
        m_alarms.clear();
        m_energy.onRunEnded();
    }
    void onLinkNews(const LinkNews& news) override { m_energy.onLinkNews(news); }
    void onRunNote(const RunNote& note) override { m_energy.onRunNote(note); }

    // Stability of the readings, for the run and the chosen window (as of the last reading).
    [[nodiscard]] const StabilityFigures& stability() const { return m_stability; }
    // The window figures as of now: readings older than the window leave even when no new
    // reading has come to push them out.
    [[nodiscard]] StabilitySummary windowStabilityNow();
    // Applies the window length and saves it. False, with a console line, when the store
    // refused (the length holds for this run).
    bool setStabilityWindow(StabilityWindow window);
    // The window and the energy line of Restore Default (their saved values go with the other
    // settings).
    void restoreDefaultDisplay();

    // The tuning view's latest reading and peak (as of the last reading).
    [[nodiscard]] const PeakHold& peakHold() const { return m_peakHold; }
    // The peak starts again at the latest reading (Reset peak).
    void restartPeak() { m_peakHold.restart(); }

    // Every accepted reading goes through the alarms (the composition root gives them their
    // notifier).
    [[nodiscard]] PowerAlarms& alarms() { return m_alarms; }
    [[nodiscard]] const PowerAlarms& alarms() const { return m_alarms; }
    // Applies the alarms and saves them; all off removes the saved ones. False, with a console
    // line, when the store refused (they hold for this run).
    bool setAlarmSettings(const AlarmSettings& settings);

    // The energy the beam delivered in the run and since the user set it to zero.
    [[nodiscard]] EnergyMeter& energy() { return m_energy; }
    [[nodiscard]] const EnergyMeter& energy() const { return m_energy; }
    // Whether the home and tuning screens show the energy (saved; off until switched on).
    [[nodiscard]] bool energyShown() const { return m_energyShown; }
    // Applies the choice and saves it. False, with a console line, when the store refused (it
    // holds for this run).
    bool setEnergyShown(bool shown);

    // Clear: the stability figures and the peak start afresh.
    void reset();

private:
    KeyValueStore& m_store;
    Timers& m_timers;
    StabilityFigures m_stability;
    PowerAlarms m_alarms;
    PeakHold m_peakHold;
    EnergyMeter m_energy;
    bool m_energyShown = false;
};
