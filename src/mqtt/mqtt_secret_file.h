#pragma once
#include <QString>
#include <optional>

// Reads a secret (the MQTT password) from a file only its owner may read: a regular file, not
// a symbolic link, owned by the user running the program, with no group or other permission
// bits, at most 4 KiB. The first line, without its line end, is the secret; an empty one is
// refused. nullopt with `why` set when the file is refused.
[[nodiscard]] std::optional<QString> readSecretFile(const QString& path, QString* why);
