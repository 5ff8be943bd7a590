// The run's marks in the measurement record: made with the clocks of the readings, and placed on
// the live chart's curve.
#include "data_process.h"
#include "global.h"
#include "session_log.h"
#include "timers.h"

#include <algorithm>

// A mark's text reaches the session log whole.
static_assert(run_marks::kMaxTextLength <= SessionLog::kMaxCommentValue);

RunMark Data::markRun(const QString& text, const QByteArray& logKey) {
    RunMark mark;
    mark.text = run_marks::cleanText(text);
    mark.utcMs = wallNow();
    // The clock of Reading::elapsedMs, so the mark sits among the readings as it was made.
    mark.elapsedS = double(m_timers.now() - m_runStartSteady) / 1000.0;
    mark.readings = m_readingSequence;
    const RunMark& kept = m_marks.add(std::move(mark));
    m_feed.publishRunNote(RunNote{logKey, kept.logText(), kept.utcMs});
    placeChartMarks();
    return kept;
}

void Data::placeChartMarks() {
    QList<MarkPlace>& places = lisenedPoints.marks;
    places.clear();
    if (m_marks.isEmpty())
        return;
    // The live curve places its points by count: each point is the mean of combinPowerCount
    // readings, one step apart, the newest at the right end. A mark sits at the reading it
    // followed, counted back from the newest point; readings still being combined are not in a
    // point yet.
    const QList<QPointF>& points = lisenedPoints.points;
    const qsizetype count = points.size();
    const double width = Global::size.width();
    const double step = count >= 2 ? points.at(count - 1).x() - points.at(count - 2).x()
                                   : width / std::max(1, Global::meter().pointCount);
    const double newestX = count > 0 ? points.at(count - 1).x() : -step;
    const double perPoint = std::max(1, Global::meter().combinPowerCount);
    const quint64 combining =
        std::min<quint64>(quint64(std::max(0, combineCount)), m_readingSequence);
    const double inPoints = double(m_readingSequence - combining);
    for (const RunMark& mark : m_marks.all()) {
        // A mark before the run's first reading stands where that reading goes.
        const double after = double(std::max<quint64>(mark.readings, 1));
        const double x = newestX - (inPoints - after) / perPoint * step;
        if (x >= 0.0 && x <= width)
            places.append(MarkPlace{x, mark});
    }
}
