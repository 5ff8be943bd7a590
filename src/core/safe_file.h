#pragma once
#include <QIODevice>
#include <QString>
#include <memory>

class QFile;

// Opening our own files without trusting what stands at their path. A symbolic link, FIFO,
// device or directory where a recording or settings file belongs is never opened: reading a FIFO
// blocks, a device never ends, and a link would send our writes to a file we did not make.
namespace safe_file {

enum class PathKind { Absent, Regular, NotRegular, Unknown };

// What is at `path` now, without following a symbolic link there.
[[nodiscard]] PathKind kindOf(const QString& path);

struct Opened {
    std::unique_ptr<QFile> file; // null on failure
    bool notRegular = false;     // something other than a regular file stands at the path
    QString error;               // why it failed, for the console
};

enum class Create {
    No,        // the file must exist
    IfMissing, // open or create
    New,       // create; fails when anything is at the path already
};

// Opens `path` in `mode` (ReadOnly, WriteOnly with Append or Truncate) only when it is a regular
// file, or creates it with `permissions` (octal, before the umask). On Unix the check and the
// open are one step (O_NOFOLLOW, then fstat of what was opened), so nothing can be swapped in
// between; elsewhere the path is checked first.
[[nodiscard]] Opened open(const QString& path, QIODevice::OpenMode mode, Create create,
                          int permissions = 0644);

// The first `limit` bytes of a regular file, and its size; nullopt-like empty result with
// `ok` false when it is no regular file or cannot be read.
struct Head {
    bool ok = false;
    bool notRegular = false;
    QByteArray bytes;
    qint64 size = 0;
    QString error;
};
[[nodiscard]] Head readHead(const QString& path, qint64 limit);

// Makes the folder `path` and the folders above it that are missing. What it makes is for its
// owner only (0700 whatever the umask); folders that exist keep their permissions.
[[nodiscard]] bool makeOwnerOnlyPath(const QString& path);

// Whether the open file still has a name: false once it (or its folder) was deleted, when
// writes would go to a file nobody can find. Always true where the system cannot tell cheaply.
[[nodiscard]] bool stillLinked(const QFile& file);

// Writes what the file holds to the disk (fdatasync / FlushFileBuffers), so a power cut keeps it.
bool syncToDisk(QFile& file);

} // namespace safe_file
