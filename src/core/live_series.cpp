#include "live_series.h"
#include "logging.h"
#include "reading.h"

#include <algorithm>
#include <cmath>

namespace {
// The range code as a number: -1 while the meter has not said it.
int rangeNumber(const QString& code) {
    bool ok = false;
    const int value = code.toInt(&ok);
    return ok ? value : -1;
}
} // namespace

void LiveSeries::add(const Reading& event) {
    // A reading without a finite power cannot be drawn.
    if (!std::isfinite(event.powerMw))
        return;
    if (event.run != m_run || m_series.isEmpty())
        startRun(event);
    if (m_series.size() >= m_maxRows)
        dropOldestHalf();
    m_series.append(event.elapsedS(), event.powerMw, rangeNumber(event.rangeCode),
                    event.wavelengthNm);
    // The meter tells its serial a few seconds after the first readings.
    if (m_identitySource && m_identity.serialNumber.isEmpty() && m_series.size() % 64 == 0)
        m_identity = m_identitySource();
}

void LiveSeries::startRun(const Reading& event) {
    if (event.run != m_run) {
        m_series.clear();
        m_droppedRows = 0;
    }
    m_run = event.run;
    m_runStartUtcMs = event.utcMs - event.elapsedMs;
    if (m_identitySource)
        m_identity = m_identitySource();
}

void LiveSeries::onLinkNews(const LinkNews& news) {
    if (news.kind == LinkNews::Kind::Back)
        m_series.startSegment();
}

void LiveSeries::dropOldestHalf() {
    // Copying the newer half into a new series rebuilds its blocks; it happens once per
    // kMaxRows / 2 readings, so appending stays O(1) on average.
    const qsizetype keepFrom = m_series.size() / 2;
    PowerSeries kept;
    kept.reserve(m_series.size() - keepFrom + m_series.size() / 4);
    const std::vector<qsizetype>& starts = m_series.segmentStarts();
    auto nextStart = std::upper_bound(starts.begin(), starts.end(), keepFrom);
    for (qsizetype row = keepFrom; row < m_series.size(); ++row) {
        if (nextStart != starts.end() && *nextStart == row) {
            kept.startSegment();
            ++nextStart;
        }
        kept.append(m_series.elapsedAt(row), m_series.powerAt(row), m_series.rangeAt(row),
                    m_series.wavelengthAt(row));
    }
    m_droppedRows += keepFrom;
    m_series = std::move(kept);
    qCWarning(lcChart) << "the live chart keeps at most" << m_maxRows << "readings of a run;"
                       << keepFrom << "of the oldest were let go (the session log has them all)";
}
