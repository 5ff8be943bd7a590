/*
 * Turns the meter's readings into the rows that the subscribers of rows() receive. A reading
 * enters at onReading, which either hands it straight to pass or gathers it in m_open; closeOpen
 * folds the gathered readings into one row and sends that through pass too, where the "changes
 * only" comparison with m_lastPassed may hold it back. The interval is fixed in onRunStarted, and
 * until the first run starts it is 0, so readings go through one by one. Run starts, run ends,
 * link news and notes first close the open interval, then forget the last passed row, then publish
 * the event itself. That order keeps a row ahead of the event that ended it.
 */
#include "interval_rows.h"

#include <cmath>
#include <limits>

// Zero is tested on its own because it lies below the shortest interval and would otherwise be
// refused. 0.5 s gives 500 ms and is refused, 3600 s gives exactly kLongestMs and is accepted. NaN
// fails every comparison and so is refused as well.
bool IntervalRows::isInterval(double seconds) {
    return seconds == 0.0 ||
           (seconds * 1000.0 >= double(kShortestMs) && seconds * 1000.0 <= double(kLongestMs));
}

// Negative values and NaN are refused; both ends of the range, 0 and kMaxChangePercent, are
// accepted.
bool IntervalRows::isChangePercent(double percent) {
    return percent == 0.0 || (percent > 0.0 && percent <= kMaxChangePercent);
}

// The function is only stored here and is asked at each run start, so a changed setting is picked
// up without building a new object. It may be empty: onRunStarted then takes 0.
IntervalRows::IntervalRows(std::function<qint64()> intervalMs)
    : m_intervalMs(std::move(intervalMs)) {}

// Adds the reading to the open interval. Its row goes out only when a later reading falls into
// another interval or an event closes it, so with an interval set the rows lag behind the
// readings.
void IntervalRows::onReading(const Reading& reading) {
    if (m_runIntervalMs <= 0) {
        pass(reading);
        return;
    }
    // Integer division numbers the intervals from the run's start: with 1000 ms, a reading at 2500
    // ms has index 2. A negative elapsed time is counted into interval 0.
    const qint64 index = reading.elapsedMs >= 0 ? reading.elapsedMs / m_runIntervalMs : 0;
    // Any other index closes the interval, a smaller one too. The run number is compared as well,
    // because two runs can both have a reading in interval 0 and must not share a row.
    if (m_open && (index != m_open->index || reading.run != m_open->last.run))
        closeOpen();
    if (!m_open) {
        m_open = Open{};
        m_open->index = index;
        // The extremes start at the first reading; left at their default of 0, the minimum of
        // purely positive powers would come out as 0.
        m_open->minMw = reading.powerMw;
        m_open->maxMw = reading.powerMw;
    }
    Open& open = *m_open;
    ++open.count;
    const double delta = reading.powerMw - open.mean;
    open.mean += delta / double(open.count);
    // Uses the old mean in delta and the new mean in the second factor, so the mean has to be
    // updated first. Powers 10, 12, 14 give means 10, 11, 12 and squares 0, 2, 8; closeOpen then
    // finds the deviation sqrt(8 / 2) = 2.
    open.squares += delta * (reading.powerMw - open.mean);
    open.rawSum += reading.rawMw;
    open.minMw = std::min(open.minMw, reading.powerMw);
    open.maxMw = std::max(open.maxMw, reading.powerMw);
    // One reading over the range marks the whole row, even if the later ones are back within it.
    open.overRange = open.overRange || reading.overRange;
    // Kept whole, as the run number is compared at the next reading and closeOpen builds the row
    // on it.
    open.last = reading;
}

