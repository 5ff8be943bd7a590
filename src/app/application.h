#pragma once
#include "instrument.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <memory>
#include <optional>

class BleCentral;
class BleManager;
class Data;
class DataStorage;
class MainWindow;
class PlatformPorts;
class SessionLog;
class StabilityReports;
class UserFiles;
class UserMessages;
struct Services;

// The composition root of the windowed program: the Instrument (everything that measures),
// the Services the screens are built with, and the main window. main() makes one; the
// end-to-end tests make one too, so they drive exactly what a user runs.
class Application {
public:
    using Options = Instrument::Options;

    // On the platform's ports: Qt timers, the settings file, BlueZ or the built-in meter, desktop
    // notifications and Qt's file dialogs.
    explicit Application(const Options& options);
    // On the ports given (tests); each must outlive the application.
    Application(const Instrument::Ports& ports, UserFiles& files, const Options& options);
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // Sizes, centres and shows the window with the home screen.
    void show();
    // The one way the program ends, whether the window closed, the system asked it to stop
    // or the session ends: Instrument::shutdown(). Runs once; main() calls it when the event
    // loop has ended.
    void shutdown();
    static constexpr int kLinkCloseLimitMs = Instrument::kLinkCloseLimitMs;

    // Brings the window to the front, un-minimised and active (a later start asked for it).
    void bringToFront();
    // Brings the window to the front and opens `path` in a replay window of its own (a later
    // start was given --open).
    void openReplay(const QString& path);
    // Writes every reading received so far to both recording files and syncs the session log;
    // the program runs on (the desktop session may end it at any moment after this).
    void flushRecordings();

    [[nodiscard]] Instrument& instrument() { return *m_instrument; }
    [[nodiscard]] MainWindow& window() { return *m_window; }
    [[nodiscard]] Data& data() { return m_instrument->data(); }
    [[nodiscard]] DataStorage& dataStorage() { return m_instrument->dataStorage(); }
    [[nodiscard]] SessionLog& sessionLog() { return m_instrument->sessionLog(); }
    [[nodiscard]] BleManager& bleManager() { return m_instrument->bleManager(); }
    [[nodiscard]] BleCentral& central() { return m_instrument->central(); }
    [[nodiscard]] const Services& services() const { return *m_services; }

    // The first of the system's preferred languages that has texts; English otherwise.
    [[nodiscard]] static QString systemLanguage() { return Instrument::systemLanguage(); }

private:
    void build(const Instrument::Ports& ports, UserFiles& files, const Options& options);
    // What the screens are built with to show meter `index`.
    [[nodiscard]] Services servicesFor(int index);
    // The window shows the messages of every added meter too.
    void hearAddedMeters();

    // The platform's ports when the application made them itself; they outlive the rest.
    std::unique_ptr<PlatformPorts> m_platform;
    std::unique_ptr<UserFiles> m_platformFiles;
    std::unique_ptr<Instrument> m_instrument;
    // Saves each stability test's report as it ends, whether its dialog is open or not.
    std::unique_ptr<StabilityReports> m_stabilityReports;
    // What every screen is built with (references to the instrument's objects).
    std::unique_ptr<Services> m_services;
    std::unique_ptr<MainWindow> m_window;
    UserFiles* m_files = nullptr;
    std::optional<int> m_connectOnStart;
    QList<QPointer<UserMessages>> m_heardMessages;
    int m_simulatedMeters = 1;
    QString m_openFile;
};
