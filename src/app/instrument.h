#pragma once
#include "mqtt_options.h"
#include "reading_feed.h"
#include <QString>
#include <memory>
#include <optional>

class BleCentral;
class BleManager;
class CalibrationPassword;
class Controls;
class ReadingFigures;
class Data;
class LiveSeries;
class ApiSwitch;
class LocalApi;
class LocalApiSwitch;
class MqttPublishing;
class MqttSwitch;
class DataStorage;
class KeyValueStore;
class Notifier;
class QtTimers;
class QObject;
class Reconnector;
class RecordingHealth;
class SessionLog;
class SettingsStore;

// What one run of the program measures with, without any window: timers, saved settings, the
// recordings, the measurement record, the Bluetooth central and the link manager. The window
// (Application) and a headless run are both built on it.
class Instrument {
public:
    struct Options {
        bool simulate = false;
        // Recording directory; empty: the platform's application data directory. The session
        // logs go to its "sessions" folder unless the user chose another one.
        QString dataDirectory;
        // Power readings per second of the built-in meter; 0: the meter's own rate.
        int simulatedRate = 0;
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
        // The broker named by --mqtt (and the other --mqtt-* options); absent: the Device
        // screen's saved MQTT settings apply.
        std::optional<MqttOptions> mqtt = std::nullopt;
    };

    explicit Instrument(const Options& options);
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

    [[nodiscard]] QtTimers& timers() { return *m_timers; }
    [[nodiscard]] KeyValueStore& store();
    [[nodiscard]] const CalibrationPassword& passwordChecker() const { return *m_passwordChecker; }
    [[nodiscard]] Data& data() { return *m_data; }
    [[nodiscard]] LiveSeries& liveSeries() { return *m_liveSeries; }
    [[nodiscard]] DataStorage& dataStorage() { return *m_dataStorage; }
    [[nodiscard]] SessionLog& sessionLog() { return *m_sessionLog; }
    [[nodiscard]] BleManager& bleManager() { return *m_bleManager; }
    [[nodiscard]] BleCentral& central() { return *m_central; }
    [[nodiscard]] Reconnector& reconnector() { return *m_reconnector; }
    [[nodiscard]] Controls& controls() { return *m_controls; }
    [[nodiscard]] ReadingFigures& figures() { return *m_figures; }
    [[nodiscard]] ApiSwitch& apiSwitch();
    [[nodiscard]] MqttSwitch& mqttSwitch();

    // The first of the system's preferred languages that has texts; English otherwise.
    [[nodiscard]] static QString systemLanguage();

private:
    void reportRecording();
    void closeLink();

    std::unique_ptr<QObject> m_timerContext;
    std::unique_ptr<QtTimers> m_timers;
    std::unique_ptr<SettingsStore> m_store;
    std::unique_ptr<CalibrationPassword> m_passwordChecker;
    std::unique_ptr<RecordingHealth> m_recordingHealth;
    std::unique_ptr<DataStorage> m_dataStorage;
    std::unique_ptr<SessionLog> m_sessionLog;
    // Listens to m_data, so it is made after it and goes after it.
    std::unique_ptr<LiveSeries> m_liveSeries;
    std::unique_ptr<Data> m_data;
    std::unique_ptr<ReadingFigures> m_figures;
    // The session log's and the live series' subscriptions to the readings; they end first.
    ReadingFeed::Subscription m_recordingFeed;
    ReadingFeed::Subscription m_liveSeriesFeed;
    ReadingFeed::Subscription m_figuresFeed;
    std::unique_ptr<BleCentral> m_central;
    std::unique_ptr<Notifier> m_notifier;
    std::unique_ptr<BleManager> m_bleManager;
    std::unique_ptr<Reconnector> m_reconnector;
    std::unique_ptr<Controls> m_controls;
    // Made after the link manager and gone before it.
    std::unique_ptr<LocalApi> m_localApi;
    std::unique_ptr<LocalApiSwitch> m_apiSwitch;
    // Publishes the readings over MQTT when switched on; goes before the link it watches.
    std::unique_ptr<MqttPublishing> m_mqttPublishing;
    bool m_shutDown = false;
};
