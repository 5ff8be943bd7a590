#include "files.h"
#include "logging.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

DataStorage::DataStorage(QString directory) : m_directory(std::move(directory)) {
    qCInfo(lcRecording) << "DataStorage 构造完成！";
}

void DataStorage::createPointDataFile() {
    // The old run's values (cached or waiting for a retry) are not written into the new run.
    m_pending.clear();
    if (m_restartListener)
        m_restartListener();

    const QString directory = m_directory.isEmpty()
                                  ? QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
                                  : m_directory;
    if (directory.isEmpty()) {
        qCWarning(lcRecording) << "no application data directory; readings are not recorded";
        m_filePath.clear();
        return;
    }
    m_filePath = QDir::toNativeSeparators(directory + QLatin1Char('/') +
                                          QStringLiteral("pointData.txt"));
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
            qCWarning(lcRecording) << "could not restart" << m_filePath << ":" << file.errorString();
            return;
        }
        qCInfo(lcRecording) << "文件数据清空！";
        if (file.write("Duration:100\r\n") < 0 || !file.flush())
            qCWarning(lcRecording) << "could not write the header to" << m_filePath << ":"
                                   << file.errorString();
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
        qCWarning(lcRecording) << "the recording file has been unwritable for too long;"
                               << cut << "bytes of the oldest readings were dropped";
    }
    if (m_filePath.isEmpty()) {
        qCWarning(lcRecording) << "no recording file; keeping" << m_pending.size()
                               << "bytes for the next write";
        return false;
    }
    // The directory may have gone (or been in the way) since the restart; once it can be made
    // again, the kept readings reach the file.
    const QFileInfo info(m_filePath);
    if (!info.dir().exists())
        QDir().mkpath(info.absolutePath());
    QFile file(m_filePath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        qCWarning(lcRecording) << "could not open" << m_filePath << ":" << file.errorString()
                               << "- keeping the block for the next write";
        return false;
    }
    const qint64 written = file.write(m_pending);
    const bool flushed = file.flush();
    file.close();
    if (written == m_pending.size() && flushed) {
        m_pending.clear();
        return true;
    }
    // A partial write leaves part of the text in the file: keep only the rest.
    if (written > 0 && flushed)
        m_pending.remove(0, written);
    qCWarning(lcRecording) << "could not append to" << m_filePath << ":" << file.errorString()
                           << "- keeping" << m_pending.size() << "bytes for the next write";
    return false;
}
