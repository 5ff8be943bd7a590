/*
 * Builds the instruments, the server on them and the switch on the server, then lets the switch do
 * its launch start.
 */
#include "scpi_interface.h"
#include "scpi_instruments.h"
#include "scpi_server.h"

ScpiInterface::ScpiInterface(MeterSet& meters, DerivedChannels* channels, Timers& timers,
                             KeyValueStore& store, ScpiSwitch::CommandLine commandLine)
    : m_instruments(std::make_unique<ScpiInstruments>(meters, channels, timers)),
      m_server(std::make_unique<ScpiServer>(*m_instruments)),
      m_switch(std::make_unique<ScpiSwitch>(*m_server, store, std::move(commandLine))) {
    m_switch->startAtLaunch();
}

ScpiInterface::~ScpiInterface() {
    // Users go before what they use; m_instruments is destroyed last, as a member.
    m_switch.reset();
    m_server.reset();
}
