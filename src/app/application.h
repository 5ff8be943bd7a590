#pragma once
#include "mqtt_options.h"

#include <QString>
#include <memory>
#include <optional>

class BleCentral;
class BleManager;
class CalibrationPassword;
class Data;
class DataStorage;
class FreedesktopNotifier;
class MainWindow;
class MqttPublisher;
class QtTimers;
class QObject;
class RecordingHealth;
class SessionLog;
class SettingsStore;
struct Services;

// The composition root: the long-lived objects of one run, wired together. main() makes one;
// the end-to-end tests make one too, so they drive exactly what a user runs.
class Application {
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
        // The broker named by --mqtt (and the other --mqtt-* options); absent: the Device
        // screen's saved MQTT settings apply.
        std::optional<MqttOptions> mqtt = std::nullopt;
    };

    explicit Application(const Options& options);
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // Sizes, centres and shows the window with the home screen.
    void show();
    // The one way the program ends, whether the window closed, the system asked it to stop
    // or the session ends: no reading is taken after it starts; what is still cached is
    // written, the console says how many readings the recording holds, and the link to the
    // meter is closed (waiting at most kLinkCloseLimitMs). Runs once; main() calls it when the
    // event loop has ended.
    void shutdown();
    static constexpr int kLinkCloseLimitMs = 3000;

    // Brings the window to the front, un-minimised and active (a later start asked for it).
    void bringToFront();
    // Writes every reading received so far to both recording files and syncs the session log;
    // the program runs on (the desktop session may end it at any moment after this).
    void flushRecordings();

    [[nodiscard]] MainWindow& window() { return *m_window; }
    [[nodiscard]] Data& data() { return *m_data; }
    [[nodiscard]] DataStorage& dataStorage() { return *m_dataStorage; }
    [[nodiscard]] SessionLog& sessionLog() { return *m_sessionLog; }
    [[nodiscard]] BleManager& bleManager() { return *m_bleManager; }
    [[nodiscard]] BleCentral& central() { return *m_central; }
    [[nodiscard]] const Services& services() const { return *m_services; }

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
    std::unique_ptr<Data> m_data;
    std::unique_ptr<BleCentral> m_central;
    std::unique_ptr<FreedesktopNotifier> m_notifier;
    std::unique_ptr<BleManager> m_bleManager;
    // Publishes the readings over MQTT when switched on; goes before the link it watches.
    std::unique_ptr<MqttPublisher> m_mqttPublisher;
    // What every screen is built with (references to the objects above).
    std::unique_ptr<Services> m_services;
    std::unique_ptr<MainWindow> m_window;
    std::optional<int> m_connectOnStart;
    bool m_shutDown = false;
};
