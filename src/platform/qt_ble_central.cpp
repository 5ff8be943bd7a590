/*
 * Keeps the adapter state, the scan and a table of links keyed by normalized address, and forwards
 * connection and service requests to the matching QtBleLink. Scan reports fill m_seen, from which
 * connectToDevice() takes the device data for a new link; the link then stays in m_links until its
 * closed() signal removes it. Service requests for an address without a link are answered with an
 * error. Answers produced here are queued through later(), while a link queues its own on this
 * object.
 */
#include "qt_ble_central.h"

#include "logging.h"
#include "qt_ble_link.h"

#include <QBluetoothAddress>
#include <QBluetoothDeviceDiscoveryAgent>
#include <QtBluetooth/qtbluetoothversion.h>
#include <utility>

namespace {

constexpr int kDefaultMtu = 23;

// m_seen and m_links both use this form as their key, so " aa:bb:cc:dd:ee:ff " finds the entry
// stored as "AA:BB:CC:DD:EE:FF". A lookup that bypasses it can miss an existing link.
QString addressKey(const QString& address) {
    return address.trimmed().toUpper();
}

// Being connectable or discoverable makes no difference here: whatever is not powered off counts
// as On.
AdapterState stateForHostMode(QBluetoothLocalDevice::HostMode mode) {
    return mode == QBluetoothLocalDevice::HostPoweredOff ? AdapterState::Off : AdapterState::On;
}

// Callbacks run from the event loop, so a caller never sees its callback before its call
// returned.
template <typename Function> void later(QObject* context, Function&& function) {
    // The context also bounds the lifetime: if it is destroyed before the event loop gets to the
    // call, Qt drops the call, so lambdas may capture `this`.
    QMetaObject::invokeMethod(context, std::forward<Function>(function), Qt::QueuedConnection);
}

} // namespace

QtBleCentral::QtBleCentral(QObject* parent) : BleCentral(parent) {}

QtBleCentral::~QtBleCentral() {
    // Leave the adapter's discovery as we found it.
    if (m_agent && m_agent->isActive())
        m_agent->stop();
}

QString QtBleCentral::serviceLocation() const {
#if defined(Q_OS_LINUX)
    return QStringLiteral("org.bluez"); // BlueZ, reached by Qt over the D-Bus system bus
#else
    return QStringLiteral("system Bluetooth service");
#endif
}

// May be called again: the adapter object is made and wired once, while each call gets its own
// answer and a fresh look at the state.
void QtBleCentral::initialize(Done done) {
    if (!m_localDevice) {
        m_localDevice = new QBluetoothLocalDevice(this);
        connect(m_localDevice, &QBluetoothLocalDevice::hostModeStateChanged, this,
                [this](QBluetoothLocalDevice::HostMode mode) {
                    setAdapterState(stateForHostMode(mode));
                });
        connect(m_localDevice, &QBluetoothLocalDevice::errorOccurred, this,
                [](QBluetoothLocalDevice::Error error) {
                    qCWarning(lcLink) << "Bluetooth adapter error:" << error;
                });
    }
    const QString error =
        m_localDevice->isValid() ? QString() : QStringLiteral("No Bluetooth adapter was found");
    // The first state follows the callback, so a listener connected in it hears it too.
    later(this, [this, done = std::move(done), error] {
        // An empty std::function throws when called, so callers may leave the callback out.
        if (done)
            done(error);
        // Read when the queued call runs, so a mode change since initialize() is included. Without
        // an adapter this moves Unknown to Unsupported; a state that is already current emits
        // nothing.
        setAdapterState(currentAdapterState());
    });
}

QString QtBleCentral::version() const {
    return QStringLiteral("Qt Bluetooth " QTBLUETOOTH_VERSION_STR);
}

AdapterState QtBleCentral::adapterState() const {
    return m_adapterState;
}

// Validity is checked before the host mode, so that a missing adapter is told apart from one that
// is merely switched off.
AdapterState QtBleCentral::currentAdapterState() const {
    if (!m_localDevice)
        return AdapterState::Unknown;
    if (!m_localDevice->isValid())
        return AdapterState::Unsupported;
    return stateForHostMode(m_localDevice->hostMode());
}

void QtBleCentral::setAdapterState(AdapterState state) {
    if (state == m_adapterState)
        return;
    // Stored before the signal, so a slot that calls adapterState() sees the new value.
    m_adapterState = state;
    emit adapterStateChanged(state);
}

// The agent is made on the first scan and reused afterwards. Calling this during a running scan
// does not restart it.
void QtBleCentral::startScan() {
    if (!m_agent) {
        m_agent = new QBluetoothDeviceDiscoveryAgent(this);
        m_agent->setLowEnergyDiscoveryTimeout(0); // until stopScan()
        connect(m_agent, &QBluetoothDeviceDiscoveryAgent::deviceDiscovered, this,
                &QtBleCentral::reportDevice);
        connect(m_agent, &QBluetoothDeviceDiscoveryAgent::deviceUpdated, this,
                [this](const QBluetoothDeviceInfo& info, QBluetoothDeviceInfo::Fields) {
                    reportDevice(info);
                });
        connect(m_agent, &QBluetoothDeviceDiscoveryAgent::errorOccurred, this, [this] {
            qCWarning(lcLink).noquote() << "Bluetooth scan failed:" << m_agent->errorString();
        });
    }
    // Set before start(), because reportDevice() drops whatever arrives while this is false,
    // including devices reported from inside start().
    m_scanning = true;
    if (!m_agent->isActive())
        m_agent->start(QBluetoothDeviceDiscoveryAgent::LowEnergyMethod);
}