// Does nothing without an open interval, so the event handlers can call it unconditionally. An
// open interval holds at least one reading, since onReading counts one right after opening it; the
// divisions by the count rely on that.
void IntervalRows::closeOpen() {
    if (!m_open)
        return;
    const Open open = std::move(*m_open);
    // Emptied before the row is published, so a call that comes back here from a subscriber finds
    // nothing open and cannot send the same row twice.
    m_open.reset();
    // What is not replaced below, such as the elapsed time, run, range, wavelength and factor, is
    // that of the interval's last reading.
    Reading row = open.last;
    const double rawMean = open.rawSum / double(open.count);
    row.rawMw = rawMean;
    // The text must agree with the averaged raw value and not with the last reading's own payload.
    // It has up to 10 significant digits: a mean of 2/3 becomes 0.6666666667.
    row.payload = QString::number(rawMean, 'g', 10);
    row.powerMw = open.mean;
    row.overRange = open.overRange;
    // The deviation is that of a sample, divided by count - 1. A single reading has none, and NaN
    // says so where 0 would claim a perfectly steady power.
    row.interval = IntervalFigures{open.minMw, open.maxMw,
                                   open.count > 1 ? std::sqrt(open.squares / double(open.count - 1))
                                                  : std::numeric_limits<double>::quiet_NaN(),
                                   open.count, m_runIntervalMs};
    pass(row);
}

// Needs m_lastPassed to be set; pass checks that before calling. The exact comparisons come first,
// so a new range, wavelength, factor or over-range flag counts as a change even at the same power.
// After a row of 0 mW the limit is 0, and any power other than 0 counts as changed.
bool IntervalRows::changed(const Reading& row) const {
    const Reading& last = *m_lastPassed;
    if (row.rangeCode != last.rangeCode || row.wavelengthNm != last.wavelengthNm ||
        row.correctionFactor != last.correctionFactor || row.overRange != last.overRange)
        return true;
    // |p − last| > x % of |last|, multiplied out so that 10 → 11 mW at 10 % is exactly equal.
    return std::abs(row.powerMw - last.powerMw) * 100.0 > m_changePercent * std::abs(last.powerMw);
}

// Compares with the last row that went out, not with the last one seen, so a slow drift still
// shows. At 10 %, after a row of 10 mW, 10.6 is held back (60 is not above 100), and 11.2 goes out
// (120 is) and becomes the new reference.
void IntervalRows::pass(const Reading& row) {
    if (m_changePercent > 0.0) {
        if (m_lastPassed && !changed(row))
            return;
        m_lastPassed = row;
    }
    m_rows.publish(row);
}

void IntervalRows::onRunStarted(quint64 run, const MeterIdentity& identity, int wavelengthNm) {
    // Comes before the new interval is taken, because closeOpen writes m_runIntervalMs into the
    // row, and before the run start is published, so the row still belongs to the run it was
    // measured in.
    closeOpen();
    // Has to follow closeOpen, which may have just set m_lastPassed again through pass. The other
    // way round, the new run's first row could be held back.
    m_lastPassed.reset();
    const qint64 interval = m_intervalMs ? m_intervalMs() : 0;
    // A value outside the limits is not clamped but turns averaging off for the run: 500 ms gives
    // 0, every reading.
    m_runIntervalMs = interval >= kShortestMs && interval <= kLongestMs ? interval : 0;
    m_rows.publishRunStarted(run, identity, wavelengthNm);
}

// The last interval is usually cut short; its row goes out with the count it has, ahead of the
// run's end. The run's interval stays readable until the next run starts.
void IntervalRows::onRunEnded() {
    closeOpen();
    m_lastPassed.reset();
    m_rows.publishRunEnded();
}

// Passed on at once without closing the interval: an identity does not change what the readings
// mean, so they may go on sharing one row.
void IntervalRows::onIdentity(const MeterIdentity& identity) {
    m_rows.publishIdentity(identity);
}

// Readings from before and after a change of the link do not share a row. The next row goes out
// whatever its power, as there is nothing left to compare it with.
void IntervalRows::onLinkNews(const LinkNews& news) {
    closeOpen();
    m_lastPassed.reset();
    m_rows.publishLinkNews(news);
}

// One interval can therefore give two rows: with 1000 ms, readings at 2100 and 2600 ms with a note
// between them both have index 2, but the note closes the first row and the second reading opens a
// new one.
void IntervalRows::onRunNote(const RunNote& note) {
    closeOpen();
    m_lastPassed.reset(); // the next row shows what the command or note changed
    m_rows.publishRunNote(note);
}
