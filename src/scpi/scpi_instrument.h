#pragma once
#include "reading.h"
#include "reading_feed.h"

#include <QByteArray>
#include <optional>

class Controls;
class Data;
struct MeterDisplay;
class Timers;

// What the SCPI sessions read and call: a meter's measurement record, its controls (every
// action goes through them), the timers of their bounded waits, and the newest reading, which
// one subscription keeps for every client. The link's state is read where the program keeps it,
// in the meter's display values.
//
// Or a channel derived from two meters: its values only (as readings whose power holds the value
// in the channel's unit), no settings, no link of its own.
class ScpiInstrument {
public:
    // A meter; `display` holds its link state and wavelength.
    ScpiInstrument(Data& data, Controls& controls, Timers& timers, MeterDisplay& display);
    // The first meter.
    ScpiInstrument(Data& data, Controls& controls, Timers& timers);
    // A derived channel: `kindWord` ("ratio") names it in *IDN?; `values` must outlive this.
    ScpiInstrument(ReadingFeed& values, Timers& timers, QByteArray kindWord);

    [[nodiscard]] bool isDerived() const { return m_data == nullptr; }
    // A meter's only.
    [[nodiscard]] Data& data() { return *m_data; }
    [[nodiscard]] Controls& controls() { return *m_controls; }
    // The meter's display values; none for a derived channel.
    [[nodiscard]] MeterDisplay* display() { return m_display; }
    [[nodiscard]] ReadingFeed& readings() { return m_feed; }
    [[nodiscard]] Timers& timers() { return m_timers; }
    [[nodiscard]] const std::optional<Reading>& latest() const { return m_latest; }

    // A derived channel is always there: it has a value whenever both meters give one.
    [[nodiscard]] bool connected() const;
    // STAT:OPER:COND?'s bits (docs/scpi.md).
    static constexpr int kOperConnected = 1 << 8;
    static constexpr int kOperLinkBusy = 1 << 9;
    static constexpr int kOperReconnecting = 1 << 10;
    [[nodiscard]] int operationCondition() const;
    // *IDN?: "KORVA,<model>,<serial>,<firmware>", 0 for what the meter has not said;
    // "KORVA,DERIVED,<kind>,0" for a derived channel.
    [[nodiscard]] QByteArray identity() const;
    // The wavelength the meter last reported, in nm.
    [[nodiscard]] int wavelengthNm() const;

private:
    Data* m_data = nullptr;
    Controls* m_controls = nullptr;
    Timers& m_timers;
    MeterDisplay* m_display = nullptr;
    ReadingFeed& m_feed;
    QByteArray m_kindWord;
    std::optional<Reading> m_latest;
    ReadingFeed::Subscription m_readings;
};
