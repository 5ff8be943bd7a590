#pragma once
#include "recording_health.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>

class QFile;

// The disk side of a log whose rows wait in memory until they are written: a new owner-only
// file in a folder (an existing file, or a link planted at its name, is never written), the
// rows written and synced, and what the disk does not take kept for the next try, bounded (the
// oldest whole rows go first). Every failure is said once on the console until the log works
// again, and reported to the recording health.
class LogFile {
public:
    // `what` names the log on the console ("session log"); `writer` is its health's entry.
    LogFile(QString what, RecordingHealth::Writer writer, qsizetype maxPendingBytes);
    ~LogFile();
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    void setHealth(RecordingHealth* health) { m_health = health; }

    // The rows (and comment lines) not written yet; the log appends to them.
    [[nodiscard]] QByteArray& pending() { return m_pending; }
    [[nodiscard]] const QByteArray& pending() const { return m_pending; }

    [[nodiscard]] bool isOpen() const { return m_file != nullptr; }
    // The file, in the platform's separators; empty while none is open.
    [[nodiscard]] const QString& path() const { return m_path; }
    [[nodiscard]] bool failing() const { return m_failing; }

    // Makes a new file named `name(copy)` in `directory` (made owner-only when missing), copy
    // 1, 2, ... up to maxCopies while a name is taken. False, said and reported, when none can
    // be made.
    bool create(const QString& directory, const std::function<QString(int copy)>& name,
                int maxCopies);
    // False when the open file was removed (or its folder was) under us: it is forgotten, with a
    // console line, and the log starts a new one, its header in front of the rows again.
    bool checkStillThere(const char* goesOn);
    // The open file now goes by `path` (renamed by its log).
    void renamed(const QString& path);
    // Writes what is pending to the open file, synced when `sync`; with no file open (none
    // could be made) what is pending is only kept, bounded.
    void write(bool sync);
    // Closes the file, forgetting the rows not written (said when there are any); path() still
    // names the closed file with `keepPath`, else it is empty.
    void close(bool keepPath = false);
    // Reports a failure of the log's own (its folder, its name): said when first.
    void fail(const QString& line);

private:
    void bound();
    void report(bool ok);

    QString m_what;
    RecordingHealth::Writer m_writer;
    qsizetype m_maxPendingBytes;
    RecordingHealth* m_health = nullptr;
    std::unique_ptr<QFile> m_file;
    QString m_path;
    QByteArray m_pending;
    bool m_unsynced = false;
    bool m_failing = false;
    qint64 m_droppedBytes = 0; // dropped since the log last worked
};
