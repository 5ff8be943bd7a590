/*
 * Reads the first line of a small file after a chain of checks on its kind, owner, permissions and
 * size. The first check that fails ends the read with its reason, which is dropped if why is null.
 * An empty file passes and gives an empty line, which callers must tell apart from nullopt.
 */
#include "owner_only_file.h"

#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace owner_only_file {

namespace {
constexpr auto kOthersMayAccess = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                  QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                  QFileDevice::WriteOther | QFileDevice::ExeOther;
} // namespace

std::optional<QByteArray> readFirstLine(const QString& path, QString* why) {
    const QFileInfo info(path);
    auto refuse = [why](const QString& reason) -> std::optional<QByteArray> {
        if (why)
            *why = reason;
        return std::nullopt;
    };
    // Has to come first: the checks after it follow a link to its target, and a dangling link
    // would be reported as not existing.
    if (info.isSymLink())
        return refuse(QStringLiteral("is a symbolic link; name the file itself"));
    if (!info.exists())
        return refuse(QStringLiteral("does not exist"));
    if (!info.isFile())
        return refuse(QStringLiteral("is not a regular file"));
#ifdef Q_OS_UNIX
    // Another user's file may be changed under us by its owner.
    if (info.ownerId() != ::getuid())
        return refuse(QStringLiteral("belongs to another user"));
#endif
    // One shared bit is enough to refuse: mode 600 leaves nothing under the mask, 640 leaves
    // ReadGroup.
    if (info.permissions() & kOthersMayAccess)
        return refuse(QStringLiteral("may be read by others (or written); make it readable by "
                                     "its owner only (chmod 600)"));
    if (info.size() > kMaxBytes)
        return refuse(QStringLiteral("is larger than %1 bytes").arg(kMaxBytes));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return refuse(QStringLiteral("cannot be read: %1").arg(file.errorString()));
    const QByteArray bytes = file.read(kMaxBytes);
    // Without a newline the whole content is the line; "abc\r\ndef" is cut to "abc\r" here and to
    // "abc" below.
    QByteArray line = bytes.left(bytes.indexOf('\n') < 0 ? bytes.size() : bytes.indexOf('\n'));
    if (line.endsWith('\r'))
        line.chop(1);
    return line;
}

} // namespace owner_only_file
