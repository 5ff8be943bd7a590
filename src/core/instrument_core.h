#pragma once
#include "reading_feed.h"

#include <QString>
#include <functional>
#include <memory>

class BleCentral;
class BleManager;
class Controls;
class Data;
class DataStorage;
class KeyValueStore;
class LiveSeries;
class MeterCentral;
struct MeterDisplay;
class MeterTimers;
class Notifier;
class ReadingFigures;
class Reconnector;
class RecordingHealth;
class SessionLog;
class StabilityTest;
class Timers;
class UserMessages;

// What the measuring part of the program runs on. The program gives it the platform's own
// (Qt timers, the settings file, BlueZ or the built-in meter, desktop notifications); the tests
// give it fakes. Every port must outlive the InstrumentCore built on it.
struct InstrumentPorts {
    Timers& timers; // one-shot timers and the steady clock
    KeyValueStore& store;
    BleCentral& central;
    Notifier& notifier;
    // Milliseconds since the epoch for the readings' time stamps; empty: the system clock.
    std::function<qint64()> wallClock{};
};

// The measuring part of one run of the program, wired once: the recordings (pointData.txt and
// the session log, with their health), the measurement record, the readings' subscribers (session
// log first, then the live series and the stability figures, alarms and tuning peak), the link
// manager with its reconnector, and the user's controls. The window, a headless run and the
// tests are all built on it, so none of them wires these parts by hand.
class InstrumentCore {
public:
    struct Places {
        // Recording directory; empty: the platform's application data directory. The session
        // logs go to its "sessions" folder unless the user chose another one.
        QString dataDirectory;
        // Written into every session log's header.
        QString version = QStringLiteral(KORVA_VERSION);
        // The recording file pointData.txt; the meters added to the first have none (their
        // session logs hold every reading, with the meter's serial in the name).
        bool pointDataFile = true;
    };

    // The core's parts work on `display` (the first meter's unless it is an added meter): every
    // timer and every event of the central reaches them in that meter's scope (meter_scope.h).
    // It is made (and goes) in that scope.
    InstrumentCore(const InstrumentPorts& ports, const Places& places,
                   MeterDisplay& display = defaultDisplay());
    ~InstrumentCore();
    InstrumentCore(const InstrumentCore&) = delete;
    InstrumentCore& operator=(const InstrumentCore&) = delete;

    [[nodiscard]] MeterDisplay& display() { return m_display; }
    // The central as this meter's parts see it; its address, once set, is the only one whose
    // events reach them.
    [[nodiscard]] MeterCentral& central() { return *m_central; }
    [[nodiscard]] Data& data() { return *m_data; }
    [[nodiscard]] DataStorage& dataStorage() { return *m_dataStorage; }
    [[nodiscard]] SessionLog& sessionLog() { return *m_sessionLog; }
    [[nodiscard]] LiveSeries& liveSeries() { return *m_liveSeries; }
    [[nodiscard]] ReadingFigures& figures() { return *m_figures; }
    [[nodiscard]] BleManager& bleManager() { return *m_bleManager; }
    [[nodiscard]] Reconnector& reconnector() { return *m_reconnector; }
    [[nodiscard]] Controls& controls() { return *m_controls; }
    // The guided stability test, started and stopped through the controls.
    [[nodiscard]] StabilityTest& stabilityTest() { return *m_stabilityTest; }
    [[nodiscard]] RecordingHealth& recordingHealth() { return *m_recordingHealth; }
    // Every message to the user, on its way to the platform's notifier.
    [[nodiscard]] UserMessages& messages() { return *m_messages; }

private:
    [[nodiscard]] static MeterDisplay& defaultDisplay();

    MeterDisplay& m_display;
    std::unique_ptr<MeterTimers> m_timers;
    std::unique_ptr<MeterCentral> m_central;
    // The ports the parts are built on: the meter's own timers and central.
    InstrumentPorts m_ports;
    std::unique_ptr<UserMessages> m_messages;
    std::unique_ptr<RecordingHealth> m_recordingHealth;
    std::unique_ptr<DataStorage> m_dataStorage;
    std::unique_ptr<SessionLog> m_sessionLog;
    std::unique_ptr<LiveSeries> m_liveSeries;
    std::unique_ptr<Data> m_data;
    std::unique_ptr<ReadingFigures> m_figures;
    // The subscriptions to the readings end before their subscribers and the record go.
    ReadingFeed::Subscription m_recordingFeed;
    ReadingFeed::Subscription m_liveSeriesFeed;
    ReadingFeed::Subscription m_figuresFeed;
    std::unique_ptr<StabilityTest> m_stabilityTest;
    ReadingFeed::Subscription m_stabilityTestFeed;
    std::unique_ptr<BleManager> m_bleManager;
    std::unique_ptr<Reconnector> m_reconnector;
    std::unique_ptr<Controls> m_controls;
};
