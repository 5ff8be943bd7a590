#pragma once
#include "instrument.h"

#include <QStringList>
#include <memory>

class BleCentral;
class CalibrationPassword;
class Notifier;
class QObject;
class QtTimers;
class SettingsStore;

// The platform's own ports for one run of the program: Qt timers, the settings file, the
// calibration password in it, BlueZ through Qt Bluetooth (or the built-in meters) and desktop
// notifications (or console lines for a run without a desktop). The program builds its
// Instrument on these; the tests build it on fakes.
class PlatformPorts {
public:
    explicit PlatformPorts(const Instrument::Options& options);
    ~PlatformPorts();
    PlatformPorts(const PlatformPorts&) = delete;
    PlatformPorts& operator=(const PlatformPorts&) = delete;

    [[nodiscard]] Instrument::Ports ports();
    // What the ports had to tell the user before there was a window (also notified).
    [[nodiscard]] const QStringList& startMessages() const { return m_startMessages; }

private:
    std::unique_ptr<QObject> m_timerContext;
    std::unique_ptr<QtTimers> m_timers;
    std::unique_ptr<SettingsStore> m_store;
    std::unique_ptr<CalibrationPassword> m_passwordChecker;
    std::unique_ptr<BleCentral> m_central;
    std::unique_ptr<Notifier> m_notifier;
    QStringList m_startMessages;
};
