/*
 * Carries out for the SCPI server what ServerSwitch asks: starting and stopping go to ScpiServer,
 * the saved switch and port to the key-value store, and the token stays in memory as a hash.
 */
#include "scpi_switch.h"
#include "api_token.h"
#include "key_value_store.h"
#include "scpi_server.h"
#include "settings.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcScpiSwitch, "korva.scpi.settings")

ScpiSwitch::ScpiSwitch(ScpiServer& server, KeyValueStore& store, const CommandLine& commandLine)
    : ServerSwitch(commandLine), m_server(server), m_store(store) {}

bool ScpiSwitch::startServer(quint16 port, const QHostAddress& address,
                             const QByteArray& tokenHash) {
    // Client limit, timeouts and size bounds keep the defaults of ScpiServerOptions.
    ScpiServerOptions options;
    options.port = port;
    options.address = address;
    options.tokenHash = tokenHash;
    return m_server.start(options);
}

void ScpiSwitch::stopServer() {
    m_server.stop();
}

bool ScpiSwitch::serverListening() const {
    return m_server.isListening();
}

quint16 ScpiSwitch::serverPort() const {
    return m_server.port();
}

bool ScpiSwitch::savedEnabled() const {
    return Settings(m_store).value(settings::scpiEnabled);
}

quint16 ScpiSwitch::savedPort() const {
    return quint16(Settings(m_store).value(settings::scpiPort));
}

bool ScpiSwitch::saveSwitch(bool enabled, quint16 port) {
    Settings settings(m_store);
    const bool switchSaved = settings.set(settings::scpiEnabled, enabled);
    // set() stands before `&&` so that the port is written even when saving the switch failed.
    const bool saved = settings.set(settings::scpiPort, int(port)) && switchSaved;
    if (!saved)
        qCWarning(lcScpiSwitch) << "could not save the SCPI switch";
    return saved;
}

bool ScpiSwitch::setToken(const QString& token) {
    // An empty token is not hashed, because the server takes only an empty hash to mean that no
    // token is asked.
    m_tokenHash = token.isEmpty() ? QByteArray() : api_token::hash(token);
    m_server.setTokenHash(m_tokenHash);
    return true;
}
