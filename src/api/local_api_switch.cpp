/*
 * Keeps what the API is meant to run with (address, token hash, port, on or off, last failure) and
 * drives LocalApi from it. The setters write to the store first and then change the running API,
 * even when saving failed; their result tells of either failure. state() mixes these remembered
 * values with what LocalApi reports at that moment.
 */
#include "local_api_switch.h"
#include "api_settings.h"
#include "api_token.h"
#include "key_value_store.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcApiSwitch, "korva.api.settings")

LocalApiSwitch::LocalApiSwitch(LocalApi& api, KeyValueStore& store, CommandLine commandLine)
    : m_api(api), m_store(store),
      m_address(commandLine.address.isNull() ? QHostAddress(QHostAddress::LocalHost)
                                             : commandLine.address),
      m_tokenHash(commandLine.tokenHash), m_commandLinePort(commandLine.port) {
    if (m_tokenHash.isEmpty())
        m_tokenHash = api_settings::load(m_store).tokenHash;
}

void LocalApiSwitch::startAtLaunch() {
    // A port from the command line wins over the saved switch and is not written to the store.
    if (m_commandLinePort) {
        start(*m_commandLinePort);
        return;
    }
    const api_settings::Saved saved = api_settings::load(m_store);
    if (saved.enabled)
        start(saved.port);
}

bool LocalApiSwitch::start(quint16 port) {
    // Set before the attempt, so a start that fails shows as enabled and failed, not as switched
    // off.
    m_enabled = true;
    m_port = port;
    LocalApiOptions options;
    options.port = port;
    options.address = m_address;
    options.tokenHash = m_tokenHash;
    m_failed = !m_api.start(options);
    return !m_failed;
}

ApiSwitch::State LocalApiSwitch::state() const {
    State state;
    state.enabled = m_enabled;
    state.listening = m_api.isListening();
    state.address = state.listening ? m_address.toString() : QString();
    // The port asked for last; before any, the saved one.
    state.port = state.listening ? m_api.port() : m_port.value_or(api_settings::load(m_store).port);
    state.failed = m_failed && !state.listening;
    state.hasToken = !m_tokenHash.isEmpty();
    return state;
}

bool LocalApiSwitch::setEnabled(bool enabled, quint16 port) {
    const bool saved = api_settings::saveSwitch(m_store, enabled, port);
    if (!saved)
        qCWarning(lcApiSwitch) << "could not save the API switch";
    if (!enabled) {
        m_api.stop();
        m_enabled = false;
        m_failed = false;
        // Remembered while off too, so state() shows the port just chosen.
        m_port = port;
        return saved;
    }
    // start() stands first so that a failed save does not keep the API from starting.
    return start(port) && saved;
}

bool LocalApiSwitch::setToken(const QString& token) {
    const bool saved = api_settings::saveToken(m_store, token);
    if (!saved)
        qCWarning(lcApiSwitch) << "could not save the API token";
    m_tokenHash = token.isEmpty() ? QByteArray() : api_token::hash(token);
    // Takes effect without a restart, so stream clients stay connected.
    m_api.setTokenHash(m_tokenHash);
    return saved;
}
