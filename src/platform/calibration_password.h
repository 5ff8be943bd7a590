#pragma once
#include "password_checker.h"
#include "settings_keys.h"

#include <QByteArray>
#include <QString>
#include <optional>

class KeyValueStore;

// The calibration password is kept as a salted PBKDF2-HMAC-SHA256 hash in the settings under
// "calibrationPassword", written as "pbkdf2-sha256$<iterations>$<salt base64>$<hash base64>".
// Without a usable setting the hash of the factory password applies.
namespace calibration_password {
inline constexpr int kDefaultIterations = 100000;
inline constexpr int kSaltBytes = 16;
inline constexpr int kKeyBytes = 32;
// The iteration counts a stored hash may have; any other count makes it malformed. Fewer than
// 10 000 would let a copied settings file be guessed too cheaply (NIST SP 800-63B asks for at
// least 10 000); more than 10 000 000, 100 times the default and about half a minute of hashing
// on an ordinary PC, would keep each attempt busy for minutes (a hand-edited value).
inline constexpr int kMinIterations = 10000;
inline constexpr int kMaxIterations = 10000000;
inline const QString& kSettingKey = settings::kCalibrationPassword;

struct Hash {
    int iterations = kDefaultIterations;
    QByteArray salt;
    QByteArray key;
};

// The hash of the factory password.
[[nodiscard]] const QString& defaultHashText();

[[nodiscard]] QString encode(const Hash& hash);
// nullopt when the text is not a hash of the form above.
[[nodiscard]] std::optional<Hash> decode(const QString& text);
[[nodiscard]] QByteArray deriveKey(const QString& password, const QByteArray& salt, int iterations);
// A fresh random salt and the derived key.
[[nodiscard]] Hash hashPassword(const QString& password, int iterations = kDefaultIterations);
// Looks at every byte whatever the first difference, so the time does not tell where it is.
[[nodiscard]] bool constantTimeEqual(const QByteArray& a, const QByteArray& b);
[[nodiscard]] bool verify(const QString& password, const Hash& hash);
} // namespace calibration_password

// The checker the calibration screen uses: the hash from the settings store, read at each check
// so that a password set by the administrator tool applies without a restart.
class CalibrationPassword final : public PasswordChecker {
public:
    explicit CalibrationPassword(const KeyValueStore& store) : m_store(store) {}
    // Reads the hash on the calling thread (the store is not shared between threads) and derives
    // the key on a worker of the global thread pool.
    [[nodiscard]] QFuture<bool> check(const QString& typed) const override;
    // The same check done on the calling thread.
    [[nodiscard]] bool matches(const QString& typed) const;
    // The hash in force: the setting's, or the factory one when it is absent or malformed.
    [[nodiscard]] calibration_password::Hash currentHash() const;

    // Stores the hash of `password` under the setting key; false when the store refused it or the
    // iteration count is outside the accepted range.
    static bool save(KeyValueStore& store, const QString& password,
                     int iterations = calibration_password::kDefaultIterations);
    // Removes the setting, so the factory password applies again.
    static bool reset(KeyValueStore& store);

private:
    const KeyValueStore& m_store;
};
