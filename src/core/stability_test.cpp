/*
 * Runs one timed test at a time over the reading feed: a warm-up, then a measurement whose
 * readings collect in a power series. One-shot timers move the state from warming up to measuring
 * to done, while feed events can end the test earlier. Each ending goes through finish(), which
 * computes the figures, stores the result and then signals. Progress and time left come from the
 * steady clock; the wall clock only stamps the result.
 */
#include "stability_test.h"

#include "reading_schema.h"
#include "timers.h"

#include <QDateTime>
#include <algorithm>

StabilityTest::StabilityTest(Timers& timers, const SessionLog& sessionLog, QObject* parent)
    : QObject(parent), m_timers(timers), m_sessionLog(sessionLog) {}

qint64 StabilityTest::wallNow() const {
    return m_wallClock ? m_wallClock() : QDateTime::currentMSecsSinceEpoch();
}

bool StabilityTest::start(const StabilityTestSettings& settings, const StabilityTestMeter& meter) {
    if (running() || !settings.valid())
        return false;
    // Callbacks carry this number, so one left over from a stopped test returns without touching
    // the test that replaced it.
    const quint64 generation = ++m_generation;
    m_settings = settings;
    m_running = StabilityTestResult{};
    m_running.settings = settings;
    m_running.meter = meter;
    m_running.startUtcMs = wallNow();
    m_running.sessionLogPath = m_sessionLog.filePath();
    m_startSteadyMs = m_timers.now();
    // A fresh series for each test, because the previous one may still be shared with the last
    // result.
    m_series = std::make_shared<PowerSeries>();
    m_lastSlot = -1;
    m_firstElapsedMs = 0;
    m_state = State::WarmingUp;
    m_timers.singleShot(settings.warmUpS * 1000, [this, generation] { endWarmUp(generation); });
    m_timers.singleShot(kTickMs, [this, generation] { tick(generation); });
    emit changed();
    return true;
}

void StabilityTest::endWarmUp(quint64 generation) {
    if (generation != m_generation || m_state != State::WarmingUp)
        return;
    m_state = State::Measuring;
    m_running.measureUtcMs = wallNow();
    m_timers.singleShot(m_settings.durationS * 1000, [this, generation] {
        if (generation == m_generation && m_state == State::Measuring)
            finish(StabilityTestResult::End::Completed);
    });
    emit changed();
}

void StabilityTest::tick(quint64 generation) {
    if (generation != m_generation || !running())
        return;
    // Each tick arms the next, so the chain ends by itself at the first tick after the test.
    m_timers.singleShot(kTickMs, [this, generation] { tick(generation); });
    emit changed();
}

void StabilityTest::stop() {
    if (running())
        finish(StabilityTestResult::End::Stopped);
}

// Callers check running() first, as the series is dereferenced here. The figures are computed
// before the series is moved away, and state and result are set before the signals, so a slot
// already sees the ended test.
void StabilityTest::finish(StabilityTestResult::End end) {
    m_running.end = end;
    m_running.endUtcMs = wallNow();
    m_running.figures = stabilityTestFigures(*m_series);
    m_running.series = std::move(m_series);
    m_series.reset();
    m_state = end == StabilityTestResult::End::Completed ? State::Done : State::StoppedEarly;
    m_result = std::move(m_running);
    m_running = StabilityTestResult{};
    emit changed();
    emit finished();
}

double StabilityTest::progress() const {
    if (m_state == State::Done)
        return 1.0;
    if (!running())
        return 0.0;
    // Valid settings make the total at least 1000 ms, so it never divides by zero. With 60 s and
    // 600 s, 165 s after the start gives 0.25.
    const double total = (double(m_settings.warmUpS) + m_settings.durationS) * 1000.0;
    return std::clamp(double(m_timers.now() - m_startSteadyMs) / total, 0.0, 1.0);
}

qint64 StabilityTest::timeLeftMs() const {
    if (!running())
        return 0;
    const qint64 total = (qint64(m_settings.warmUpS) + m_settings.durationS) * 1000;
    return std::max<qint64>(0, total - (m_timers.now() - m_startSteadyMs));
}

void StabilityTest::onReading(const Reading& reading) {
    // Checked during the warm-up too; the reading with the other factor is not added.
    if (running() && reading.correctionFactor != m_running.meter.correctionFactor) {
        finish(StabilityTestResult::End::FactorChanged);
        return;
    }
    if (m_state != State::Measuring)
        return;
    if (m_settings.intervalS > 0) {
        if (m_lastSlot < 0)
            m_firstElapsedMs = reading.elapsedMs;
        // Whole milliseconds, as the session log's elapsed_s gives them: a script over the log
        // picks the same readings.
        const qint64 slot = (reading.elapsedMs - m_firstElapsedMs) / (m_settings.intervalS * 1000);
        // With a 10 s interval and a first reading at 12300 ms, one at 22299 is still slot 0 and
        // skipped; 22300 opens slot 1. A gap just skips slots.
        if (slot <= m_lastSlot)
            return;
        m_lastSlot = slot;
    }
    // The session log names the file after the serial once the meter tells it.
    m_running.sessionLogPath = m_sessionLog.filePath();
    m_series->append(reading.elapsedS(), reading_schema::loggedPowerMw(reading),
                     reading.rangeCode.isEmpty() ? -1 : reading.rangeCode.toInt(),
                     reading.wavelengthNm);
}

void StabilityTest::onRunStarted(quint64, const MeterIdentity&, int) {
    if (running())
        finish(StabilityTestResult::End::RunEnded);
}

void StabilityTest::onRunEnded() {
    if (running())
        finish(StabilityTestResult::End::LinkLost);
}

void StabilityTest::onLinkNews(const LinkNews& news) {
    if (running() && news.kind == LinkNews::Kind::Lost)
        finish(StabilityTestResult::End::LinkLost);
}
