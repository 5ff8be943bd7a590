/*
 * Gives SCPI sessions one face for either a meter or a derived channel. Both kinds subscribe to
 * their reading feed on construction and keep the newest reading in m_latest, which is empty until
 * the feed first calls back. Null pointers mark the derived kind, so connection, status bits,
 * identity and wavelength test them before touching the meter.
 */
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
        // Replacing a separator keeps the number of fields in the reply fixed: "PM,1" goes out as
        // "PM_1".
        out += (u < 0x20 || u > 0x7e || u == ',' || u == ';' || u == '"') ? '_' : char(u);
    }
    return out.isEmpty() ? QByteArrayLiteral("0") : out;
}
} // namespace

ScpiInstrument::ScpiInstrument(Data& data, Controls& controls, Timers& timers)
    : ScpiInstrument(data, controls, timers, Global::firstMeter()) {}

ScpiInstrument::ScpiInstrument(Data& data, Controls& controls, Timers& timers,
                               MeterDisplay& display)
    : m_data(&data), m_controls(&controls), m_timers(timers), m_display(&display),
      m_feed(data.readings()) {
    m_readings = m_feed.subscribe([this](const Reading& reading) { m_latest = reading; });
}

ScpiInstrument::ScpiInstrument(ReadingFeed& values, Timers& timers, QByteArray kindWord)
    : m_timers(timers), m_feed(values), m_kindWord(std::move(kindWord)) {
    m_readings = m_feed.subscribe([this](const Reading& reading) { m_latest = reading; });
}

bool ScpiInstrument::connected() const {
    return !m_display || m_display->isConnected;
}

int ScpiInstrument::operationCondition() const {
    if (!m_display)
        return kOperConnected;
    int bits = 0;
    // The bits add up: a connected meter with a busy link gives 256 + 512 = 768.
    if (m_display->isConnected)
        bits |= kOperConnected;
    if (m_display->isBleBusy)
        bits |= kOperLinkBusy;
    if (m_data->isRunInterrupted())
        bits |= kOperReconnecting;
    return bits;
}

QByteArray ScpiInstrument::identity() const {
    if (!m_data)
        return "KORVA,DERIVED," + m_kindWord + ",0";
    return "KORVA," + field(m_data->model) + ',' + field(m_data->serialNumber) + ',' +
           field(m_data->fwVersion);
}

int ScpiInstrument::wavelengthNm() const {
    // The display holds an offset from the first wavelength, not nanometres; a derived channel
    // answers 0.
    return m_display ? m_display->waveLengthIndex + Controls::kFirstWavelengthNm : 0;
}