void QtBleCentral::stopScan() {
    // The flag alone cannot tell two scans apart. A result queued under generation 0, followed by
    // stopScan() and startScan(), runs with m_scanning true again but generation 1, and is
    // dropped.
    ++m_scanGeneration;
    m_scanning = false;
    if (m_agent && m_agent->isActive())
        m_agent->stop();
}

void QtBleCentral::reportDevice(const QBluetoothDeviceInfo& info) {
    if (!m_scanning)
        return;
    // Platforms without addresses (Apple) name devices by UUID instead.
    const QString address = info.address().isNull()
                                ? addressKey(info.deviceUuid().toString(QUuid::WithoutBraces))
                                : addressKey(info.address().toString());
    // A later report replaces the earlier one, so a connection uses the newest data. Stopping the
    // scan keeps the entries, so a device can still be connected afterwards.
    m_seen.insert(address, info);
    const ScanResult result{address, info.name().isEmpty() ? QStringLiteral("N/A") : info.name(),
                            info.rssi()};
    // Devices the stack already knows are reported inside startScan(); queued, they still reach
    // a listener connected right after it.
    later(this, [this, generation = m_scanGeneration, result] {
        if (m_scanning && generation == m_scanGeneration)
            emit scanResult(result);
    });
}

QtBleLink* QtBleCentral::link(const QString& address) const {
    return m_links.value(addressKey(address), nullptr);
}

void QtBleCentral::connectToDevice(const QString& address, Done done) {
    const QString key = addressKey(address);
    // The link decides by its phase: it joins an attempt under way, succeeds at once when open,
    // and answers with an error while closing or closed. No second link is made for the same key
    // until the old one has been removed.
    if (QtBleLink* existing = link(key)) {
        existing->open(std::move(done));
        return;
    }
    QBluetoothDeviceInfo device = m_seen.value(key);
    if (!device.isValid()) {
        // An address that was not seen in a scan can still be tried: the description then holds
        // just the address, with no name and class 0, and is marked as low energy by hand.
        device = QBluetoothDeviceInfo(QBluetoothAddress(key), QString(), 0);
        device.setCoreConfigurations(QBluetoothDeviceInfo::LowEnergyCoreConfiguration);
    }
    // The central is the parent because the link posts its callbacks there, and these must still
    // arrive after the link is deleted.
    auto* created = new QtBleLink(key, device, this);
    m_links.insert(key, created);
    connect(created, &QtBleLink::opened, this,
            [this, key] { emit connectionStateChanged(key, true); });
    // With `report` false the attempt failed before opening and nobody asked to close it; its
    // waiting callback carries the error, so no state change is announced.
    connect(created, &QtBleLink::closed, this, [this, created, key](bool report) {
        // Removed before the signal below, so a listener that reconnects right away gets a new
        // link. The comparison keeps a late closed() from removing a different link under the same
        // key.
        if (m_links.value(key) == created)
            m_links.remove(key);
        // Deferred because the link is still inside its own closed() emission.
        created->deleteLater(); // takes its controller and services along
        if (report)
            emit connectionStateChanged(key, false);
    });
    connect(created, &QtBleLink::valueChanged, this,
            [this, key](const QString& characteristic, const QByteArray& value) {
                emit valueChanged(key, characteristic, value);
            });
    // Last, after the link is in the table and its signals are connected, since an attempt can
    // fail inside open().
    created->open(std::move(done));
}

void QtBleCentral::disconnectFromDevice(const QString& address, Done done) {
    if (QtBleLink* existing = link(address)) {
        existing->close(std::move(done));
        return;
    }
    // An empty error text means success, so disconnecting twice is harmless to the caller.
    later(this, [done = std::move(done)] {
        if (done)
            done({});
    });
}

// Asked afresh each time, as the value can change once the link negotiates. The ATT write header
// takes 3 bytes of it, so an MTU of 23 leaves 20 for the data of one write.
int QtBleCentral::maximumMtu(const QString& address) const {
    const QtBleLink* existing = link(address);
    return existing ? existing->mtu() : kDefaultMtu;
}

// Having a link is not the same as being connected: one that is still connecting or discovering
// also answers with a "Not connected" error, from its own phase check.
void QtBleCentral::services(const QString& address, ListDone done) {
    if (QtBleLink* existing = link(address))
        existing->services(std::move(done));
    else
        notConnected(address, std::move(done));
}

void QtBleCentral::characteristics(const QString& address, const QString& service, ListDone done) {
    if (QtBleLink* existing = link(address))
        existing->characteristics(service, std::move(done));
    else
        notConnected(address, std::move(done));
}

void QtBleCentral::subscribe(const QString& address, const QString& service,
                             const QString& characteristic, Done done) {
    if (QtBleLink* existing = link(address))
        existing->subscribe(service, characteristic, std::move(done));
    else
        notConnected(address, std::move(done));
}

void QtBleCentral::writeWithoutResponse(const QString& address, const QString& service,
                                        const QString& characteristic, const QByteArray& bytes,
                                        Done done) {
    if (QtBleLink* existing = link(address))
        existing->writeWithoutResponse(service, characteristic, bytes, std::move(done));
    else
        notConnected(address, std::move(done));
}

// The text quotes the address as the caller wrote it, not the normalized key.
void QtBleCentral::notConnected(const QString& address, Done done) {
    later(this,
          [done = std::move(done), error = QStringLiteral("Not connected to %1").arg(address)] {
              if (done)
                  done(error);
          });
}

// The list form of the same answer: an empty list together with the error, so callers must look at
// the error to tell this from a device without entries.
void QtBleCentral::notConnected(const QString& address, ListDone done) {
    later(this,
          [done = std::move(done), error = QStringLiteral("Not connected to %1").arg(address)] {
              if (done)
                  done({}, error);
          });
}
