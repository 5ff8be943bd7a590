#pragma once
#include "local_api.h"
#include "settings.h"

#include <optional>

class KeyValueStore;

// The local API's saved settings (settings::kApiEnabled, kApiPort, kApiTokenHash).
namespace api_settings {

inline constexpr quint16 kDefaultPort = settings::kDefaultApiPort;
inline constexpr quint16 kFirstPort = settings::kFirstApiPort;

struct Saved {
    bool enabled = false;
    quint16 port = kDefaultPort;
    QByteArray tokenHash; // empty: no token
};

// What is saved; a port or hash that is not valid is left out with a console line.
[[nodiscard]] Saved load(const KeyValueStore& store);
// Saves the switch and the port; false when the store refused.
bool saveSwitch(KeyValueStore& store, bool enabled, quint16 port);
// Saves the hash of `token`, or removes the saved hash when `token` is empty.
bool saveToken(KeyValueStore& store, const QString& token);

// The options the saved settings start the API with; nullopt when it is off.
[[nodiscard]] std::optional<LocalApiOptions> startOptions(const KeyValueStore& store);

} // namespace api_settings
