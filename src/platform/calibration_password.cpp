/*
 * Keeps the calibration password as a salted hash in text form and checks typed passwords against
 * it. A check takes the hash from currentHash(), derives a key from the typed text with that
 * hash's own salt and iteration count, and compares the two keys. save() goes the other way,
 * through hashPassword() and encode(). Because the count is stored with each hash, changing the
 * default leaves existing hashes usable.
 */
#include "calibration_password.h"
#include "key_value_store.h"

#include <QCryptographicHash>
#include <QLoggingCategory>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QStringList>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>

Q_LOGGING_CATEGORY(lcCalibrationPassword, "korva.calibration.password")

namespace calibration_password {
namespace {
const QString kScheme = QStringLiteral("pbkdf2-sha256");
const QLatin1Char kSeparator('$');

// Hash of the factory password; the password itself is deliberately not in the program.
const QString kFactoryHashText = QStringLiteral("pbkdf2-sha256$100000$RVWuFgvz/7hX35hvuPQ+ZA==$"
                                                "NX1xOYFt1RhzXki7VM/+U+zJUi41+Sn+icSMvWPwbHQ=");

// Ordinary base64 decoding skips invalid characters; this one fails on them, so a damaged setting
// is noticed. Empty text decodes without an error and therefore needs its own test.
std::optional<QByteArray> strictBase64(const QString& text) {
    const auto result = QByteArray::fromBase64Encoding(
        text.toLatin1(), QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!result || text.isEmpty())
        return std::nullopt;
    return result.decoded;
}
} // namespace

const QString& defaultHashText() {
    return kFactoryHashText;
}

// The separator is not a base64 character, so decode() can split the text again into exactly four
// parts.
QString encode(const Hash& hash) {
    return kScheme + kSeparator + QString::number(hash.iterations) + kSeparator +
           QString::fromLatin1(hash.salt.toBase64()) + kSeparator +
           QString::fromLatin1(hash.key.toBase64());
}

std::optional<Hash> decode(const QString& text) {
    const QStringList parts = text.split(kSeparator);
    if (parts.size() != 4 || parts[0] != kScheme)
        return std::nullopt;
    bool ok = false;
    const int iterations = parts[1].toInt(&ok);
    // toInt() also clears `ok` on overflow, so 99999999999 is refused like stray text.
    if (!ok || iterations < kMinIterations || iterations > kMaxIterations)
        return std::nullopt;
    const auto salt = strictBase64(parts[2]);
    const auto key = strictBase64(parts[3]);
    // deriveKey() returns kKeyBytes bytes, so a stored key of another length could never match.
    // The salt may have any length except zero.
    if (!salt || !key || key->size() != kKeyBytes)
        return std::nullopt;
    return Hash{iterations, *salt, *key};
}

// The UTF-8 conversion, the hash algorithm and the key length are all part of the stored format:
// changing one makes existing hashes stop matching.
QByteArray deriveKey(const QString& password, const QByteArray& salt, int iterations) {
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt,
                                              iterations, kKeyBytes);
}

Hash hashPassword(const QString& password, int iterations) {
    QByteArray salt(kSaltBytes, Qt::Uninitialized);
    // fillRange() counts 32-bit words, not bytes: 16 bytes are 4 words.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(salt.data()),
                                          kSaltBytes / int(sizeof(quint32)));
    return Hash{iterations, salt, deriveKey(password, salt, iterations)};
}

bool constantTimeEqual(const QByteArray& a, const QByteArray& b) {
    // Walk the longer of the two completely; a length difference counts as a difference too.
    const qsizetype length = std::max(a.size(), b.size());
    // Missing bytes are read as 0 below, so without this flag an array would equal a longer one
    // that merely adds zero bytes.
    unsigned difference = a.size() == b.size() ? 0U : 1U;
    for (qsizetype i = 0; i < length; ++i) {
        const auto x = static_cast<unsigned char>(i < a.size() ? a[i] : 0);
        const auto y = static_cast<unsigned char>(i < b.size() ? b[i] : 0);
        // XOR gives 0 just for equal bytes, and OR keeps a difference once found, so the loop
        // needs no early exit.
        difference |= unsigned(x ^ y);
    }
    return difference == 0U;
}

bool verify(const QString& password, const Hash& hash) {
    return constantTimeEqual(deriveKey(password, hash.salt, hash.iterations), hash.key);
}
} // namespace calibration_password

// hashPassword() fills the salt in whole words; a size of 18 would leave the last two bytes
// uninitialised.
static_assert(calibration_password::kSaltBytes % sizeof(quint32) == 0);

calibration_password::Hash CalibrationPassword::currentHash() const {
    using namespace calibration_password;
    if (const auto stored = m_store.read(kSettingKey)) {
        if (const auto hash = decode(*stored))
            return *hash;
        qCWarning(lcCalibrationPassword)
            << "the calibration password setting is not a valid hash; the factory password applies";
    }
    // Dereferenced without a test, so the built-in text must stay decodable: a change to its form,
    // or to the limits decode() applies, has to keep it valid.
    return *decode(defaultHashText());
}

// The capture calls currentHash() before the worker starts, so a later change of the setting does
// not affect a check already under way.
QFuture<bool> CalibrationPassword::check(const QString& typed) const {
    // The worker gets copies only: nothing of this object is touched off the calling thread.
    return QtConcurrent::run(
        [typed, hash = currentHash()] { return calibration_password::verify(typed, hash); });
}

bool CalibrationPassword::matches(const QString& typed) const {
    return calibration_password::verify(typed, currentHash());
}

bool CalibrationPassword::save(KeyValueStore& store, const QString& password, int iterations) {
    using namespace calibration_password;
    // Uses the same limits as decode(). Otherwise a hash could be stored that currentHash()
    // rejects, and the factory password would apply instead of the new one.
    if (iterations < kMinIterations || iterations > kMaxIterations)
        return false;
    return store.write(kSettingKey, encode(hashPassword(password, iterations)));
}

bool CalibrationPassword::reset(KeyValueStore& store) {
    return store.remove(calibration_password::kSettingKey);
}
