#pragma once
#include <QString>
#include <QtGlobal>

// One accepted power reading, as the session log records it, handed to whoever listens beside
// the screens (the replay buffer of the chart, the local API, MQTT). Sent in the order the meter
// sent the readings, on the thread of the decoder; listeners must return quickly.
struct ReadingEvent {
    // Counts the readings of this program run from 1; a gap means a listener missed some.
    quint64 sequence = 0;
    // Counts the measurement runs (connections and Clears, each a session log file of its own)
    // from 1: a new number starts a new run, whose elapsedS start again from 0.
    quint64 run = 0;
    // Wall clock, milliseconds since the epoch (UTC), as the session log's time_utc.
    qint64 utcMs = 0;
    // Seconds since the session log's run started, as its elapsed_s.
    double elapsedS = 0.0;
    // The corrected power in mW (the meter's payload times the correction factor).
    double powerMw = 0.0;
    // The payload exactly as the meter sent it (mW), and the factor applied to it.
    QString payload;
    double correctionFactor = 1.0;
    // The meter's range code ("0".."2", "3" for automatic; empty until it has said it).
    QString rangeCode;
    int wavelengthNm = 0;
};
