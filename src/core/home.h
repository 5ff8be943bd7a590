#pragma once

class Data;
class DataStorage;
class BleManager;
class Commands;
class KeyValueStore;
class PasswordChecker;
class SessionLog;
class Timers;

// The program's long-lived singletons, made once by the composition root before the first
// screen is built and reached from the screens through these pointers.
namespace home {
inline Data* data = nullptr;
inline DataStorage* dataStorage = nullptr;
inline BleManager* bleManager = nullptr;
// The command helpers (sendString, sendStringDelay, setZero, setRefresh, showToast).
inline Commands* commands = nullptr;
// The saved settings and the one-shot timers, for the screens that need them.
inline KeyValueStore* store = nullptr;
inline Timers* timers = nullptr;
// Decides whether a typed text unlocks the calibration screen.
inline PasswordChecker* passwordChecker = nullptr;
// The session log, whose folder the settings screen shows and changes.
inline SessionLog* sessionLog = nullptr;
} // namespace home
