#include "mqtt_secret_file.h"

#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {
constexpr qint64 kMaxSecretBytes = 4096;
constexpr QFile::Permissions kOthersMayRead = QFile::ReadGroup | QFile::WriteGroup |
                                              QFile::ExeGroup | QFile::ReadOther |
                                              QFile::WriteOther | QFile::ExeOther;

std::optional<QString> refuse(QString* why, const QString& text) {
    if (why)
        *why = text;
    return std::nullopt;
}
} // namespace

std::optional<QString> readSecretFile(const QString& path, QString* why) {
    const QFileInfo info(path);
    if (info.isSymLink())
        return refuse(why, QStringLiteral("%1 is a symbolic link; name the file itself").arg(path));
    if (!info.exists() || !info.isFile())
        return refuse(why, QStringLiteral("%1 is not a regular file").arg(path));
#ifdef Q_OS_UNIX
    // Another user's file may be changed under us by its owner.
    if (info.ownerId() != ::getuid())
        return refuse(why, QStringLiteral("%1 belongs to another user").arg(path));
#endif
    if (info.permissions() & kOthersMayRead)
        return refuse(why, QStringLiteral("%1 may be read by others; make it owner-only "
                                          "(chmod 600)")
                               .arg(path));
    if (info.size() > kMaxSecretBytes)
        return refuse(why,
                      QStringLiteral("%1 is larger than %2 bytes").arg(path).arg(kMaxSecretBytes));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return refuse(why, QStringLiteral("%1 cannot be read: %2").arg(path, file.errorString()));
    const QByteArray bytes = file.read(kMaxSecretBytes);
    const qsizetype end = bytes.indexOf('\n');
    QByteArray line = end < 0 ? bytes : bytes.left(end);
    if (line.endsWith('\r'))
        line.chop(1);
    if (line.isEmpty())
        return refuse(why, QStringLiteral("%1 holds no password on its first line").arg(path));
    return QString::fromUtf8(line);
}
