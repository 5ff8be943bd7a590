#pragma once
#include "reading.h"
#include "reading_feed.h"

#include <QByteArray>
#include <optional>

class Controls;
class Data;
struct MeterDisplay;
class Timers;

// What the SCPI sessions read and call: the measurement record, the controls (every action goes
// through them), the timers of their bounded waits, and the newest reading, which one
// subscription keeps for every client. The link's state is read where the program keeps it, in
// the meter's display values.
class ScpiInstrument {
public:
    // `display`: the meter's display values (where its link state and wavelength are kept);
    // the first meter's unless given.
    ScpiInstrument(Data& data, Controls& controls, Timers& timers, MeterDisplay& display);
    ScpiInstrument(Data& data, Controls& controls, Timers& timers);

    [[nodiscard]] Data& data() { return m_data; }
    [[nodiscard]] Controls& controls() { return m_controls; }
    [[nodiscard]] Timers& timers() { return m_timers; }
    [[nodiscard]] const std::optional<Reading>& latest() const { return m_latest; }
    [[nodiscard]] MeterDisplay& display() { return m_display; }

    [[nodiscard]] bool connected() const;
    // STAT:OPER:COND?'s bits (docs/scpi.md).
    static constexpr int kOperConnected = 1 << 8;
    static constexpr int kOperLinkBusy = 1 << 9;
    static constexpr int kOperReconnecting = 1 << 10;
    [[nodiscard]] int operationCondition() const;
    // *IDN?: "KORVA,<model>,<serial>,<firmware>", 0 for what the meter has not said.
    [[nodiscard]] QByteArray identity() const;
    // The wavelength the meter last reported, in nm.
    [[nodiscard]] int wavelengthNm() const;

private:
    Data& m_data;
    Controls& m_controls;
    Timers& m_timers;
    MeterDisplay& m_display;
    std::optional<Reading> m_latest;
    ReadingFeed::Subscription m_readings;
};
