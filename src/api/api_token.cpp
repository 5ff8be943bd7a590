/*
 * Turns bearer tokens into hashes, checks and compares those hashes, and reads a token from a
 * file. The functions share no state; readFile gives the plain token, which hash turns into the
 * form equalInConstantTime and isValidHash work on.
 */
#include "api_token.h"

#include "owner_only_file.h"

#include <QCryptographicHash>

namespace api_token {

QByteArray hash(const QString& token) {
    return QCryptographicHash::hash(token.toUtf8(), QCryptographicHash::Sha256).toHex();
}

bool equalInConstantTime(const QByteArray& a, const QByteArray& b) {
    if (a.size() != b.size())
        return false;
    // Every byte is looked at, whatever differs first.
    unsigned char difference = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

bool isValidHash(const QByteArray& hash) {
    if (hash.size() != 64)
        return false;
    // Upper case is refused because hash writes lower case and equalInConstantTime compares byte
    // by byte.
    for (const char c : hash)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}

std::optional<QString> readFile(const QString& path, QString* why) {
    QString reason;
    const std::optional<QByteArray> line = owner_only_file::readFirstLine(path, &reason);
    const QString token = line ? QString::fromUtf8(*line).trimmed() : QString();
    // A blank line was read without an error, so it needs a reason of its own.
    if (line && token.isEmpty())
        reason = QStringLiteral("holds no token on its first line");
    if (token.isEmpty()) {
        *why = QStringLiteral("the token file %1 %2.").arg(path, reason);
        return std::nullopt;
    }
    return token;
}

} // namespace api_token
