#pragma once
#include "api_switch.h"

#include <QByteArray>
#include <QHostAddress>
#include <optional>

// A listening server (the local API, SCPI) started as the command line and the saved settings
// say, and switched on and off and moved to another port from the Device screen while the
// program runs. The command line's address and token stay in force until the screen changes
// the token. A port that is taken leaves a console line and the program works on without the
// server. Each server says how it starts and stops and where its switch is saved.
class ServerSwitch : public ApiSwitch {
public:
    // What the command line asked for (--api / --scpi and their -bind, -token[-file]).
    struct CommandLine {
        std::optional<quint16> port; // set: the server starts whatever the settings say
        QHostAddress address;        // null: loopback
        QByteArray tokenHash;        // empty: the saved token's hash, if the server keeps one
    };

    // Starts the server when the command line or the saved switch says so.
    void startAtLaunch();

    [[nodiscard]] State state() const override;
    bool setEnabled(bool enabled, quint16 port) override;

protected:
    explicit ServerSwitch(const CommandLine& commandLine);

    // The server's side.
    virtual bool startServer(quint16 port, const QHostAddress& address,
                             const QByteArray& tokenHash) = 0;
    virtual void stopServer() = 0;
    [[nodiscard]] virtual bool serverListening() const = 0;
    [[nodiscard]] virtual quint16 serverPort() const = 0;
    // The saved switch; saveSwitch says on the console when the store refused.
    [[nodiscard]] virtual bool savedEnabled() const = 0;
    [[nodiscard]] virtual quint16 savedPort() const = 0;
    virtual bool saveSwitch(bool enabled, quint16 port) = 0;

    QByteArray m_tokenHash;

private:
    bool start(quint16 port);

    QHostAddress m_address;
    std::optional<quint16> m_port;
    bool m_enabled = false;
    bool m_failed = false;
    std::optional<quint16> m_commandLinePort;
};
