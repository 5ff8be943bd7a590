#pragma once
#include "power_series.h"
#include "session_log.h"

#include <functional>

struct Reading;

// The readings of the current measurement run as a PowerSeries, for the chart to explore while
// they come in (and to freeze without stopping them). Fed by Data's reading listener; a new run
// number starts a new series. Bounded: beyond kMaxRows the oldest half is dropped.
class LiveSeries final : public ReadingSubscriber {
public:
    static constexpr qsizetype kMaxRows = 20'000'000;

    explicit LiveSeries(qsizetype maxRows = kMaxRows) : m_maxRows(maxRows) {}

    // Where the meter's identity comes from when a run starts (Data::meterIdentity).
    void setIdentitySource(std::function<MeterIdentity()> source) {
        m_identitySource = std::move(source);
    }
    // One accepted reading (a Data reading listener).
    void add(const Reading& event);
    void onReading(const Reading& reading) override { add(reading); }
    // The run's link is back after a loss: the readings that follow are not joined to those
    // before it.
    void onLinkNews(const LinkNews& news) override;

    [[nodiscard]] const PowerSeries& series() const { return m_series; }
    // The run the series belongs to (0: none yet), its start (ms since the epoch, UTC: the first
    // reading's time less its elapsed time) and the meter it was taken with.
    [[nodiscard]] quint64 run() const { return m_run; }
    [[nodiscard]] qint64 runStartUtcMs() const { return m_runStartUtcMs; }
    [[nodiscard]] const MeterIdentity& identity() const { return m_identity; }
    // Rows dropped from the front of this run to stay within the bound.
    [[nodiscard]] qint64 droppedRows() const { return m_droppedRows; }

private:
    void startRun(const Reading& event);
    void dropOldestHalf();

    qsizetype m_maxRows;
    std::function<MeterIdentity()> m_identitySource;
    PowerSeries m_series;
    quint64 m_run = 0;
    qint64 m_runStartUtcMs = 0;
    MeterIdentity m_identity;
    qint64 m_droppedRows = 0;
};
