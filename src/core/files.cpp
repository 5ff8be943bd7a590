#include "files.h"
#include "logging.h"
#include "recording_health.h"
#include "safe_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <utility>

DataStorage::DataStorage(QString directory, bool keepsFile)
    : m_directory(std::move(directory)), m_keepsFile(keepsFile) {
    qCInfo(lcRecording) << "DataStorage 构造完成！";
}

DataStorage::~DataStorage() = default;

void DataStorage::createPointDataFile() {
    // The old run's values (cached or waiting for a retry) are not written into the new run.
    m_pending.clear();
    m_file.reset();
    if (m_restartListener)
        m_restartListener();
    if (!m_keepsFile)
        return;

    const QString directory =
        m_directory.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
                              : m_directory;
    if (directory.isEmpty()) {
        qCWarning(lcRecording) << "no application data directory; readings are not recorded";
        m_filePath.clear();
        return;
    }
    m_filePath =
        QDir::toNativeSeparators(directory + QLatin1Char('/') + QStringLiteral("pointData.txt"));
    qCInfo(lcRecording) << "recording file:" << m_filePath;

    // Only a regular file (or none) at the path is ours to read and restart; a link, FIFO,
    // device or directory there is left as it is.
    const safe_file::PathKind kind = safe_file::kindOf(m_filePath);
    if (kind == safe_file::PathKind::NotRegular) {
        reportNotRegular();
        return;
    }
    if (kind == safe_file::PathKind::Regular) {
        logOldContent();
        safe_file::Opened restarted = safe_file::open(
            m_filePath, QIODevice::WriteOnly | QIODevice::Truncate, safe_file::Create::No);
        if (!restarted.file) {
            if (restarted.notRegular)
                reportNotRegular();
            qCWarning(lcRecording) << "could not restart" << m_filePath << ":" << restarted.error;
            return;
        }
        qCInfo(lcRecording) << "文件数据清空！";
        if (restarted.file->write("Duration:100\r\n") < 0)
            qCWarning(lcRecording) << "could not write the header to" << m_filePath << ":"
                                   << restarted.file->errorString();
        return;
    }

    if (!safe_file::makeOwnerOnlyPath(directory)) {
        qCWarning(lcRecording) << "could not create the directory" << directory;
        return;
    }
    safe_file::Opened created =
        safe_file::open(m_filePath, QIODevice::WriteOnly, safe_file::Create::IfMissing, 0600);
    if (!created.file) {
        if (created.notRegular)
            reportNotRegular();
        qCWarning(lcRecording) << "could not create" << m_filePath << ":" << created.error;
        return;
    }
    qCInfo(lcRecording) << "文件新建成功！";
}

void DataStorage::logOldContent() {
    // The old run is shown on the console, but only its beginning: the file may be huge.
    const safe_file::Head head = safe_file::readHead(m_filePath, kConsoleHeadBytes);
    if (!head.ok) {
        qCWarning(lcRecording) << "could not read" << m_filePath << ":" << head.error;
        return;
    }
    qCInfo(lcRecording).noquote() << QString::fromUtf8(head.bytes)
                                  << (head.size > head.bytes.size() ? "..." : "");
    qCInfo(lcRecording) << "文件内容长度：" << head.size;
}

bool DataStorage::writeFile(const QString& text) {
    if (!m_keepsFile)
        return true;
    m_pending += text.toUtf8();
    if (m_pending.size() > kMaxPendingBytes) {
        const qsizetype dropped = m_pending.size() - kMaxPendingBytes;
        // Drop whole values from the front: the oldest unwritten readings go first.
        qsizetype cut = m_pending.indexOf(',', dropped - 1);
        cut = cut < 0 ? m_pending.size() : cut + 1;
        m_pending.remove(0, cut);
        if (m_droppedBytes == 0)
            qCWarning(lcRecording) << "the recording file has been unwritable for too long; the "
                                      "oldest readings are dropped until it works again";
        m_droppedBytes += cut;
    }
    if (m_filePath.isEmpty()) {
        if (firstFailure())
            qCWarning(lcRecording) << "no recording file; keeping the readings for the next write";
        return false;
    }
    if (!openForAppending()) {
        // An odd file at the path has been said already; it is no disk failure to repeat.
        if (!m_notRegularSaid)
            reportWrite(false);
        return false;
    }
    const qint64 written = m_file->write(m_pending);
    if (written == m_pending.size()) {
        m_pending.clear();
        if (m_droppedBytes > 0)
            qCWarning(lcRecording) << m_droppedBytes
                                   << "bytes of the oldest readings were dropped while the "
                                      "recording file was unwritable";
        m_droppedBytes = 0;
        m_failureSaid = false;
        reportWrite(true);
        return true;
    }
    // A partial write leaves part of the text in the file: keep only the rest. The file is
    // opened afresh for the next block.
    if (written > 0)
        m_pending.remove(0, written);
    // Said once until a write works again: a failing disk at thousands of readings a second
    // must not flood the console (the user is told through the recording health).
    if (firstFailure())
        qCWarning(lcRecording) << "could not append to" << m_filePath << ":"
                               << m_file->errorString()
                               << "- keeping the readings for the next write";
    m_file.reset();
    reportWrite(false);
    return false;
}

bool DataStorage::openForAppending() {
    // At ten readings a second a block comes every second, but a fast meter sends thousands:
    // the file stays open between blocks. One that was deleted or replaced since (its last link
    // gone) is let go, so the readings reach the file at the path, not a nameless one.
    if (m_file && openFileIsLinked())
        return true;
    m_file.reset();
    // The directory may have gone (or been in the way) since the restart; once it can be made
    // again, the kept readings reach the file.
    const QFileInfo info(m_filePath);
    if (!info.dir().exists())
        (void)safe_file::makeOwnerOnlyPath(info.absolutePath());
    safe_file::Opened opened = safe_file::open(m_filePath, QIODevice::WriteOnly | QIODevice::Append,
                                               safe_file::Create::IfMissing, 0600);
    if (!opened.file) {
        if (opened.notRegular)
            reportNotRegular();
        if (firstFailure())
            qCWarning(lcRecording) << "could not open" << m_filePath << ":" << opened.error
                                   << "- keeping the readings for the next write";
        return false;
    }
    m_notRegularSaid = false;
    m_file = std::move(opened.file);
    return true;
}

bool DataStorage::firstFailure() {
    return !std::exchange(m_failureSaid, true);
}

void DataStorage::reportWrite(bool ok) {
    if (m_health)
        m_health->report(RecordingHealth::Writer::PointData, ok);
}

void DataStorage::reportNotRegular() {
    if (m_notRegularSaid)
        return;
    m_notRegularSaid = true;
    if (m_health)
        m_health->reportNotRegular(m_filePath);
    else
        qCWarning(lcRecording) << "not a regular file, left untouched:" << m_filePath;
}

bool DataStorage::openFileIsLinked() const {
#ifdef Q_OS_UNIX
    return safe_file::stillLinked(*m_file);
#else
    return false; // no cheap check here: open the file for every block
#endif
}
