#pragma once
#include "reading_feed.h"
#include "reading_pauses.h"

#include <QtGlobal>

// The energy the beam delivered: the corrected power integrated over the readings' times by the
// trapezoidal rule, for the current run and since the user last set it to zero (which spans
// runs). Only steps between readings that follow each other are integrated: a pause longer than
// a few usual intervals (ReadingPauses), a lost link or a Hold is not bridged, as nothing was
// measured there.
class EnergyMeter final : public ReadingSubscriber {
public:
    void onReading(const Reading& reading) override;
    void onRunStarted(quint64 run, const MeterIdentity& identity, int wavelengthNm) override;
    void onRunEnded() override;
    void onLinkNews(const LinkNews& news) override;
    void onRunNote(const RunNote& note) override;

    // Joules of the current run (0 before its second reading).
    [[nodiscard]] double runJoules() const { return m_runMillijoules / 1000.0; }
    // Joules since resetSinceMark() (or since the program started).
    [[nodiscard]] double sinceResetJoules() const { return m_sinceResetMillijoules / 1000.0; }
    void resetSinceMark() { m_sinceResetMillijoules = 0.0; }

private:
    // The next reading starts afresh: the step to it is not integrated.
    void breakBefore();

    ReadingPauses m_pauses;
    bool m_hasLast = false;
    double m_lastS = 0.0;
    double m_lastMw = 0.0;
    // mW × s: the sums stay in the readings' own units until asked.
    double m_runMillijoules = 0.0;
    double m_sinceResetMillijoules = 0.0;
};
