#pragma once
#include "scpi_switch.h"

#include <memory>

class DerivedChannels;
class KeyValueStore;
class MeterSet;
class ScpiInstruments;
class ScpiServer;
class Timers;

// The SCPI interface of one run of the program: what its sessions read and call, the server
// and its switch, made and gone together.
class ScpiInterface {
public:
    // Clients reach every meter of `meters` (the first unless they select another) and every
    // channel of `channels` (may be null).
    ScpiInterface(MeterSet& meters, DerivedChannels* channels, Timers& timers, KeyValueStore& store,
                  ScpiSwitch::CommandLine commandLine);
    ~ScpiInterface();
    ScpiInterface(const ScpiInterface&) = delete;
    ScpiInterface& operator=(const ScpiInterface&) = delete;

    [[nodiscard]] ScpiSwitch& scpiSwitch() { return *m_switch; }
    [[nodiscard]] ScpiServer& server() { return *m_server; }

private:
    std::unique_ptr<ScpiInstruments> m_instruments;
    std::unique_ptr<ScpiServer> m_server;
    std::unique_ptr<ScpiSwitch> m_switch;
};
