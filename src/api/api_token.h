#pragma once
#include <QByteArray>
#include <QString>
#include <optional>

// The API's bearer token. Only its SHA-256 (hex) is kept, in memory and in the settings; a
// request's token is hashed and the two hashes are compared in constant time, so neither the
// token nor how much of it matched leaks.
namespace api_token {

// SHA-256 of the token's UTF-8 bytes, as 64 lower-case hex digits.
[[nodiscard]] QByteArray hash(const QString& token);
// True when `a` and `b` are equal; the time taken depends on their lengths only.
[[nodiscard]] bool equalInConstantTime(const QByteArray& a, const QByteArray& b);
// A stored hash is 64 hex digits.
[[nodiscard]] bool isValidHash(const QByteArray& hash);

// The token in the first line of `path`, which must be a regular file (not a symbolic link)
// of at most 4 KiB that only its owner may read or write. nullopt, with `why` set, otherwise.
[[nodiscard]] std::optional<QString> readFile(const QString& path, QString* why);

} // namespace api_token
