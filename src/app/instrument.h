#pragma once
#include "derived_channels.h"
#include "instrument_core.h"
#include "mqtt_options.h"
#include <QString>
#include <memory>
#include <optional>
#include <vector>

class ApiSwitch;
class LocalApi;
class LocalApiSwitch;
class MeterSet;
class MqttPublishing;
class MqttSwitch;
class PasswordChecker;
class ScpiInterface;

// What one run of the program measures with, without any window: the measuring core on the
// ports it is given, the local API and MQTT publishing. The window (Application) and a headless
// run are both built on it; PlatformPorts gives it the platform's ports, the tests fakes.
class Instrument {
public:
    struct Ports {
        InstrumentPorts core;
        // Decides whether a typed text unlocks the calibration screen.
        const PasswordChecker& passwordChecker;
    };

    struct Options {
        bool simulate = false;
        // Recording directory; empty: the platform's application data directory. The session
        // logs go to its "sessions" folder unless the user chose another one.
        QString dataDirectory;
        // Power readings per second of the built-in meter; 0: the meter's own rate.
        int simulatedRate = 0;
        // How many built-in meters advertise side by side with `simulate` (--simulate N, 1 to
        // SimulatedMeterBank::kMaxMeters); the first is the meter of a plain --simulate.
        int simulatedMeters = 1;
        // A screen (PageIndex) to show, connected at once as the connect button does, on show().
        std::optional<int> connectOnStart = std::nullopt;
        // Notifications as desktop notifications; off (a headless run): console lines.
        bool desktopNotifications = true;
        // A session log to open in a replay window once the main window shows; empty: none.
        QString openFile{};
        // The local API from the command line (--api, --api-bind, --api-token[-file]): a port
        // starts it whatever the settings say; nullopt leaves it to the Device screen's choice.
        std::optional<quint16> apiPort = std::nullopt;
        QString apiBind{};         // empty: 127.0.0.1
        QByteArray apiTokenHash{}; // SHA-256 hex; empty: the saved token's hash, if any
        // SCPI from the command line (--scpi, --scpi-port, --scpi-bind, --scpi-token[-file]): a
        // port starts it whatever the settings say; nullopt leaves it to the Device screen.
        std::optional<quint16> scpiPort = std::nullopt;
        QString scpiBind{};         // empty: 127.0.0.1
        QByteArray scpiTokenHash{}; // SHA-256 hex; empty: no token (loopback only)
        // The broker named by --mqtt (and the other --mqtt-* options); absent: the Device
        // screen's saved MQTT settings apply.
        std::optional<MqttOptions> mqtt = std::nullopt;
        // The channels derived from pairs of meters (--derive), added once the meters are.
        std::vector<DerivedChannels::Definition> derivedChannels{};
    };

    // Every port must outlive the instrument.
    Instrument(const Ports& ports, const Options& options);
    ~Instrument();
    Instrument(const Instrument&) = delete;
    Instrument& operator=(const Instrument&) = delete;

    // The window-free part of the program's end: no reading is taken after it starts; what is
    // still cached is written, the console says how many readings the recording holds, and the
    // link to the meter is closed (waiting at most kLinkCloseLimitMs). Runs once.
    void shutdown();
    static constexpr int kLinkCloseLimitMs = 3000;

    // Writes every reading received so far to both recording files and syncs the session log;
    // the program runs on (the desktop session may end it at any moment after this).
    void flushRecordings();

    [[nodiscard]] Timers& timers() { return m_ports.core.timers; }
    [[nodiscard]] KeyValueStore& store() { return m_ports.core.store; }
    [[nodiscard]] const PasswordChecker& passwordChecker() const { return m_ports.passwordChecker; }
    [[nodiscard]] BleCentral& central() { return m_ports.core.central; }
    [[nodiscard]] InstrumentCore& core() { return m_core; }
    [[nodiscard]] Data& data() { return m_core.data(); }
    [[nodiscard]] LiveSeries& liveSeries() { return m_core.liveSeries(); }
    [[nodiscard]] DataStorage& dataStorage() { return m_core.dataStorage(); }
    [[nodiscard]] SessionLog& sessionLog() { return m_core.sessionLog(); }
    [[nodiscard]] BleManager& bleManager() { return m_core.bleManager(); }
    [[nodiscard]] Reconnector& reconnector() { return m_core.reconnector(); }
    [[nodiscard]] Controls& controls() { return m_core.controls(); }
    [[nodiscard]] ReadingFigures& figures() { return m_core.figures(); }
    // Every meter of the run: the first is core(), the others added by the user or the
    // command line.
    [[nodiscard]] MeterSet& meters() { return *m_meters; }
    [[nodiscard]] DerivedChannels& derived() { return *m_derived; }
    // Adds the derived channels of the options, once the meters they name are there; the
    // console and the returned texts say why one could not be added.
    [[nodiscard]] QStringList addDerivedChannels();
    [[nodiscard]] ApiSwitch& apiSwitch();
    [[nodiscard]] MqttSwitch& mqttSwitch();
    [[nodiscard]] ApiSwitch& scpiSwitch();

    // The first of the system's preferred languages that has texts; English otherwise.
    [[nodiscard]] static QString systemLanguage();

private:
    void reportRecording();
    void closeLinks();

    // The shared display values start afresh before the core sets its own.
    struct FreshGlobals {
        FreshGlobals();
    };
    FreshGlobals m_freshGlobals;
    Ports m_ports;
    InstrumentCore m_core;
    // The meters added to the first; they go before it.
    std::unique_ptr<MeterSet> m_meters;
    std::unique_ptr<DerivedChannels> m_derived;
    std::vector<DerivedChannels::Definition> m_derivedDefinitions;
    // Made after the link manager and gone before it.
    std::unique_ptr<LocalApi> m_localApi;
    std::unique_ptr<LocalApiSwitch> m_apiSwitch;
    // The SCPI server and its switch; made after the link manager and gone before it.
    std::unique_ptr<ScpiInterface> m_scpi;
    // Publishes the readings over MQTT when switched on; goes before the link it watches.
    std::unique_ptr<MqttPublishing> m_mqttPublishing;
    bool m_shutDown = false;
};
