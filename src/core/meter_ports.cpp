/*
 * Stands between one meter and the timers and Bluetooth central it uses, so that whatever comes
 * back runs inside a MeterScope for that meter's display. Requests go straight to m_central with
 * their callback wrapped by scoped(). Signals come back through the connections made in the
 * constructor, where those about a device are first filtered by isOwn(). Scanning is the exception
 * to plain forwarding: m_scanning records whether this object asked for it.
 */
#include "meter_ports.h"
#include "ble_matching.h"
#include "meter_scope.h"

#include <utility>

// The lambda holds a pointer to the display, not to this object, so the display must outlive the
// timer. The scope is a local and lasts until the callback returns.
void MeterTimers::singleShot(int milliseconds, std::function<void()> callback) {
    m_timers.singleShot(milliseconds, [display = &m_display, callback = std::move(callback)] {
        const MeterScope scope(*display);
        callback();
    });
}

MeterCentral::MeterCentral(BleCentral& central, MeterDisplay& display, QObject* parent)
    : BleCentral(parent), m_central(central), m_display(display) {
    // Directly connected receivers run during the emit and so inside the scope; a queued one would
    // run after it has ended. Adapter states and scan results are passed on without an address
    // check.
    connect(&central, &BleCentral::adapterStateChanged, this, [this](AdapterState state) {
        const MeterScope scope(m_display);
        emit adapterStateChanged(state);
    });
    connect(&central, &BleCentral::scanResult, this, [this](const ScanResult& result) {
        const MeterScope scope(m_display);
        emit scanResult(result);
    });
    connect(&central, &BleCentral::connectionStateChanged, this,
            [this](const QString& address, bool connected) {
                if (!isOwn(address))
                    return;
                const MeterScope scope(m_display);
                emit connectionStateChanged(address, connected);
            });
    connect(&central, &BleCentral::valueChanged, this,
            [this](const QString& address, const QString& characteristic, const QByteArray& value) {
                if (!isOwn(address))
                    return;
                const MeterScope scope(m_display);
                emit valueChanged(address, characteristic, value);
            });
}

// While m_address is empty, every device counts as this meter's own.
bool MeterCentral::isOwn(const QString& address) const {
    return m_address.isEmpty() || blelink::sameAddress(address, m_address);
}

// The wrapper is never an empty function, even when `done` is. Hence the check inside: calling an
// empty std::function throws. As with the timers, the display must still exist when the answer
// arrives.
BleCentral::Done MeterCentral::scoped(Done done) {
    return [display = &m_display, done = std::move(done)](const QString& error) {
        const MeterScope scope(*display);
        if (done)
            done(error);
    };
}

BleCentral::ListDone MeterCentral::scoped(ListDone done) {
    return [display = &m_display, done = std::move(done)](const QStringList& items,
                                                          const QString& error) {
        const MeterScope scope(*display);
        if (done)
            done(items, error);
    };
}

void MeterCentral::initialize(Done done) {
    m_central.initialize(scoped(std::move(done)));
}

void MeterCentral::startScan() {
    // Set before the call, so a stopScan() made in response to a signal during it already sees the
    // flag.
    m_scanning = true;
    m_central.startScan();
}

void MeterCentral::stopScan() {
    // An added meter's connection stops scanning only if it scanned itself: another scan (the
    // connect button's, the meter list's) goes on.
    if (std::exchange(m_scanning, false) || m_address.isEmpty())
        m_central.stopScan();
}

// The address is forwarded as given: isOwn() filters incoming signals, not requests.
void MeterCentral::connectToDevice(const QString& address, Done done) {
    m_central.connectToDevice(address, scoped(std::move(done)));
}

void MeterCentral::disconnectFromDevice(const QString& address, Done done) {
    m_central.disconnectFromDevice(address, scoped(std::move(done)));
}

void MeterCentral::services(const QString& address, ListDone done) {
    m_central.services(address, scoped(std::move(done)));
}

void MeterCentral::characteristics(const QString& address, const QString& service, ListDone done) {
    m_central.characteristics(address, service, scoped(std::move(done)));
}

void MeterCentral::subscribe(const QString& address, const QString& service,
                             const QString& characteristic, Done done) {
    m_central.subscribe(address, service, characteristic, scoped(std::move(done)));
}

void MeterCentral::writeWithoutResponse(const QString& address, const QString& service,
                                        const QString& characteristic, const QByteArray& bytes,
                                        Done done) {
    m_central.writeWithoutResponse(address, service, characteristic, bytes,
                                   scoped(std::move(done)));
}
