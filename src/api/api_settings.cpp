/*
 * Moves the API's switch, port and token hash between the settings store and the options the API
 * starts with. Only the token's hash is written, never the token. startOptions builds on load, so
 * a saved hash that fails the check reaches the API as empty.
 */
#include "api_settings.h"
#include "api_token.h"
#include "settings.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcApiSettings, "korva.api.settings")

namespace api_settings {

Saved load(const KeyValueStore& store) {
    const Settings settings(store);
    Saved saved;
    saved.enabled = settings.value(settings::apiEnabled);
    saved.port = quint16(settings.value(settings::apiPort));
    if (const auto hash = settings.saved(settings::apiTokenHash)) {
        if (api_token::isValidHash(hash->toLatin1()))
            saved.tokenHash = hash->toLatin1();
        else
            qCWarning(lcApiSettings) << "the saved API token hash is not valid; commands are "
                                        "refused until a token is set again";
    }
    return saved;
}

bool saveSwitch(KeyValueStore& store, bool enabled, quint16 port) {
    Settings settings(store);
    // Both values are written even if the first fails: the port's set stands left of &&, so it is
    // not skipped, and the result is true only when both succeeded.
    const bool switchSaved = settings.set(settings::apiEnabled, enabled);
    return settings.set(settings::apiPort, int(port)) && switchSaved;
}

bool saveToken(KeyValueStore& store, const QString& token) {
    Settings settings(store);
    // An empty text also has a valid SHA-256 hash, so saving it would count as a token; the entry
    // is removed instead.
    if (token.isEmpty())
        return settings.reset(settings::apiTokenHash);
    return settings.set(settings::apiTokenHash, QString::fromLatin1(api_token::hash(token)));
}

std::optional<LocalApiOptions> startOptions(const KeyValueStore& store) {
    const Saved saved = load(store);
    if (!saved.enabled)
        return std::nullopt;
    LocalApiOptions options;
    options.port = saved.port;
    options.tokenHash = saved.tokenHash;
    return options;
}

} // namespace api_settings
