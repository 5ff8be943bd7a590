#pragma once
#include "api_switch.h"

#include <QByteArray>
#include <QHostAddress>
#include <optional>

class KeyValueStore;
class ScpiServer;

// Starts the SCPI server as the command line and the saved settings (settings::scpiEnabled,
// scpiPort) say, and lets the Device screen switch it on and off and move it to another port
// while the program runs. The command line's address and token stay in force. The token is
// never saved: a SCPI token comes from the command line only.
class ScpiSwitch final : public ApiSwitch {
public:
    // What the command line asked for (--scpi, --scpi-port, --scpi-bind, --scpi-token[-file]).
    struct CommandLine {
        std::optional<quint16> port; // set: SCPI starts whatever the settings say
        QHostAddress address;        // null: loopback
        QByteArray tokenHash;        // empty: no token
    };

    ScpiSwitch(ScpiServer& server, KeyValueStore& store, CommandLine commandLine);

    // Starts SCPI when the command line or the saved switch says so. A port that is taken
    // leaves a console line and the program works on without SCPI.
    void startAtLaunch();

    [[nodiscard]] State state() const override;
    bool setEnabled(bool enabled, quint16 port) override;
    // For this run only (never saved); empty: no token (then only loopback may listen).
    bool setToken(const QString& token) override;

private:
    bool start(quint16 port);
    [[nodiscard]] quint16 savedPort() const;

    ScpiServer& m_server;
    KeyValueStore& m_store;
    QHostAddress m_address;
    QByteArray m_tokenHash;
    std::optional<quint16> m_port;
    bool m_enabled = false;
    bool m_failed = false;
    std::optional<quint16> m_commandLinePort;
};
