#pragma once
#include "server_switch.h"

class KeyValueStore;
class ScpiServer;

// The SCPI server's switch (server_switch.h), saved as settings::scpiEnabled and scpiPort. The
// token is never saved: a SCPI token comes from the command line only.
class ScpiSwitch final : public ServerSwitch {
public:
    ScpiSwitch(ScpiServer& server, KeyValueStore& store, const CommandLine& commandLine);

    // For this run only (never saved); empty: no token (then only loopback may listen).
    bool setToken(const QString& token) override;

private:
    bool startServer(quint16 port, const QHostAddress& address,
                     const QByteArray& tokenHash) override;
    void stopServer() override;
    [[nodiscard]] bool serverListening() const override;
    [[nodiscard]] quint16 serverPort() const override;
    [[nodiscard]] bool savedEnabled() const override;
    [[nodiscard]] quint16 savedPort() const override;
    bool saveSwitch(bool enabled, quint16 port) override;

    ScpiServer& m_server;
    KeyValueStore& m_store;
};
