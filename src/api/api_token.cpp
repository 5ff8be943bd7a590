/*
 * Hashes API tokens, compares and checks those hashes, and reads a token from a file. The hash is
 * lower-case hex text, and the check and the comparison both depend on that form. readFile tests
 * the file's kind, owner, permissions and size before opening it and stops at the first test that
 * fails.
 */
#include "api_token.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {
constexpr qint64 kMaxTokenFileBytes = 4096;
// Mode 600 shares no bit with this mask; 640 shares ReadGroup and is refused.
constexpr auto kOthersMayAccess = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                  QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                  QFileDevice::WriteOther | QFileDevice::ExeOther;
} // namespace

namespace api_token {

QByteArray hash(const QString& token) {
    return QCryptographicHash::hash(token.toUtf8(), QCryptographicHash::Sha256).toHex();
}

bool equalInConstantTime(const QByteArray& a, const QByteArray& b) {
    // Leaving early here reveals only the length, which is the same 64 characters for every hash
    // made above.
    if (a.size() != b.size())
        return false;
    // Every byte is looked at, whatever differs first.
    unsigned char difference = 0;
    // Differing bits are collected with OR, so a later equal byte cannot clear them and the result
    // is 0 only for equal arrays.
    for (qsizetype i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

// SHA-256 has 32 bytes, hence 64 hex digits. Capitals are refused because toHex writes small
// letters and the comparison is byte by byte.
bool isValidHash(const QByteArray& hash) {
    if (hash.size() != 64)
        return false;
    for (const char c : hash)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}

// On refusal the reason is written through `why`, which must not be null; on success it is left
// untouched.
std::optional<QString> readFile(const QString& path, QString* why) {
    const QFileInfo info(path);
    auto refuse = [&](const QString& reason) -> std::optional<QString> {
        *why = QStringLiteral("the token file %1 %2").arg(path, reason);
        return std::nullopt;
    };
    // Asked first, because the other QFileInfo questions follow a link and would describe its
    // target.
    if (info.isSymLink())
        return refuse(QStringLiteral("is a symbolic link; name the file itself."));
    if (!info.exists())
        return refuse(QStringLiteral("does not exist."));
    if (!info.isFile())
        return refuse(QStringLiteral("is not a regular file."));
#ifdef Q_OS_UNIX
    if (info.ownerId() != ::getuid())
        return refuse(QStringLiteral("belongs to another user."));
#endif
    if (info.permissions() & kOthersMayAccess)
        return refuse(QStringLiteral("may be read or written by others; make it readable by "
                                     "its owner only (chmod 600)."));
    if (info.size() > kMaxTokenFileBytes)
        return refuse(QStringLiteral("is larger than %1 bytes.").arg(kMaxTokenFileBytes));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return refuse(QStringLiteral("cannot be read: %1.").arg(file.errorString()));
    // Only the first line counts, and trimming also removes the carriage return of a Windows line
    // end: "abc\r\nnote" gives "abc".
    const QString token = QString::fromUtf8(file.read(kMaxTokenFileBytes)).section(u'\n', 0, 0);
    if (token.trimmed().isEmpty())
        return refuse(QStringLiteral("holds no token on its first line."));
    return token.trimmed();
}

} // namespace api_token
