#include "energy_meter.h"

#include "reading.h"

#include <cmath>

void EnergyMeter::onReading(const Reading& reading) {
    const double t = reading.elapsedS();
    const double p = reading.powerMw;
    // A pause is judged on every reading, so that the usual interval keeps up with the meter.
    const bool pause = m_pauses.pauseBefore(t);
    if (m_hasLast && !pause && t > m_lastS && std::isfinite(p) && std::isfinite(m_lastMw)) {
        const double millijoules = (m_lastMw + p) / 2.0 * (t - m_lastS);
        m_runMillijoules += millijoules;
        m_sinceResetMillijoules += millijoules;
    }
    m_hasLast = true;
    m_lastS = t;
    m_lastMw = p;
}

void EnergyMeter::onRunStarted(quint64 /*run*/, const MeterIdentity& /*identity*/,
                               int /*wavelengthNm*/) {
    m_runMillijoules = 0.0;
    // Elapsed time starts again from zero: no step joins the runs.
    m_pauses = ReadingPauses();
    m_hasLast = false;
}

void EnergyMeter::onRunEnded() {
    breakBefore();
}

void EnergyMeter::onLinkNews(const LinkNews& /*news*/) {
    breakBefore();
}

void EnergyMeter::onRunNote(const RunNote& note) {
    // While held the meter sends no readings: the time until the next one was not measured.
    if (note.key == "command" && note.value == QLatin1String("hold=on"))
        breakBefore();
}

void EnergyMeter::breakBefore() {
    m_hasLast = false;
    m_pauses.breakBefore();
}
