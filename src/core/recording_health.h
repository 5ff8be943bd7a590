#pragma once
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>

// Tells the user when recording stops reaching the disk and when it works again: one message
// when the first of the recording files starts failing, one when the last of them recovers.
// Readings are kept in memory meanwhile (bounded), so the user knows whether to act before that
// memory runs out. A file that is not what it seems (a link, FIFO, device or directory at its
// path) is said once per path.
class RecordingHealth {
public:
    enum class Writer { PointData, SessionLog, DerivedChannelLog };

    // `tell` shows a message to the user (a desktop notification in the program).
    explicit RecordingHealth(std::function<void(const QString&)> tell = {})
        : m_tell(std::move(tell)) {}

    // Messages said before there was anyone to tell them to are told now.
    void setTell(std::function<void(const QString&)> tell);

    // A writer's latest write reached the file (true) or did not (false).
    void report(Writer writer, bool ok);
    // Something other than a regular file stands where `path` should be; it is left untouched.
    void reportNotRegular(const QString& path);

    [[nodiscard]] bool failing() const { return !m_failing.isEmpty(); }

private:
    void tell(const QString& message);

    std::function<void(const QString&)> m_tell;
    QStringList m_untold;
    QSet<int> m_failing;
    QSet<QString> m_reportedPaths;
};
