#include "session_log_marks.h"
#include "session_log_format.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace fmt = session_log_format;

void SessionLogMarks::comment(const QString& value, std::optional<double> lastRowS) {
    const fmt::TimedValue timed = fmt::splitTime(value);
    // What the writer would have made of the text, so a hand-edited file reads alike.
    m_waiting.append({run_marks::fromLogText(run_marks::cleanText(timed.value), ++m_position),
                      timed.utcMs, lastRowS.value_or(0.0)});
}

void SessionLogMarks::row(double elapsedS, std::string_view timeUtc) {
    if (const auto utc =
            fmt::readUtc(QString::fromLatin1(timeUtc.data(), qsizetype(timeUtc.size()))))
        m_zeroUtcMs = *utc - std::llround(elapsedS * 1000.0);
    const QList<Waiting> waiting = std::exchange(m_waiting, {});
    for (const Waiting& mark : waiting) {
        // Written before this row: no later than it.
        double at = mark.earliestS;
        if (mark.utcMs && m_zeroUtcMs)
            at = std::min(double(*mark.utcMs - *m_zeroUtcMs) / 1000.0, elapsedS);
        keep(mark, at);
    }
}

void SessionLogMarks::finish(qint64 startedUtcMs) {
    const qint64 zeroUtcMs = m_zeroUtcMs.value_or(startedUtcMs);
    const bool known = m_zeroUtcMs.has_value() || startedUtcMs > 0;
    for (const Waiting& mark : std::exchange(m_waiting, {}))
        keep(mark, mark.utcMs && known ? double(*mark.utcMs - zeroUtcMs) / 1000.0 : mark.earliestS);
}

void SessionLogMarks::keep(Waiting waiting, double elapsedS) {
    // Written after the row before it; a clock that jumped cannot move it further back.
    waiting.mark.elapsedS =
        std::isfinite(elapsedS) ? std::max(elapsedS, waiting.earliestS) : waiting.earliestS;
    waiting.mark.utcMs = waiting.utcMs.value_or(0);
    m_out.add(std::move(waiting.mark));
}
