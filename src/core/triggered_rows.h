#pragma once
#include "reading_feed.h"
#include "session_log.h"

#include <optional>

// When a triggered run starts and ends: above `thresholdMw` (the corrected power) a run starts;
// it ends once the power has stayed below the re-arm level, threshold × (1 − hysteresis), for
// `holdS` seconds of the readings' elapsed time. A threshold of 0 is off.
struct TriggerSettings {
    double thresholdMw = 0.0;
    double hysteresisPercent = 10.0;
    double holdS = 5.0;

    [[nodiscard]] bool armed() const { return thresholdMw > 0.0; }
    [[nodiscard]] double rearmMw() const { return thresholdMw * (1.0 - hysteresisPercent / 100.0); }
    friend bool operator==(const TriggerSettings&, const TriggerSettings&) = default;
};

// The first stage between the measurement record's readings and what the outputs write
// (interval_rows.h follows it). Off, it passes everything on as it is. Armed, nothing reaches
// the outputs until a reading rises above the threshold: then a run of its own starts (the
// session log makes its own file, whose header says "# trigger: above 10 mW"), its elapsed
// time counted from that reading, and it ends with the hold, a lost link or the record's run
// end. A dip shorter than the hold time does not end it, and the band between the re-arm level
// and the threshold keeps it going, so a power wavering at the threshold makes one run, not
// many. The readings themselves (statistics, chart, alarms, pointData.txt) are not touched.
class TriggeredRows final : public ReadingSubscriber {
public:
    static constexpr double kMaxThresholdMw = 100'000.0; // the meter's 100 W
    static constexpr double kMaxHysteresisPercent = 90.0;
    static constexpr double kMaxHoldS = 3600.0;
    // 0 (off) or a power above 0 up to 100 W, in mW.
    [[nodiscard]] static bool isThreshold(double milliwatts);
    // 0 to 90 %.
    [[nodiscard]] static bool isHysteresis(double percent);
    // 0 (the first reading below ends the run) to 1 h.
    [[nodiscard]] static bool isHold(double seconds);
    [[nodiscard]] static bool isValid(const TriggerSettings& settings);

    enum class State { Off, Armed, Recording };

    [[nodiscard]] ReadingFeed& rows() { return m_rows; }
    [[nodiscard]] State state() const;
    [[nodiscard]] const TriggerSettings& settings() const { return m_settings; }
    // Applies at once: arming ends the run that is being written (the next starts at the
    // threshold); disarming ends a triggered run and writes the record's run on from here.
    // A triggered run keeps the threshold it started with. Settings that are not valid are
    // the caller's to refuse.
    void setSettings(const TriggerSettings& settings);

    void onReading(const Reading& reading) override;
    void onRunStarted(quint64 run, const MeterIdentity& identity, int wavelengthNm) override;
    void onRunEnded() override;
    void onIdentity(const MeterIdentity& identity) override;
    void onLinkNews(const LinkNews& news) override;
    void onRunNote(const RunNote& note) override;

private:
    void startTriggered(const Reading& reading);
    void endTriggered(qint64 utcMs, bool held);
    [[nodiscard]] bool passing() const { return !m_settings.armed() || m_triggered; }

    TriggerSettings m_settings;
    // The record's run: while it goes on, a triggered run may start.
    bool m_recordRun = false;
    quint64 m_run = 0;
    MeterIdentity m_identity;
    int m_wavelengthNm = 0;
    // The triggered run going on: its settings, where its elapsed time starts and since when
    // the power has been below the re-arm level.
    bool m_triggered = false;
    TriggerSettings m_runSettings;
    qint64 m_startElapsedMs = 0;
    std::optional<qint64> m_belowSinceMs;
    ReadingFeed m_rows;
};
