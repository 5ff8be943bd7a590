#include "api_settings.h"
#include "api_token.h"
#include "key_value_store.h"
#include "settings_keys.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcApiSettings, "korva.api.settings")

namespace api_settings {

Saved load(const KeyValueStore& store) {
    Saved saved;
    saved.enabled = store.read(settings::kApiEnabled).value_or(QString()) == QStringLiteral("true");
    if (const auto text = store.read(settings::kApiPort)) {
        bool ok = false;
        const int port = text->toInt(&ok);
        if (ok && port >= kFirstPort && port <= 65535)
            saved.port = quint16(port);
        else
            qCWarning(lcApiSettings).noquote()
                << QStringLiteral("the saved API port \"%1\" is no port from %2 to 65535; "
                                  "using %3")
                       .arg(*text)
                       .arg(kFirstPort)
                       .arg(kDefaultPort);
    }
    if (const auto hash = store.read(settings::kApiTokenHash)) {
        if (api_token::isValidHash(hash->toLatin1()))
            saved.tokenHash = hash->toLatin1();
        else
            qCWarning(lcApiSettings) << "the saved API token hash is not valid; commands are "
                                        "refused until a token is set again";
    }
    return saved;
}

bool saveSwitch(KeyValueStore& store, bool enabled, quint16 port) {
    const bool switchSaved = store.write(settings::kApiEnabled, enabled ? QStringLiteral("true")
                                                                        : QStringLiteral("false"));
    return store.write(settings::kApiPort, QString::number(port)) && switchSaved;
}

bool saveToken(KeyValueStore& store, const QString& token) {
    if (token.isEmpty())
        return store.remove(settings::kApiTokenHash);
    return store.write(settings::kApiTokenHash, QString::fromLatin1(api_token::hash(token)));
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
