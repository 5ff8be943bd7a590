#pragma once
#include <QByteArray>
#include <QString>
#include <optional>

// Secrets given in a file (the API's and SCPI's token, the MQTT password) are read only from a
// file no one else can read or change: a regular file, not a symbolic link, owned by the user
// running the program, with no group or other permission bits, at most kMaxBytes.
namespace owner_only_file {

inline constexpr qint64 kMaxBytes = 4096;

// The file's first line without its line end (LF or CR LF); nullopt with `why` saying what is
// wrong with the file, without its name ("is a symbolic link; name the file itself").
[[nodiscard]] std::optional<QByteArray> readFirstLine(const QString& path, QString* why);

} // namespace owner_only_file
