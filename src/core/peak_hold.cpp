/*
 * Tracks the latest and the highest reading; the first one, or one on another scale, becomes the
 * peak even when lower.
 */
#include "peak_hold.h"

void PeakHold::add(const ScaledReading& reading) {
    m_latest = reading;
    const bool sameScale =
        m_peak && m_peak->band == reading.band && m_peak->fullScale == reading.fullScale;
    if (!sameScale || reading.milliwatts > m_peak->milliwatts)
        m_peak = reading;
}

void PeakHold::restart() {
    m_peak = m_latest;
}
