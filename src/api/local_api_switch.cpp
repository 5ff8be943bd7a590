/*
 * Connects the API's on/off switch, port and token to the settings store and to the LocalApi it
 * controls. The saved switch and port are read from the store at each call, while the token hash
 * is held in m_tokenHash.
 */
#include "local_api_switch.h"
#include "api_settings.h"
#include "api_token.h"
#include "key_value_store.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcApiSwitch, "korva.api.settings")

LocalApiSwitch::LocalApiSwitch(LocalApi& api, KeyValueStore& store, const CommandLine& commandLine)
    : ServerSwitch(commandLine), m_api(api), m_store(store) {
    // A hash already set by the ServerSwitch constructor wins over the saved one.
    if (m_tokenHash.isEmpty())
        m_tokenHash = api_settings::load(m_store).tokenHash;
}

bool LocalApiSwitch::startServer(quint16 port, const QHostAddress& address,
                                 const QByteArray& tokenHash) {
    LocalApiOptions options;
    options.port = port;
    options.address = address;
    options.tokenHash = tokenHash;
    return m_api.start(options);
}

bool LocalApiSwitch::savedEnabled() const {
    return api_settings::load(m_store).enabled;
}

quint16 LocalApiSwitch::savedPort() const {
    return api_settings::load(m_store).port;
}

bool LocalApiSwitch::saveSwitch(bool enabled, quint16 port) {
    const bool saved = api_settings::saveSwitch(m_store, enabled, port);
    if (!saved)
        qCWarning(lcApiSwitch) << "could not save the API switch";
    return saved;
}

bool LocalApiSwitch::setToken(const QString& token) {
    const bool saved = api_settings::saveToken(m_store, token);
    if (!saved)
        qCWarning(lcApiSwitch) << "could not save the API token";
    // Applied even when saving failed, so false means the new token is in use but not saved. An
    // empty token gives an empty hash, with which commands are refused.
    m_tokenHash = token.isEmpty() ? QByteArray() : api_token::hash(token);
    m_api.setTokenHash(m_tokenHash);
    return saved;
}
