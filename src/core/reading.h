#pragma once
#include <QString>
#include <QtGlobal>
#include <optional>

// What a row of a logging interval tells beyond its mean (interval_rows.h): the corrected
// powers' extremes and sample standard deviation (NaN for a single reading) and how many
// readings it stands for.
struct IntervalFigures {
    double minMw = 0.0;
    double maxMw = 0.0;
    double sdMw = 0.0;
    qint64 count = 0;
    qint64 intervalMs = 0; // the run's logging interval
};

// One accepted power reading: made once by the measurement record when the meter's line is
// accepted, stamped once, and handed unchanged to every consumer (the session log, the outputs,
// the figures, the alarms, the screens). Every output writes these fields under the names of
// reading_schema.h.
struct Reading {
    // Counts the measurement runs (connections and Clears, each a session log file of its own)
    // from 1: a new number starts a new run, whose elapsed time starts again from 0.
    quint64 run = 0;
    // Counts the readings of the run from 1; a gap means a listener missed some.
    quint64 sequence = 0;
    // Wall clock, milliseconds since the epoch (UTC): the session log's time_utc.
    qint64 utcMs = 0;
    // Milliseconds since the run started, on the monotonic clock: the session log's elapsed_s.
    qint64 elapsedMs = 0;
    // The payload exactly as the meter sent it (mW), its value, the factor applied to it and
    // the corrected power (what the beam carries).
    QString payload;
    double rawMw = 0.0;
    double correctionFactor = 1.0;
    double powerMw = 0.0;
    // The meter's range code ("0".."2", "3" for automatic; empty until it has said it).
    QString rangeCode;
    int wavelengthNm = 0;
    // The reading lies beyond what the meter's range can show (the readout says "OverFlow").
    bool overRange = false;
    // Set on a row that stands for the readings of one logging interval: the powers above are
    // their means, the times and the rest those of the interval's last reading.
    std::optional<IntervalFigures> interval;

    [[nodiscard]] double elapsedS() const { return double(elapsedMs) / 1000.0; }
};
