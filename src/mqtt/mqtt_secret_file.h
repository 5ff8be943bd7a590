#pragma once
#include <QString>
#include <optional>

// Reads the MQTT password from an owner-only file (owner_only_file.h): its first line, without
// its line end, is the password; an empty one is refused. nullopt with `why` set when the file
// is refused.
[[nodiscard]] std::optional<QString> readSecretFile(const QString& path, QString* why);
