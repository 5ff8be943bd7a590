#include "scpi_switch.h"
#include "api_token.h"
#include "key_value_store.h"
#include "scpi_server.h"
#include "settings.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcScpiSwitch, "korva.scpi.settings")

ScpiSwitch::ScpiSwitch(ScpiServer& server, KeyValueStore& store, CommandLine commandLine)
    : m_server(server), m_store(store),
      m_address(commandLine.address.isNull() ? QHostAddress(QHostAddress::LocalHost)
                                             : commandLine.address),
      m_tokenHash(commandLine.tokenHash), m_commandLinePort(commandLine.port) {}

void ScpiSwitch::startAtLaunch() {
    if (m_commandLinePort) {
        start(*m_commandLinePort);
        return;
    }
    if (Settings(m_store).value(settings::scpiEnabled))
        start(savedPort());
}

quint16 ScpiSwitch::savedPort() const {
    return quint16(Settings(m_store).value(settings::scpiPort));
}

bool ScpiSwitch::start(quint16 port) {
    m_enabled = true;
    m_port = port;
    ScpiServerOptions options;
    options.port = port;
    options.address = m_address;
    options.tokenHash = m_tokenHash;
    m_failed = !m_server.start(options);
    return !m_failed;
}

ApiSwitch::State ScpiSwitch::state() const {
    State state;
    state.enabled = m_enabled;
    state.listening = m_server.isListening();
    state.address = state.listening ? m_address.toString() : QString();
    state.port = state.listening ? m_server.port() : m_port.value_or(savedPort());
    state.failed = m_failed && !state.listening;
    state.hasToken = !m_tokenHash.isEmpty();
    return state;
}

bool ScpiSwitch::setEnabled(bool enabled, quint16 port) {
    Settings settings(m_store);
    const bool switchSaved = settings.set(settings::scpiEnabled, enabled);
    const bool saved = settings.set(settings::scpiPort, int(port)) && switchSaved;
    if (!saved)
        qCWarning(lcScpiSwitch) << "could not save the SCPI switch";
    if (!enabled) {
        m_server.stop();
        m_enabled = false;
        m_failed = false;
        m_port = port;
        return saved;
    }
    return start(port) && saved;
}

bool ScpiSwitch::setToken(const QString& token) {
    m_tokenHash = token.isEmpty() ? QByteArray() : api_token::hash(token);
    m_server.setTokenHash(m_tokenHash);
    return true;
}
