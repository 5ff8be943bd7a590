#pragma once
#include <QObject>
#include <QString>
#include <optional>

class BleManager;
class Commands;
class Data;
class KeyValueStore;
class Timers;

// Brings a lost link back: after the meter went away (not after the user's or the program's
// disconnect) it connects to the same meter again after waits of 1, 2, 4, 8, 16 and then 30 s
// between attempts, until an attempt succeeds or the user presses the connect button. Each
// attempt shows a notification; the connect button shows "Connecting" while it runs. The
// setting "Reconnect automatically" switches it on (off by default); a headless run may switch
// it on for itself without saving. The measurement run waits across the reconnection (one
// session log); a loss it does not try to mend, or the user's press, ends the run.
class Reconnector final : public QObject {
    Q_OBJECT
public:
    Reconnector(BleManager& manager, Data& data, Timers& timers, Commands& commands,
                KeyValueStore& store, QObject* parent = nullptr);

    // The wait before attempt `attempt` (1 for the first after the loss), in milliseconds.
    [[nodiscard]] static int waitBeforeAttemptMs(int attempt);
    static constexpr int kFirstWaitMs = 1000;
    static constexpr int kLongestWaitMs = 30000;

    // The saved setting, or this run's own choice when one was made.
    [[nodiscard]] bool isEnabled() const;
    // For this run only (a headless run's --reconnect); the saved setting stays as it is.
    void enableForThisRun() { m_thisRun = true; }
    // The saved setting "Reconnect automatically".
    [[nodiscard]] static bool savedSetting(const KeyValueStore& store);
    static bool saveSetting(KeyValueStore& store, bool on);

    // True from a link loss until the link is back or the user cancelled.
    [[nodiscard]] bool isReconnecting() const { return m_address.has_value(); }
    [[nodiscard]] int attempts() const { return m_attempt; }

signals:
    // An attempt to reach `address` starts.
    void attemptStarted(int attempt, const QString& address);

private:
    void onLinkReady(const QString& address);
    void onLinkClosed(bool lost);
    void onConnectFailed();
    void scheduleNext();
    void attempt(quint64 generation);
    void stop();
    // Stops, and ends the measurement run that waited for the link.
    void giveUp();

    BleManager& m_manager;
    Data& m_data;
    Timers& m_timers;
    Commands& m_commands;
    KeyValueStore& m_store;
    std::optional<bool> m_thisRun;
    // The meter of the last ready link, and while reconnecting the one being reached.
    QString m_lastAddress;
    std::optional<QString> m_address;
    int m_attempt = 0;
    bool m_attemptRunning = false;
    // Each wait belongs to one reconnection; a cancel or success makes old waits do nothing.
    quint64 m_generation = 0;
};
