#pragma once
#include "api_switch.h"
#include "local_api.h"

#include <optional>

class KeyValueStore;

// Starts the local API as the command line and the saved settings say, and lets the Device
// screen switch it on and off, move it to another port and change its token while the program
// runs. The command line's address and token stay in force until the screen changes them.
class LocalApiSwitch final : public ApiSwitch {
public:
    // What the command line asked for (--api, --api-bind, --api-token[-file]).
    struct CommandLine {
        std::optional<quint16> port; // set: the API starts whatever the settings say
        QHostAddress address;        // null: loopback
        QByteArray tokenHash;        // empty: the saved token's hash, if any
    };

    LocalApiSwitch(LocalApi& api, KeyValueStore& store, CommandLine commandLine);

    // Starts the API when the command line or the saved switch says so. A port that is taken
    // leaves a console line and the program works on without the API.
    void startAtLaunch();

    [[nodiscard]] State state() const override;
    bool setEnabled(bool enabled, quint16 port) override;
    bool setToken(const QString& token) override;

private:
    bool start(quint16 port);

    LocalApi& m_api;
    KeyValueStore& m_store;
    QHostAddress m_address;
    QByteArray m_tokenHash;
    std::optional<quint16> m_port;
    bool m_enabled = false;
    bool m_failed = false;
    std::optional<quint16> m_commandLinePort;
};
