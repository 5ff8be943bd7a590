/*
 * Turns the manager's link signals into a chain of timed connection attempts. A lost link sets
 * m_address, which is what counts as reconnecting, and scheduleNext() starts a wait that ends in
 * attempt(). A ready link then stops the chain, while a failure or another loss schedules the next
 * wait. stop() clears the state and raises m_generation, so a wait still running finds its number
 * out of date and does nothing.
 */
#include "reconnector.h"
#include "ble_manage.h"
#include "command_helpers.h"
#include "data_process.h"
#include "global.h"
#include "key_value_store.h"
#include "l10n.h"
#include "logging.h"
#include "settings.h"
#include "timers.h"

#include <QPointer>
#include <algorithm>

Reconnector::Reconnector(BleManager& manager, Data& data, Timers& timers, Commands& commands,
                         KeyValueStore& store, QObject* parent)
    : QObject(parent), m_manager(manager), m_data(data), m_timers(timers), m_commands(commands),
      m_store(store) {
    connect(&manager, &BleManager::linkReady, this, &Reconnector::onLinkReady);
    connect(&manager, &BleManager::linkClosed, this, &Reconnector::onLinkClosed);
    connect(&manager, &BleManager::connectFailed, this, &Reconnector::onConnectFailed);
    // The user's press takes over: he scans or connects himself.
    connect(&manager, &BleManager::connectPressed, this, [this] {
        if (!isReconnecting())
            return;
        qCInfo(lcLink) << "reconnection cancelled by the connect button";
        giveUp();
    });
}

int Reconnector::waitBeforeAttemptMs(int attempt) {
    // Attempt 1 waits 1000 ms, attempt 5 waits 1000 << 4 = 16000 ms, and attempt 6 would wait
    // 32000 ms but is held to 30000. The clamp also keeps the shift from overflowing however many
    // attempts follow.
    const int doublings = std::clamp(attempt - 1, 0, 5);
    return std::min(kFirstWaitMs << doublings, kLongestWaitMs);
}

bool Reconnector::isEnabled() const {
    return m_thisRun.value_or(savedSetting(m_store));
}

bool Reconnector::savedSetting(const KeyValueStore& store) {
    return Settings(store).value(settings::reconnect);
}

bool Reconnector::saveSetting(KeyValueStore& store, bool on) {
    // Off is the default: nothing is kept for it.
    Settings saved(store);
    return on ? saved.set(settings::reconnect, true) : saved.reset(settings::reconnect);
}

void Reconnector::onLinkReady(const QString& address) {
    m_lastAddress = address;
    if (isReconnecting())
        qCInfo(lcLink).noquote()
            << QStringLiteral("reconnected to %1 after %2 attempt(s)").arg(address).arg(m_attempt);
    stop();
}

void Reconnector::onLinkClosed(bool lost) {
    if (!lost || !isEnabled() || m_lastAddress.isEmpty()) {
        giveUp();
        return;
    }
    // A loss during a reconnection keeps the count, so the waits go on growing instead of starting
    // again at 1 s.
    if (!isReconnecting()) {
        m_address = m_lastAddress;
        m_attempt = 0;
    }
    // A link that came up during a reconnection went down again before it was ready.
    m_attemptRunning = false;
    scheduleNext();
}

void Reconnector::onConnectFailed() {
    // Each attempt may schedule one successor only. Once onLinkClosed() has dealt with it the flag
    // is down, and a late failure report starts no second wait.
    if (!isReconnecting() || !m_attemptRunning)
        return;
    m_attemptRunning = false;
    scheduleNext();
}

void Reconnector::scheduleNext() {
    const int wait = waitBeforeAttemptMs(m_attempt + 1);
    qCInfo(lcLink).noquote()
        << QStringLiteral("reconnecting to %1 in %2 s").arg(*m_address).arg(wait / 1000);
    const quint64 generation = m_generation;
    // The timer may outlast this object, hence the QPointer.
    m_timers.singleShot(wait, [self = QPointer<Reconnector>(this), generation] {
        if (self)
            self->attempt(generation);
    });
}

void Reconnector::attempt(quint64 generation) {
    if (generation != m_generation || !isReconnecting())
        return;
    // Something else made a link meanwhile: nothing to do.
    if (Global::meter().isConnected || m_manager.connectedAddress) {
        stop();
        return;
    }
    ++m_attempt;
    // Set before connectDevice(), so that a failure reported from inside that call would still
    // count.
    m_attemptRunning = true;
    m_data.noteReconnectAttempt(m_attempt);
    m_commands.showToast(S::current().reconnecting().arg(m_attempt));
    emit attemptStarted(m_attempt, *m_address);
    m_manager.connectDevice(*m_address);
}

void Reconnector::giveUp() {
    stop();
    // The lost link's run waited for this reconnection; it ends here.
    if (m_data.isRunInterrupted())
        m_data.endMeasurementRun();
}

void Reconnector::stop() {
    ++m_generation;
    m_address.reset();
    m_attempt = 0;
    m_attemptRunning = false;
}
