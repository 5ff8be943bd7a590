#pragma once
#include "local_api.h"
#include "server_switch.h"

class KeyValueStore;

// The local API's switch (server_switch.h), saved as settings::kApiEnabled and kApiPort; its
// token is saved too (only its hash), and a command line without one takes the saved one.
class LocalApiSwitch final : public ServerSwitch {
public:
    LocalApiSwitch(LocalApi& api, KeyValueStore& store, const CommandLine& commandLine);

    bool setToken(const QString& token) override;

private:
    bool startServer(quint16 port, const QHostAddress& address,
                     const QByteArray& tokenHash) override;
    void stopServer() override { m_api.stop(); }
    [[nodiscard]] bool serverListening() const override { return m_api.isListening(); }
    [[nodiscard]] quint16 serverPort() const override { return m_api.port(); }
    [[nodiscard]] bool savedEnabled() const override;
    [[nodiscard]] quint16 savedPort() const override;
    bool saveSwitch(bool enabled, quint16 port) override;

    LocalApi& m_api;
    KeyValueStore& m_store;
};
