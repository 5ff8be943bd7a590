#pragma once
#include "reading_feed.h"

#include <functional>
#include <optional>

// What the outputs write (the session log, a headless run's lines, the local API's stream and
// MQTT): every reading, or with a logging interval one row per interval of the run's elapsed
// time, [k·T, (k+1)·T), holding the mean, extremes, standard deviation and count of its
// readings. The interval is taken when a run starts, so one file never mixes the two kinds.
// A row closes early where its readings would mean different things or would bridge a break:
// at a command or note (a new wavelength, range, factor, Zero, Hold), a lost link and the run's
// end. An interval without readings gives no row: nothing is invented. Everything else (the
// statistics, the chart, the alarms) hears every reading from the measurement record itself.
// With "changes only" a row goes out only when its power differs from the last row that went
// out by more than the given percentage (or its range, wavelength, factor or over-range flag
// differ); the first row of a run, and the first after a command, a note or link news, always
// goes out, so the log shows where a change was made.
class IntervalRows final : public ReadingSubscriber {
public:
    static constexpr qint64 kShortestMs = 1000;
    static constexpr qint64 kLongestMs = 3600 * 1000;
    // A logging interval in seconds that can be used: 0 (every reading) or 1 s to 1 h.
    [[nodiscard]] static bool isInterval(double seconds);
    static constexpr double kMaxChangePercent = 1000.0;
    // A "changes only" percentage that can be used: 0 (off, every row) or above 0 up to 1000.
    [[nodiscard]] static bool isChangePercent(double percent);

    // `intervalMs` gives the interval for a run that starts (0: every reading).
    explicit IntervalRows(std::function<qint64()> intervalMs);

    [[nodiscard]] ReadingFeed& rows() { return m_rows; }
    // The interval of the current run; 0: every reading.
    [[nodiscard]] qint64 runIntervalMs() const { return m_runIntervalMs; }

    // Applies from the next row on; 0 is off.
    // A change of the setting compares afresh: the first row after it passes.
    void setChangePercent(double percent) {
        if (percent != m_changePercent)
            m_lastPassed.reset();
        m_changePercent = percent;
    }
    [[nodiscard]] double changePercent() const { return m_changePercent; }

    // The open interval's row goes out now (the program is ending): its readings are recorded.
    void closeOpen();

    void onReading(const Reading& reading) override;
    void onRunStarted(quint64 run, const MeterIdentity& identity, int wavelengthNm) override;
    void onRunEnded() override;
    void onIdentity(const MeterIdentity& identity) override;
    void onLinkNews(const LinkNews& news) override;
    void onRunNote(const RunNote& note) override;

private:
    // The row goes out unless "changes only" holds it back.
    void pass(const Reading& row);
    [[nodiscard]] bool changed(const Reading& row) const;
    // The readings of the interval that is open: Welford's running mean and squared deviations
    // of the corrected power, stable over a long interval of a fast meter.
    struct Open {
        qint64 index = 0;
        Reading last;
        qint64 count = 0;
        double mean = 0.0;
        double squares = 0.0;
        double rawSum = 0.0;
        double minMw = 0.0;
        double maxMw = 0.0;
        bool overRange = false;
    };

    std::function<qint64()> m_intervalMs;
    qint64 m_runIntervalMs = 0;
    std::optional<Open> m_open;
    double m_changePercent = 0.0;
    // The last row that went out, while "changes only" compares with it.
    std::optional<Reading> m_lastPassed;
    ReadingFeed m_rows;
};
