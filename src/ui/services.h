#pragma once

class ApiSwitch;
class BleManager;
class Commands;
class Controls;
class ReadingFigures;
class Data;
class DerivedChannels;
class KeyValueStore;
class LiveSeries;
class MeterSet;
class MqttSwitch;
class PasswordChecker;
class SessionLog;
class StabilityReports;
class StabilityTest;
class Timers;
class UserFiles;

// The long-lived services a screen works with. The composition root makes them once and hands
// this struct to every screen it builds; a screen passes on to its widgets only what they use.
// It lives beside the screens rather than in src/app because they are its only users and ui
// must not depend on the composition root. It holds references only, so a copy is cheap and
// every service outlives the window.
struct Services {
    Data& data;
    BleManager& bleManager;
    // The command helpers (sendString, sendStringDelay, setZero, setRefresh, showToast).
    Commands& commands;
    // The user's actions on the meter and the readout, shared with the local API.
    Controls& controls;
    // The stability figures, alarms and tuning peak of the readings.
    ReadingFigures& figures;
    KeyValueStore& store;
    Timers& timers;
    // Decides whether a typed text unlocks the calibration screen.
    const PasswordChecker& passwordChecker;
    // The session log, whose folder the device screen shows and changes.
    SessionLog& sessionLog;
    // The current run's readings as a series, for the chart to explore.
    LiveSeries& liveSeries;
    // The local API's switch, port and token, which the device screen changes.
    ApiSwitch& apiSwitch;
    // The SCPI interface's switch and port, which the device screen changes.
    ApiSwitch& scpiSwitch;
    // MQTT publishing, which follows the device screen's saved settings at once.
    MqttSwitch& mqttSwitch;
    // The file dialogs and the session log reading of the exports and the replay.
    UserFiles& files;
    // The guided stability test (started and stopped through `controls`) and the reports it
    // leaves; none where a composition has no such test.
    StabilityTest* stabilityTest = nullptr;
    StabilityReports* stabilityReports = nullptr;
    // Every meter of the run (the services above are those of the shown one); none where a
    // composition reads one meter only.
    MeterSet* meters = nullptr;
    // The channels derived from pairs of those meters; none where `meters` is none.
    DerivedChannels* derived = nullptr;
};
