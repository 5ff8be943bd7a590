/*
 * Answers the program's Bluetooth calls from a test's script and keeps a record of them. An
 * asynchronous call notes its arguments or count, copies the scripted error and hands its
 * completion to later(), which queues it on the ManualClock, so nothing completes until the test
 * advances that clock. Connections live in m_linked, which connecting fills and disconnecting or
 * dropLink() empties. Where a call changes the link, done runs first and connectionStateChanged
 * follows.
 */
#include "fake_central.h"
#include "manual_clock.h"

#include <QPointer>
#include <algorithm>

FakeCentral::FakeCentral(ManualClock& clock) : m_clock(clock) {}

// Values follow the order of Device's fields; 247 is the MTU. The standard Generic Access service
// comes first and kMeterCharacteristicUuid is second in its own service, so a program that simply
// took the first entry would pick the wrong one.
FakeCentral::Device FakeCentral::meter(const QString& address, const QString& name) {
    return Device{
        address,
        name,
        247,
        {{QStringLiteral("00001800-0000-1000-8000-00805f9b34fb"),
          {QStringLiteral("00002a00-0000-1000-8000-00805f9b34fb")}},
         {QStringLiteral("0000fff0-0000-1000-8000-00805f9b34fb"),
          {QStringLiteral("0000fff2-0000-1000-8000-00805f9b34fb"), kMeterCharacteristicUuid}}}};
}

void FakeCentral::addDevice(const Device& device) {
    m_devices.append(device);
}

// The pointer leads into m_devices, so a test can change a device in place, but a later
// addDevice() may move the list and invalidate it. With duplicate addresses the first one wins.
FakeCentral::Device* FakeCentral::device(const QString& address) {
    for (Device& d : m_devices) {
        if (d.address == address)
            return &d;
    }
    return nullptr;
}

// Callers capture a bare this in their callbacks and depend on the guard here.
void FakeCentral::later(int milliseconds, std::function<void()> callback) {
    // The central may be gone when a test ends with callbacks still pending.
    m_clock.singleShot(milliseconds, [self = QPointer<FakeCentral>(this), callback] {
        if (self)
            callback();
    });
}

bool FakeCentral::advertise(const QString& address, const QString& name, int rssi) {
    if (!m_scanning)
        return false;
    emit scanResult(ScanResult{address, name, rssi});
    return true;
}

// Looks at neither m_linked nor subscribeCalls, so a test can also deliver a value after the link
// is gone.
void FakeCentral::notify(const QString& address, const QString& characteristic,
                         const QByteArray& bytes) {
    emit valueChanged(address, characteristic, bytes);
}

void FakeCentral::dropLink(const QString& address) {
    // removeAll returns how many it removed, so an address that was not linked emits nothing.
    if (m_linked.removeAll(address) > 0)
        emit connectionStateChanged(address, false);
}

void FakeCentral::setAdapterState(AdapterState newState) {
    if (newState == state)
        return;
    // Set before the signal, so a slot that asks adapterState() gets the new state.
    state = newState;
    emit adapterStateChanged(newState);
}

QString FakeCentral::serviceLocation() const {
    return QStringLiteral("fake://central");
}

void FakeCentral::initialize(Done done) {
    ++initializeCalls;
    // Copied now: changing the script after the call does not alter an answer already pending.
    const QString error = initializeError;
    later(0, [done, error] { done(error); });
}

QString FakeCentral::version() const {
    return QStringLiteral("fake 1.0");
}

void FakeCentral::startScan() {
    ++startScanCalls;
    m_scanning = true;
}

void FakeCentral::stopScan() {
    ++stopScanCalls;
    m_scanning = false;
}

void FakeCentral::connectToDevice(const QString& address, Done done) {
    connectCalls << address;
    // The attempt is recorded, but done is not called and no link appears.
    if (connectLatencyMs < 0)
        return;
    const QString error = connectError;
    later(connectLatencyMs, [this, address, done, error] {
        // A scripted error wins over the lookup. The device is looked up when the latency has
        // passed, so one added in the meantime still connects.
        if (!error.isEmpty() || !device(address)) {
            done(error.isEmpty() ? QStringLiteral("no such device") : error);
            return;
        }
        // Kept free of duplicates, and updated before done so that isLinked() is already true
        // inside the callback.
        if (!m_linked.contains(address))
            m_linked << address;
        done({});
        emit connectionStateChanged(address, true);
    });
}

void FakeCentral::disconnectFromDevice(const QString& address, Done done) {
    disconnectCalls << address;
    const QString error = disconnectError;
    later(disconnectLatencyMs, [this, address, done, error] {
        // A failed disconnect leaves the link in place.
        if (!error.isEmpty()) {
            done(error);
            return;
        }
        // If dropLink() came during the latency, it has already reported the loss; done still
        // succeeds, but no second signal follows.
        const bool wasLinked = m_linked.removeAll(address) > 0;
        done({});
        if (wasLinked)
            emit connectionStateChanged(address, false);
    });
}

int FakeCentral::maximumMtu(const QString& address) const {
    for (const Device& d : m_devices) {
        if (d.address == address)
            return d.mtu;
    }
    // An unknown address gets the default ATT MTU.
    return 23;
}

// Asks only for a known device, not for a link.
void FakeCentral::services(const QString& address, ListDone done) {
    const QString error = servicesError;
    later(0, [this, address, done, error] {
        const Device* d = device(address);
        if (!error.isEmpty() || !d) {
            done({}, error.isEmpty() ? QStringLiteral("no such device") : error);
            return;
        }
        QStringList uuids;
        for (const Service& service : d->services)
            uuids << service.first;
        done(uuids, {});
    });
}

void FakeCentral::characteristics(const QString& address, const QString& service, ListDone done) {
    const QString error = characteristicsError;
    later(0, [this, address, service, done, error] {
        const Device* d = device(address);
        if (!error.isEmpty() || !d) {
            done({}, error.isEmpty() ? QStringLiteral("no such device") : error);
            return;
        }
        for (const Service& s : d->services) {
            if (s.first == service) {
                done(s.second, {});
                return;
            }
        }
        done({}, QStringLiteral("no such service"));
    });
}

void FakeCentral::subscribe(const QString& address, const QString& service,
                            const QString& characteristic, Done done) {
    subscribeCalls << address + QLatin1Char('|') + service + QLatin1Char('|') + characteristic;
    const QString error = subscribeError;
    later(0, [done, error] { done(error); });
}

void FakeCentral::writeWithoutResponse(const QString& address, const QString& service,
                                       const QString& characteristic, const QByteArray& bytes,
                                       Done done) {
    // The index is the size of writes before this one is added. With the default of 0 and an empty
    // writeError, each error is empty, which means success. A write with a scripted error is still
    // recorded and moves the index on; one that is too long is not. With MTU 247 up to 244 bytes
    // fit; with 0, the 23 applies and 20 fit.
    QString error = writes.size() >= writeErrorFrom ? writeError : QString();
    // Every LE link carries at least the default ATT MTU of 23.
    if (bytes.size() > std::max(maximumMtu(address), 23) - 3)
        error = QStringLiteral("Failed to initiate write"); // never sent, as BlueZ does
    else
        writes.append(Write{m_clock.now(), address, service, characteristic, bytes});
    later(writeLatencyMs, [done, error] { done(error); });
}
