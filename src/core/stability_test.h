#pragma once
#include "power_series.h"
#include "reading_feed.h"
#include "session_log.h"
#include "stability_test_figures.h"

#include <QObject>
#include <QString>
#include <memory>

class Timers;

// How a guided stability test runs: a warm-up whose readings are left out, then the measurement.
// With an interval the figures take one reading per interval (the first of each), counted from
// the first reading measured; without one (0) every reading.
struct StabilityTestSettings {
    int warmUpS = 60;
    int durationS = 600;
    int intervalS = 0;

    static constexpr int kMaxWarmUpS = 24 * 3600;
    static constexpr int kMaxDurationS = 7 * 24 * 3600;
    static constexpr int kMaxIntervalS = 3600;
    // The warm-up may be 0; the duration at least 1 s; the interval 0 (every reading) or more.
    [[nodiscard]] bool valid() const {
        return warmUpS >= 0 && warmUpS <= kMaxWarmUpS && durationS >= 1 &&
               durationS <= kMaxDurationS && intervalS >= 0 && intervalS <= kMaxIntervalS;
    }
};

// What the meter was set to when the test began; the report states these, whatever changes
// later.
struct StabilityTestMeter {
    MeterIdentity identity;
    int wavelengthNm = 0;
    QString rangeCode;
    double correctionFactor = 1.0;
};

// Everything a report of one test states.
struct StabilityTestResult {
    enum class End { Completed, Stopped, LinkLost, RunEnded, FactorChanged };
    StabilityTestSettings settings;
    StabilityTestMeter meter;
    End end = End::Completed;
    qint64 startUtcMs = 0;   // when Start was pressed
    qint64 measureUtcMs = 0; // when the warm-up ended (0: it never did)
    qint64 endUtcMs = 0;     // when the test ended
    QString sessionLogPath;  // the session log the measured readings are in
    StabilityTestFigures figures;
    // The measured readings, for the report's curve and histogram.
    std::shared_ptr<const PowerSeries> series;
    [[nodiscard]] bool completed() const { return end == End::Completed; }
};

// The guided stability test: idle -> warming up -> measuring -> done (or stopped early by the
// user, a lost link, a new run or another correction factor). It listens to the one reading feed;
// the readings go on to the session log as always, and those of the measuring time make its
// figures. The warm-up and the duration run on the Timers port. A link lost during the test ends it
// (marked as such): a figure over a gap would not be the meter's stability; so does a reading taken
// through another factor than the frozen one (it also starts another session log file).
class StabilityTest final : public QObject, public ReadingSubscriber {
    Q_OBJECT
public:
    enum class State { Idle, WarmingUp, Measuring, Done, StoppedEarly };
    // The dialog's progress and time left move this often while a test runs.
    static constexpr int kTickMs = 1000;

    StabilityTest(Timers& timers, const SessionLog& sessionLog, QObject* parent = nullptr);

    // Milliseconds since the epoch for the report's times; the system clock unless a test sets
    // another.
    void setWallClock(std::function<qint64()> clock) { m_wallClock = std::move(clock); }

    // Starts a test with `meter` frozen into it; false (nothing changes) while one runs or with
    // settings that are not valid. Controls::startStabilityTest checks the link first.
    bool start(const StabilityTestSettings& settings, const StabilityTestMeter& meter);
    // Ends a running test early; its report says so.
    void stop();

    [[nodiscard]] State state() const { return m_state; }
    [[nodiscard]] bool running() const {
        return m_state == State::WarmingUp || m_state == State::Measuring;
    }
    // 0 .. 1 over warm-up and duration together.
    [[nodiscard]] double progress() const;
    // Milliseconds until the test ends (0 when none runs).
    [[nodiscard]] qint64 timeLeftMs() const;
    // Readings measured so far.
    [[nodiscard]] qsizetype measuredCount() const { return m_series ? m_series->size() : 0; }
    // The last test that ended; nullopt before the first.
    [[nodiscard]] const std::optional<StabilityTestResult>& lastResult() const { return m_result; }

    void onReading(const Reading& reading) override;
    void onRunStarted(quint64 run, const MeterIdentity& identity, int wavelengthNm) override;
    void onRunEnded() override;
    void onLinkNews(const LinkNews& news) override;

signals:
    // The state, progress or time left changed.
    void changed();
    // A test ended: lastResult() holds it, for the report.
    void finished();

private:
    void endWarmUp(quint64 generation);
    void finish(StabilityTestResult::End end);
    void tick(quint64 generation);
    [[nodiscard]] qint64 wallNow() const;

    Timers& m_timers;
    const SessionLog& m_sessionLog;
    std::function<qint64()> m_wallClock;
    State m_state = State::Idle;
    // Timers cannot be cancelled: each test has its number, and a timer of an earlier test
    // does nothing.
    quint64 m_generation = 0;
    StabilityTestSettings m_settings;
    StabilityTestResult m_running;
    qint64 m_startSteadyMs = 0;
    std::shared_ptr<PowerSeries> m_series;
    // The interval slot of the last reading taken (-1: none yet) and the first one's time.
    qint64 m_lastSlot = -1;
    qint64 m_firstElapsedMs = 0;
    std::optional<StabilityTestResult> m_result;
};
