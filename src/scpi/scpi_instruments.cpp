#include "scpi_instruments.h"
#include "instrument_core.h"
#include "meter_set.h"
#include "scpi_instrument.h"

ScpiInstruments::ScpiInstruments(MeterSet& meters, Timers& timers, QObject* parent)
    : QObject(parent), m_meters(&meters), m_timers(timers) {
    addNewMeters();
    connect(&meters, &MeterSet::metersChanged, this, &ScpiInstruments::addNewMeters);
    connect(&meters, &MeterSet::aboutToRemove, this, &ScpiInstruments::remove);
}

ScpiInstruments::ScpiInstruments(Data& data, Controls& controls, Timers& timers, QObject* parent)
    : QObject(parent), m_timers(timers) {
    m_instruments.push_back(std::make_unique<ScpiInstrument>(data, controls, timers));
}

ScpiInstruments::~ScpiInstruments() = default;

void ScpiInstruments::addNewMeters() {
    for (int index = count(); index < m_meters->count(); ++index) {
        InstrumentCore& core = m_meters->core(index);
        m_instruments.push_back(std::make_unique<ScpiInstrument>(
            core.data(), core.controls(), m_timers, m_meters->display(index)));
    }
}

void ScpiInstruments::remove(int index) {
    if (index < 0 || index >= count())
        return;
    emit removing(index);
    m_instruments.erase(m_instruments.begin() + index);
}
