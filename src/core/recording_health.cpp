/*
 * Keeps the set of writers whose latest write failed and speaks only when that set stops or starts
 * being empty; messages wait in a queue while there is no receiver.
 */
#include "recording_health.h"
#include "l10n.h"
#include "logging.h"

#include <utility>

void RecordingHealth::report(Writer writer, bool ok) {
    const int key = int(writer);
    // Taken before the set changes, so only the transition is told: if both writers fail and then
    // recover, the first failure and the last recovery give messages, the two reports between them
    // none.
    const bool wasFailing = failing();
    if (ok)
        m_failing.remove(key);
    else
        m_failing.insert(key);
    if (!wasFailing && failing()) {
        qCWarning(lcRecording) << "recording is failing; readings are kept in memory";
        tell(S::current().recordingFailing());
    } else if (wasFailing && !failing()) {
        qCInfo(lcRecording) << "recording works again";
        tell(S::current().recordingRestored());
    }
}

void RecordingHealth::reportNotRegular(const QString& path) {
    if (m_reportedPaths.contains(path))
        return;
    m_reportedPaths.insert(path);
    qCWarning(lcRecording) << "not a regular file, left untouched:" << path;
    tell(S::current().fileNotRegular().arg(path));
}

void RecordingHealth::setTell(std::function<void(const QString&)> tell) {
    m_tell = std::move(tell);
    // The queue is emptied before the loop because tell() appends to m_untold again when the new
    // receiver is empty.
    const QStringList untold = std::exchange(m_untold, {});
    for (const QString& message : untold)
        this->tell(message);
}

void RecordingHealth::tell(const QString& message) {
    if (m_tell)
        m_tell(message);
    else
        m_untold << message;
}
