/*
 * Switches a listening server on and off, at launch and while the program runs. Both ways in meet
 * in start(), which notes the wanted port before trying it, so state() can still show that port
 * when the server fails to come up.
 */
#include "server_switch.h"

ServerSwitch::ServerSwitch(const CommandLine& commandLine)
    : m_tokenHash(commandLine.tokenHash),
      m_address(commandLine.address.isNull() ? QHostAddress(QHostAddress::LocalHost)
                                             : commandLine.address),
      m_commandLinePort(commandLine.port) {}

void ServerSwitch::startAtLaunch() {
    // A port from the command line goes straight to start(), so the saved switch stays as it was.
    if (m_commandLinePort) {
        start(*m_commandLinePort);
        return;
    }
    if (savedEnabled())
        start(savedPort());
}

bool ServerSwitch::start(quint16 port) {
    m_enabled = true;
    m_port = port;
    m_failed = !startServer(port, m_address, m_tokenHash);
    return !m_failed;
}

ApiSwitch::State ServerSwitch::state() const {
    State state;
    state.enabled = m_enabled;
    state.listening = serverListening();
    state.address = state.listening ? m_address.toString() : QString();
    // The port asked for last; before any, the saved one.
    state.port = state.listening ? serverPort() : m_port.value_or(savedPort());
    state.failed = m_failed && !state.listening;
    state.hasToken = !m_tokenHash.isEmpty();
    return state;
}

bool ServerSwitch::setEnabled(bool enabled, quint16 port) {
    const bool saved = saveSwitch(enabled, port);
    if (!enabled) {
        stopServer();
        m_enabled = false;
        m_failed = false;
        m_port = port;
        return saved;
    }
    // start() stands first because && would skip it after a refused save.
    return start(port) && saved;
}
