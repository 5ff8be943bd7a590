/*
 * Opens, reads and syncs files while refusing whatever is not a regular file, and creates folders
 * for the owner alone. On Unix open() judges the descriptor it already holds, so the file checked
 * is the file used; elsewhere it asks kindOf() first and then opens by path. Failures are returned
 * as an error text with a flag for "something else is at this path", and readHead() hands both on
 * to its caller.
 */
#include "safe_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif
#ifdef Q_OS_WIN
#include <io.h>
#include <windows.h>
#endif

namespace safe_file {

PathKind kindOf(const QString& path) {
#ifdef Q_OS_UNIX
    struct stat status {};
    // lstat does not follow a link, so a link is NotRegular even when it points to a regular file.
    // Errors other than ENOENT, such as a folder that may not be searched, leave the kind Unknown,
    // as they do not prove that nothing is there.
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return errno == ENOENT ? PathKind::Absent : PathKind::Unknown;
    return S_ISREG(status.st_mode) ? PathKind::Regular : PathKind::NotRegular;
#else
    const QFileInfo info(path);
    // Links are tested before exists(), which follows them and would report a dangling link as
    // absent.
    if (info.isSymLink() || info.isShortcut() || info.isJunction())
        return PathKind::NotRegular;
    if (!info.exists())
        return PathKind::Absent;
    return info.isFile() ? PathKind::Regular : PathKind::NotRegular;
#endif
}

namespace {
Opened failure(const QString& error, bool notRegular) {
    Opened result;
    result.error = error;
    result.notRegular = notRegular;
    return result;
}

#ifdef Q_OS_UNIX
int openFlags(QIODevice::OpenMode mode, Create create) {
    // O_NOFOLLOW concerns only the last part of the path; links among the folders are still
    // followed. O_CLOEXEC keeps programs started later from inheriting the descriptor.
    int flags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK; // O_NONBLOCK: a FIFO must not hang us
    // The access modes are separate values, not bits to combine, so reading and writing together
    // needs O_RDWR.
    if (mode.testFlag(QIODevice::ReadOnly) && mode.testFlag(QIODevice::WriteOnly))
        flags |= O_RDWR;
    else if (mode.testFlag(QIODevice::WriteOnly))
        flags |= O_WRONLY;
    else
        flags |= O_RDONLY;
    if (mode.testFlag(QIODevice::Append))
        flags |= O_APPEND;
    if (mode.testFlag(QIODevice::Truncate))
        flags |= O_TRUNC;
    if (create == Create::IfMissing)
        flags |= O_CREAT;
    else if (create == Create::New)
        flags |= O_CREAT | O_EXCL;
    return flags;
}
#endif
} // namespace

Opened open(const QString& path, QIODevice::OpenMode mode, Create create, int permissions) {
#ifdef Q_OS_UNIX
    // O_TRUNC would empty a FIFO's or device's writer side before fstat could refuse it: check
    // what is there first, then truncate only what turned out to be a regular file.
    const bool truncate = mode.testFlag(QIODevice::Truncate);
    // The permissions matter only when this call creates the file, and the umask still applies to
    // them.
    const int fd =
        ::open(QFile::encodeName(path).constData(),
               openFlags(mode & ~QIODevice::OpenMode(QIODevice::Truncate), create), permissions);
    if (fd < 0) {
        // errno is copied at once, before a later call can overwrite it.
        const int error = errno;
        // ELOOP: a symbolic link at the path; ENXIO: a FIFO without a reader.
        const bool odd = error == ELOOP || error == ENXIO || error == EISDIR;
        return failure(QString::fromLocal8Bit(std::strerror(error)), odd);
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return failure(QStringLiteral("not a regular file"), true);
    }
    if (truncate && ::ftruncate(fd, 0) != 0) {
        const int error = errno;
        ::close(fd);
        return failure(QString::fromLocal8Bit(std::strerror(error)), false);
    }
    // Regular files never block; plain blocking writes from here on.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    auto file = std::make_unique<QFile>(path);
    // AutoCloseHandle gives the descriptor to the QFile; if this open fails it is still ours and
    // must be closed here. Unbuffered sends each write straight to the system, so errors show at
    // the write and syncToDisk() has no data left behind in the QFile.
    if (!file->open(fd, mode | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return failure(file->errorString(), false);
    }
    return Opened{std::move(file), false, {}};
#else
    Q_UNUSED(permissions);
    const PathKind kind = kindOf(path);
    if (kind == PathKind::NotRegular)
        return failure(QStringLiteral("not a regular file"), true);
    // Needed for writing, where QFile would create the missing file by itself.
    if (kind == PathKind::Absent && create == Create::No)
        return failure(QStringLiteral("no such file"), false);
    if (kind == PathKind::Regular && create == Create::New)
        return failure(QStringLiteral("file exists"), false);
    auto file = std::make_unique<QFile>(path);
    QIODevice::OpenMode qtMode = mode | QIODevice::Unbuffered;
    // NewOnly makes the open itself fail if a file appeared after the kindOf() check.
    if (create == Create::New)
        qtMode |= QIODevice::NewOnly;
    if (!file->open(qtMode))
        return failure(file->errorString(), false);
    return Opened{std::move(file), false, {}};
#endif
}

bool makeOwnerOnlyPath(const QString& path) {
#ifdef Q_OS_UNIX
    // The missing folders, from the deepest up to the first one that exists.
    QStringList missing;
    // If /home/a exists and /home/a/b/c is wanted, the list becomes /home/a/b, /home/a/b/c:
    // prepending puts parents first, as mkdir needs them. The climb ends at the root at the
    // latest.
    for (QString folder = QDir::cleanPath(QDir(path).absolutePath()); !QFileInfo::exists(folder);
         folder = QFileInfo(folder).absolutePath())
        missing.prepend(folder);
    for (const QString& folder : std::as_const(missing)) {
        const QByteArray name = QFile::encodeName(folder);
        if (::mkdir(name.constData(), 0700) == 0)
            ::chmod(name.constData(), 0700); // the umask may have taken bits away
        else if (errno != EEXIST) // made by another program meanwhile: not ours to change
            return false;
    }
    // Covers a path that existed from the start: the list is then empty, and a file in the
    // folder's place gives false. Folders already there keep their permissions.
    return QFileInfo(path).isDir();
#else
    return QDir().mkpath(path);
#endif
}

Head readHead(const QString& path, qint64 limit) {
    Head head;
    Opened opened = open(path, QIODevice::ReadOnly, Create::No);
    if (!opened.file) {
        head.notRegular = opened.notRegular;
        head.error = opened.error;
        return head;
    }
    // This is the size of the whole file, while `bytes` holds at most `limit`, so comparing the
    // two shows whether the content was cut.
    head.size = opened.file->size();
    head.bytes = opened.file->read(limit);
    head.ok = true;
    return head;
}

bool stillLinked(const QFile& file) {
#ifdef Q_OS_UNIX
    struct stat status {};
    // The link count drops to 0 once the file's last name is deleted. Writes to the open
    // descriptor still succeed then, but the data is gone when it closes. A renamed file still
    // counts as linked.
    return ::fstat(file.handle(), &status) == 0 && status.st_nlink > 0;
#else
    Q_UNUSED(file);
    return true;
#endif
}

bool syncToDisk(QFile& file) {
#if defined(Q_OS_LINUX)
    // fdatasync skips metadata that is not needed to read the data back, such as the modification
    // time, and so can cost less than fsync.
    return ::fdatasync(file.handle()) == 0;
#elif defined(Q_OS_UNIX)
    return ::fsync(file.handle()) == 0;
#elif defined(Q_OS_WIN)
    // FlushFileBuffers needs the Win32 handle behind the C runtime descriptor.
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(file.handle()));
    return handle != INVALID_HANDLE_VALUE && FlushFileBuffers(handle);
#else
    return file.flush();
#endif
}

} // namespace safe_file
