#include "scpi_interface.h"
#include "scpi_instrument.h"
#include "scpi_server.h"

ScpiInterface::ScpiInterface(Data& data, Controls& controls, Timers& timers, KeyValueStore& store,
                             ScpiSwitch::CommandLine commandLine)
    : m_instrument(std::make_unique<ScpiInstrument>(data, controls, timers)),
      m_server(std::make_unique<ScpiServer>(*m_instrument)),
      m_switch(std::make_unique<ScpiSwitch>(*m_server, store, std::move(commandLine))) {
    m_switch->startAtLaunch();
}

ScpiInterface::~ScpiInterface() {
    m_switch.reset();
    m_server.reset();
}
