#include "files.h"
#include "logging.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

DataStorage::DataStorage(QString directory) : m_directory(std::move(directory)) {
    qCInfo(lcRecording) << "DataStorage 构造完成！";
}

DataStorage::~DataStorage() = default;

void DataStorage::createPointDataFile() {
    // The old run's values (cached or waiting for a retry) are not written into the new run.
    m_pending.clear();
    m_file.reset();
    if (m_restartListener)
        m_restartListener();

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

    QFile file(m_filePath);
    if (file.exists()) {
        if (file.open(QIODevice::ReadOnly)) {
            const QByteArray content = file.readAll();
            file.close();
            qCInfo(lcRecording).noquote() << QString::fromUtf8(content);
            qCInfo(lcRecording) << "文件内容长度：" << content.size();
        } else {
            qCWarning(lcRecording) << "could not read" << m_filePath << ":" << file.errorString();
        }
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            qCWarning(lcRecording)
                << "could not restart" << m_filePath << ":" << file.errorString();
            return;
        }
        qCInfo(lcRecording) << "文件数据清空！";
        if (file.write("Duration:100\r\n") < 0 || !file.flush())
            qCWarning(lcRecording)
                << "could not write the header to" << m_filePath << ":" << file.errorString();
        return;
    }

    if (!QDir().mkpath(directory)) {
        qCWarning(lcRecording) << "could not create the directory" << directory;
        return;
    }
    if (!file.open(QIODevice::WriteOnly)) {
        qCWarning(lcRecording) << "could not create" << m_filePath << ":" << file.errorString();
        return;
    }
    qCInfo(lcRecording) << "文件新建成功！";
}

bool DataStorage::writeFile(const QString& text) {
    m_pending += text.toUtf8();
    if (m_pending.size() > kMaxPendingBytes) {
        const qsizetype dropped = m_pending.size() - kMaxPendingBytes;
        // Drop whole values from the front: the oldest unwritten readings go first.
        qsizetype cut = m_pending.indexOf(',', dropped - 1);
        cut = cut < 0 ? m_pending.size() : cut + 1;
        m_pending.remove(0, cut);
        qCWarning(lcRecording) << "the recording file has been unwritable for too long;" << cut
                               << "bytes of the oldest readings were dropped";
    }
    if (m_filePath.isEmpty()) {
        qCWarning(lcRecording) << "no recording file; keeping" << m_pending.size()
                               << "bytes for the next write";
        return false;
    }
    if (!openForAppending())
        return false;
    const qint64 written = m_file->write(m_pending);
    if (written == m_pending.size()) {
        m_pending.clear();
        return true;
    }
    // A partial write leaves part of the text in the file: keep only the rest. The file is
    // opened afresh for the next block.
    if (written > 0)
        m_pending.remove(0, written);
    qCWarning(lcRecording) << "could not append to" << m_filePath << ":" << m_file->errorString()
                           << "- keeping" << m_pending.size() << "bytes for the next write";
    m_file.reset();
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
        QDir().mkpath(info.absolutePath());
    auto file = std::make_unique<QFile>(m_filePath);
    if (!file->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
        qCWarning(lcRecording) << "could not open" << m_filePath << ":" << file->errorString()
                               << "- keeping the block for the next write";
        return false;
    }
    m_file = std::move(file);
    return true;
}

bool DataStorage::openFileIsLinked() const {
#ifdef Q_OS_UNIX
    struct stat status {};
    return ::fstat(m_file->handle(), &status) == 0 && status.st_nlink > 0;
#else
    return false; // no cheap check here: open the file for every block
#endif
}
