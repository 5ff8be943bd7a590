/*
 * Stands between the record's feed and the outputs' feed and decides which events get through.
 * While off, events pass straight on; while armed, readings are held back until one exceeds the
 * threshold, which opens a run of its own. That run publishes its start, a note, rows with rebased
 * times and its end. The record's run is remembered throughout, so that disarming can resume it.
 */
#include "triggered_rows.h"

#include <cmath>

namespace {
const QByteArray kTriggerKey = QByteArrayLiteral("trigger");

QString milliwattsText(double milliwatts) {
    return QString::number(milliwatts, 'g', 10) + QStringLiteral(" mW");
}
} // namespace

// NaN fails each of these comparisons, so it is refused along with negative values.
bool TriggeredRows::isThreshold(double milliwatts) {
    return milliwatts == 0.0 || (milliwatts > 0.0 && milliwatts <= kMaxThresholdMw);
}

bool TriggeredRows::isHysteresis(double percent) {
    return percent >= 0.0 && percent <= kMaxHysteresisPercent;
}

bool TriggeredRows::isHold(double seconds) {
    return seconds >= 0.0 && seconds <= kMaxHoldS;
}

bool TriggeredRows::isValid(const TriggerSettings& settings) {
    return isThreshold(settings.thresholdMw) && isHysteresis(settings.hysteresisPercent) &&
           isHold(settings.holdS);
}

TriggeredRows::State TriggeredRows::state() const {
    // A run in progress is reported before the armed setting is looked at.
    if (m_triggered)
        return State::Recording;
    return m_settings.armed() ? State::Armed : State::Off;
}

void TriggeredRows::setSettings(const TriggerSettings& settings) {
    const bool wasArmed = m_settings.armed();
    m_settings = settings;
    if (!wasArmed && settings.armed() && m_recordRun) {
        m_rows.publishRunEnded(); // the record's file ends; the next run starts at the threshold
    } else if (wasArmed && !settings.armed()) {
        // The triggered run is closed before the record's run is started again, so the outputs
        // never get a start inside an open run. Going from one armed threshold to another takes
        // neither branch and leaves a triggered run alone.
        if (m_triggered)
            endTriggered(0, false);
        if (m_recordRun)
            m_rows.publishRunStarted(m_run, m_identity, m_wavelengthNm);
    }
}

void TriggeredRows::onReading(const Reading& reading) {
    if (!m_settings.armed() && !m_triggered) {
        m_rows.publish(reading);
        return;
    }
    // An over-range reading is beyond what the range shows: above any threshold it can have.
    const bool above = reading.overRange || reading.powerMw > m_settings.thresholdMw;
    // A power equal to the threshold does not start a run.
    if (!m_triggered) {
        if (!above)
            return;
        startTriggered(reading);
    }
    // Works on a copy, so the hold below still uses the record's times. If the run started at
    // 90000 ms, a reading at 92500 is written as 2500, and the triggering reading as 0.
    Reading row = reading;
    row.elapsedMs = reading.elapsedMs - m_startElapsedMs;
    m_rows.publish(row);

    // With 10 mW and 10 % the re-arm level is 9 mW: 9.5 mW clears the hold, 8.9 mW starts or
    // continues it.
    if (reading.overRange || reading.powerMw >= m_runSettings.rearmMw()) {
        m_belowSinceMs.reset();
        return;
    }
    if (!m_belowSinceMs)
        m_belowSinceMs = reading.elapsedMs;
    // For a 5 s hold first below at 20000 ms, the first reading at 25000 or later ends the run, if
    // none between recovered. That reading is already published, so it belongs to the run. A hold
    // of 0 ends it at once.
    if (double(reading.elapsedMs - *m_belowSinceMs) >= m_runSettings.holdS * 1000.0)
        endTriggered(reading.utcMs, true);
}

void TriggeredRows::startTriggered(const Reading& reading) {
    m_triggered = true;
    // Frozen here, so later changes to the settings do not move this run's re-arm level or hold.
    m_runSettings = m_settings;
    m_startElapsedMs = reading.elapsedMs;
    m_belowSinceMs.reset();
    m_rows.publishRunStarted(reading.run, m_identity, reading.wavelengthNm);
    // Before the run's first row: the session log writes it into the file's header.
    m_rows.publishRunNote(
        RunNote{kTriggerKey, QStringLiteral("above ") + milliwattsText(m_runSettings.thresholdMw),
                reading.utcMs});
}

// The time is used only for the note of an end by hold; other callers may pass 0. The note goes
// out before the run end, while the run is still open for the outputs.
void TriggeredRows::endTriggered(qint64 utcMs, bool held) {
    m_triggered = false;
    m_belowSinceMs.reset();
    if (held)
        m_rows.publishRunNote(RunNote{QByteArrayLiteral("trigger_end"),
                                      QStringLiteral("below %1 for %2 s")
                                          .arg(milliwattsText(m_runSettings.rearmMw()))
                                          .arg(m_runSettings.holdS, 0, 'g', 10),
                                      utcMs});
    m_rows.publishRunEnded();
}

void TriggeredRows::onRunStarted(quint64 run, const MeterIdentity& identity, int wavelengthNm) {
    if (m_triggered)
        endTriggered(0, false);
    // Remembered even when armed and nothing is published, since disarming later starts this run
    // for the outputs.
    m_recordRun = true;
    m_run = run;
    m_identity = identity;
    m_wavelengthNm = wavelengthNm;
    if (passing())
        m_rows.publishRunStarted(run, identity, wavelengthNm);
}

void TriggeredRows::onRunEnded() {
    m_recordRun = false;
    if (m_triggered)
        endTriggered(0, false);
    else if (passing())
        m_rows.publishRunEnded();
}

void TriggeredRows::onIdentity(const MeterIdentity& identity) {
    m_identity = identity;
    m_rows.publishIdentity(identity);
}

void TriggeredRows::onLinkNews(const LinkNews& news) {
    if (!passing())
        return;
    // Published before the run is ended, so the outputs get the news while the triggered run is
    // open.
    m_rows.publishLinkNews(news);
    // Without readings the hold cannot be seen to pass: the lost link ends the triggered run.
    if (m_triggered && news.kind == LinkNews::Kind::Lost)
        endTriggered(news.utcMs, false);
}

void TriggeredRows::onRunNote(const RunNote& note) {
    if (passing())
        m_rows.publishRunNote(note);
}
