#pragma once
#include "power_series.h"

#include <QtGlobal>
#include <functional>
#include <optional>

class Data;
struct ReadingEvent;

// The current run's readings as a PowerSeries, fed from every reading Data accepts: what the
// frozen chart explores while the readings go on. A new run empties it.
class LiveSeries {
public:
    explicit LiveSeries(Data& data);

    [[nodiscard]] const PowerSeries& series() const { return m_series; }
    // The run's start (ms since the epoch, UTC); 0 before the first reading.
    [[nodiscard]] qint64 runStartUtc() const { return m_runStartUtc; }
    // Called after each appended row (on the reading's thread); keep it short.
    void setOnGrew(std::function<void()> onGrew) { m_onGrew = std::move(onGrew); }

private:
    void take(const ReadingEvent& event);

    PowerSeries m_series;
    std::optional<quint64> m_run; // the run of the rows held
    qint64 m_runStartUtc = 0;
    std::function<void()> m_onGrew;
};
