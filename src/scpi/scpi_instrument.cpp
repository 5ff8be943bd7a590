#include "scpi_instrument.h"
#include "controls.h"
#include "data_process.h"
#include "global.h"

namespace {
// An *IDN? field: printable ASCII without the separators of the reply; "0" when empty.
QByteArray field(const QString& text) {
    QByteArray out;
    for (const QChar c : text.trimmed()) {
        const char16_t u = c.unicode();
        out += (u < 0x20 || u > 0x7e || u == ',' || u == ';' || u == '"') ? '_' : char(u);
    }
    return out.isEmpty() ? QByteArrayLiteral("0") : out;
}
} // namespace

ScpiInstrument::ScpiInstrument(Data& data, Controls& controls, Timers& timers)
    : m_data(data), m_controls(controls), m_timers(timers) {
    m_readings = data.readings().subscribe([this](const Reading& reading) { m_latest = reading; });
}

bool ScpiInstrument::connected() {
    return Global::meter().isConnected;
}

int ScpiInstrument::operationCondition() const {
    int bits = 0;
    if (Global::meter().isConnected)
        bits |= kOperConnected;
    if (Global::meter().isBleBusy)
        bits |= kOperLinkBusy;
    if (m_data.isRunInterrupted())
        bits |= kOperReconnecting;
    return bits;
}

QByteArray ScpiInstrument::identity() const {
    return "KORVA," + field(m_data.model) + ',' + field(m_data.serialNumber) + ',' +
           field(m_data.fwVersion);
}

int ScpiInstrument::wavelengthNm() {
    return Global::meter().waveLengthIndex + Controls::kFirstWavelengthNm;
}
