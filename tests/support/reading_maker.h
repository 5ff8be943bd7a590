#pragma once
// A reading as the measurement record makes it, for tests that hand one to a consumer directly.
#include "reading.h"

#include <QString>

inline Reading makeTestReading(const QString& payload, const QString& range, int wavelengthNm,
                               double factor, qint64 utcMs, qint64 elapsedMs) {
    Reading reading;
    reading.utcMs = utcMs;
    reading.elapsedMs = elapsedMs;
    reading.payload = payload;
    reading.rawMw = payload.toDouble();
    reading.correctionFactor = factor;
    reading.powerMw = reading.rawMw * factor;
    reading.rangeCode = range;
    reading.wavelengthNm = wavelengthNm;
    return reading;
}
