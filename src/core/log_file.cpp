/*
 * Moves log rows from a memory buffer to disk and keeps them there while the disk refuses them.
 * create() puts a file behind the buffer, write() drains the buffer into it, and bound() trims
 * what is left over. Outcomes end in report(), which alone changes m_failing. That flag silences
 * repeated warnings, so each warning has to be logged before report() runs. The buffer does not
 * depend on the file: rows can gather before create() succeeds and survive a file that vanished.
 */
#include "log_file.h"
#include "logging.h"
#include "safe_file.h"

#include <QDir>
#include <QFile>

LogFile::LogFile(QString what, RecordingHealth::Writer writer, qsizetype maxPendingBytes)
    : m_what(std::move(what)), m_writer(writer), m_maxPendingBytes(maxPendingBytes) {}

// Defined here because destroying the unique_ptr needs the complete QFile, which the header only
// forward-declares. Pending rows are not written on destruction.
LogFile::~LogFile() = default;

bool LogFile::create(const QString& directory, const std::function<QString(int)>& name,
                     int maxCopies) {
    if (!safe_file::makeOwnerOnlyPath(directory)) {
        fail(QStringLiteral("could not create the session folder %1").arg(directory));
        return false;
    }
    // Success leaves m_failing as it was; only a write() that gets through clears it.
    for (int copy = 1; copy <= maxCopies; ++copy) {
        const QString path = QDir(directory).filePath(name(copy));
        // A new file only: an existing one (or a link planted at the name) is never written.
        safe_file::Opened opened = safe_file::open(path, QIODevice::WriteOnly | QIODevice::Append,
                                                   safe_file::Create::New, 0600);
        if (opened.file) {
            m_file = std::move(opened.file);
            m_path = QDir::toNativeSeparators(path);
            qCInfo(lcRecording).noquote() << m_what + QStringLiteral(":") << m_path;
            return true;
        }
        // Nothing at the path means the name was free, so the folder itself refuses new files and
        // a higher copy number would not help. Otherwise the name is taken and the next one is
        // tried.
        if (safe_file::kindOf(path) == safe_file::PathKind::Absent) {
            fail(QStringLiteral("could not create the %1 %2: %3").arg(m_what, path, opened.error));
            return false;
        }
    }
    fail(QStringLiteral("no free %1 name in %2").arg(m_what, directory));
    return false;
}

bool LogFile::checkStillThere(const char* goesOn) {
    if (!m_file || safe_file::stillLinked(*m_file))
        return true;
    // Deleted under us (or its folder was): writing on would fill a file nobody can find.
    qCWarning(lcRecording).noquote()
        << QStringLiteral("%1 %2 was removed; %3").arg(m_what, m_path, QLatin1String(goesOn));
    // m_pending stays untouched, so unwritten rows can go into the next file.
    m_file.reset();
    m_path.clear();
    return false;
}

void LogFile::renamed(const QString& path) {
    m_path = QDir::toNativeSeparators(path);
}

void LogFile::write(bool sync) {
    if (!m_file) {
        bound();
        return;
    }
    // The disk may take only part of the rows, or return -1. Only the bytes taken leave the
    // buffer, so the next try continues at the first one missing.
    const qint64 written = m_pending.isEmpty() ? 0 : m_file->write(m_pending);
    if (written > 0) {
        m_pending.remove(0, written);
        m_unsynced = true;
    }
    if (!m_pending.isEmpty()) {
        if (!m_failing)
            qCWarning(lcRecording).noquote()
                << QStringLiteral("could not write the %1 %2: %3 - keeping the rows in memory")
                       .arg(m_what, m_path, m_file->errorString());
        bound();
        report(false);
        return;
    }
    if (sync && m_unsynced) {
        if (!safe_file::syncToDisk(*m_file)) {
            if (!m_failing)
                qCWarning(lcRecording).noquote()
                    << QStringLiteral("could not sync the %1 %2").arg(m_what, m_path);
            report(false);
            return;
        }
        // Cleared only after a successful sync: after a failed one, a later write(true) syncs
        // again even with nothing new pending.
        m_unsynced = false;
    }
    report(true);
}

// Does not try to write, so call write() first to save pending rows.
void LogFile::close(bool keepPath) {
    if (!m_pending.isEmpty())
        qCWarning(lcRecording).noquote() << QStringLiteral("%1 %2 ends with %3 bytes that could "
                                                           "not be written")
                                                .arg(m_what, m_path)
                                                .arg(m_pending.size());
    m_file.reset();
    if (!keepPath)
        m_path.clear();
    m_pending.clear();
    m_unsynced = false;
}

void LogFile::fail(const QString& line) {
    if (!m_failing) // said once until the log works again
        qCWarning(lcRecording).noquote() << line;
    report(false);
}

void LogFile::bound() {
    if (m_pending.size() <= m_maxPendingBytes)
        return;
    // Whole rows from the front: the oldest unwritten rows go first.
    qsizetype cut = m_pending.indexOf('\n', m_pending.size() - m_maxPendingBytes - 1);
    // The search starts one byte before the cut so that a row boundary exactly at the limit
    // counts. With "aaaa\nbbbb\n" (10 bytes) and a limit of 5 it starts at 4, finds that newline
    // and cuts 5, keeping "bbbb\n". Without a newline from there on, everything goes.
    cut = cut < 0 ? m_pending.size() : cut + 1;
    m_pending.remove(0, cut);
    if (m_droppedBytes == 0)
        qCWarning(lcRecording).noquote()
            << QStringLiteral("the %1 has been unwritable for too long; the oldest rows are "
                              "dropped until it works again")
                   .arg(m_what);
    m_droppedBytes += cut;
}

void LogFile::report(bool ok) {
    if (ok && m_droppedBytes > 0) {
        qCWarning(lcRecording).noquote()
            << QStringLiteral("%1 bytes of the oldest rows were dropped while the %2 was "
                              "unwritable")
                   .arg(m_droppedBytes)
                   .arg(m_what);
        m_droppedBytes = 0;
    }
    // The health hears of changes only, not of every write.
    if (ok == !m_failing)
        return;
    m_failing = !ok;
    if (m_health)
        m_health->report(m_writer, ok);
}
