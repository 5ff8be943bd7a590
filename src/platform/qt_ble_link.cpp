#include "qt_ble_link.h"

#include "logging.h"

#include <QLowEnergyCharacteristic>
#include <QMetaEnum>
#include <QPointer>
#include <utility>

namespace {

// The ATT default, used while the stack does not tell the negotiated value (BlueZ never does
// for a central).
constexpr int kDefaultMtu = 23;

const QByteArray kNotificationsOn = QByteArray::fromHex("0100");

QString uuidText(const QBluetoothUuid& uuid) {
    return uuid.toString(QUuid::WithoutBraces).toLower();
}

template <typename Enum> QString enumKey(Enum value) {
    return QString::fromLatin1(QMetaEnum::fromType<Enum>().valueToKey(static_cast<int>(value)));
}

} // namespace

QtBleLink::QtBleLink(const QString& address, const QBluetoothDeviceInfo& device, QObject* parent)
    : QObject(parent), m_address(address), m_context(parent),
      m_controller(QLowEnergyController::createCentral(device, this)) {
    connect(m_controller, &QLowEnergyController::stateChanged, this, &QtBleLink::onStateChanged);
    connect(m_controller, &QLowEnergyController::connected, this, &QtBleLink::onConnected);
    connect(m_controller, &QLowEnergyController::serviceDiscovered, this,
            [this](const QBluetoothUuid& uuid) {
                if (!m_serviceOrder.contains(uuid))
                    m_serviceOrder.append(uuid);
            });
    connect(m_controller, &QLowEnergyController::discoveryFinished, this,
            &QtBleLink::onDiscoveryFinished);
    connect(m_controller, &QLowEnergyController::errorOccurred, this,
            &QtBleLink::onControllerError);
}

QtBleLink::~QtBleLink() {
    // Released while still up only when the program ends: drop the link without handling the
    // events that closing it raises.
    for (const ServiceEntry& entry : std::as_const(m_services)) {
        if (entry.service)
            entry.service->disconnect(this);
    }
    m_controller->disconnect(this);
    if (m_controller->state() != QLowEnergyController::UnconnectedState)
        m_controller->disconnectFromDevice();
}

int QtBleLink::mtu() const {
    const int mtu = m_controller->mtu();
    return mtu > 0 ? mtu : kDefaultMtu;
}

void QtBleLink::open(BleCentral::Done done) {
    switch (m_phase) {
    case Phase::Open:
        deliver(std::move(done), {});
        return;
    case Phase::Connecting:
    case Phase::Discovering:
        m_openWaiting.push_back(std::move(done));
        if (m_phase == Phase::Connecting &&
            m_controller->state() == QLowEnergyController::UnconnectedState) {
            // Errors found before any D-Bus traffic arrive inside this call; they end up in
            // handleClosed(), which answers the waiter from the event loop.
            m_controller->connectToDevice();
        }
        return;
    case Phase::Closing:
        deliver(std::move(done), QStringLiteral("%1 is still disconnecting").arg(m_address));
        return;
    case Phase::Closed:
        deliver(std::move(done), QStringLiteral("The link to %1 is closed").arg(m_address));
        return;
    }
}

void QtBleLink::close(BleCentral::Done done) {
    switch (m_phase) {
    case Phase::Closed:
        deliver(std::move(done), {});
        return;
    case Phase::Closing:
        m_closeRequested = true;
        m_closeWaiting.push_back(std::move(done));
        return;
    case Phase::Connecting:
    case Phase::Discovering:
    case Phase::Open:
        m_closeRequested = true;
        m_phase = Phase::Closing;
        m_closeWaiting.push_back(std::move(done));
        if (m_controller->state() == QLowEnergyController::UnconnectedState)
            handleClosed();
        else
            m_controller->disconnectFromDevice();
        return;
    }
}

void QtBleLink::services(BleCentral::ListDone done) {
    if (m_phase != Phase::Open) {
        deliverList(std::move(done), {}, notOpenError());
        return;
    }
    QStringList texts;
    for (const QBluetoothUuid& uuid : std::as_const(m_serviceOrder))
        texts.append(uuid.toString(QUuid::WithoutBraces));
    deliverList(std::move(done), texts, {});
}

void QtBleLink::characteristics(const QString& service, BleCentral::ListDone done) {
    withService(service, [this, done](QLowEnergyService* found, const QString& error) {
        if (!found) {
            deliverList(done, {}, error);
            return;
        }
        QStringList texts;
        for (const QLowEnergyCharacteristic& characteristic : found->characteristics())
            texts.append(uuidText(characteristic.uuid()));
        deliverList(done, texts, {});
    });
}

QLowEnergyCharacteristic QtBleLink::characteristicOf(QLowEnergyService* found, const QString& error,
                                                     const QString& characteristic,
                                                     const BleCentral::Done& done) {
    if (!found) {
        deliver(done, error);
        return {};
    }
    const QLowEnergyCharacteristic target = found->characteristic(QBluetoothUuid(characteristic));
    if (!target.isValid())
        deliver(done, QStringLiteral("%1 has no characteristic %2").arg(m_address, characteristic));
    return target;
}

void QtBleLink::subscribe(const QString& service, const QString& characteristic,
                          BleCentral::Done done) {
    withService(service, [this, characteristic, done](QLowEnergyService* found,
                                                      const QString& error) {
        const QLowEnergyCharacteristic target =
            characteristicOf(found, error, characteristic, done);
        if (!target.isValid())
            return;
        // Notifications are switched on by writing the client characteristic configuration;
        // BlueZ turns that write into StartNotify.
        const QLowEnergyDescriptor cccd =
            target.descriptor(QBluetoothUuid::DescriptorType::ClientCharacteristicConfiguration);
        if (!cccd.isValid()) {
            deliver(done, QStringLiteral("Characteristic %1 of %2 cannot notify")
                              .arg(characteristic, m_address));
            return;
        }
        m_subscriptions.push_back({found, cccd, done});
        found->writeDescriptor(cccd, kNotificationsOn);
    });
}

void QtBleLink::onStateChanged(QLowEnergyController::ControllerState state) {
    // Unconnected is the one end of every link: also of attempts that never came up, for which
    // Qt emits no disconnected().
    if (state == QLowEnergyController::UnconnectedState)
        handleClosed();
}

void QtBleLink::onConnected() {
    if (m_phase != Phase::Connecting)
        return; // a connect that completes while we are already closing
    m_phase = Phase::Discovering;
    m_controller->discoverServices();
}

void QtBleLink::onDiscoveryFinished() {
    if (m_phase != Phase::Discovering)
        return;
    m_phase = Phase::Open;
    m_opened = true;
    for (BleCentral::Done& done : std::exchange(m_openWaiting, {}))
        deliver(std::move(done), {});
    emitLater([this] { emit opened(); });
}

void QtBleLink::onControllerError() {
    const QString text = m_controller->errorString();
    m_lastError = text.isEmpty() ? enumKey(m_controller->error()) : text;
    qCWarning(lcLink).noquote() << "Bluetooth link to" << m_address << "failed:" << m_lastError;

    // Errors found before the controller left Unconnected come without a state change.
    if (m_controller->state() == QLowEnergyController::UnconnectedState) {
        handleClosed();
        return;
    }
    switch (m_phase) {
    case Phase::Discovering:
        // Up but without a service list: the attempt fails and the half-made link is dropped.
        for (BleCentral::Done& done : std::exchange(m_openWaiting, {}))
            deliver(std::move(done), m_lastError);
        m_phase = Phase::Closing;
        m_controller->disconnectFromDevice();
        break;
    case Phase::Open:
        failAllServiceWork(m_lastError);
        break;
    case Phase::Connecting:
    case Phase::Closing:
    case Phase::Closed:
        break; // Qt moves to Unconnected next; the waiters get this error there
    }
}

void QtBleLink::handleClosed() {
    if (m_phase == Phase::Closed)
        return;
    m_phase = Phase::Closed;
    if (m_opened && !m_closeRequested)
        qCWarning(lcLink).noquote() << "Bluetooth link to" << m_address << "lost";

    QString reason = m_lastError;
    if (m_closeRequested)
        reason = QStringLiteral("Connecting to %1 was cancelled").arg(m_address);
    else if (reason.isEmpty())
        reason = QStringLiteral("The link to %1 was lost").arg(m_address);
    for (BleCentral::Done& done : std::exchange(m_openWaiting, {}))
        deliver(std::move(done), reason);
    failWrites(nullptr, QStringLiteral("The link to %1 is closed").arg(m_address));
    failAllServiceWork(QStringLiteral("The link to %1 is closed").arg(m_address));
    for (BleCentral::Done& done : std::exchange(m_closeWaiting, {}))
        deliver(std::move(done), {});

    const bool report = m_opened || m_closeRequested;
    emitLater([this, report] { emit closed(report); });
}

void QtBleLink::withService(const QString& service, ServiceReady then) {
    if (m_phase != Phase::Open) {
        then(nullptr, notOpenError());
        return;
    }
    const QBluetoothUuid uuid(service);
    if (uuid.isNull() || !m_serviceOrder.contains(uuid)) {
        then(nullptr, QStringLiteral("%1 has no service %2").arg(m_address, service));
        return;
    }
    ServiceEntry& entry = m_services[uuidText(uuid)];
    if (!entry.service) {
        QLowEnergyService* created = m_controller->createServiceObject(uuid, this);
        if (!created) {
            then(nullptr,
                 QStringLiteral("Service %1 of %2 cannot be used").arg(service, m_address));
            return;
        }
        entry.service = created;
        connect(created, &QLowEnergyService::stateChanged, this,
                [this, created](QLowEnergyService::ServiceState state) {
                    onServiceState(created, state);
                });
        connect(created, &QLowEnergyService::errorOccurred, this,
                [this, created](QLowEnergyService::ServiceError error) {
                    onServiceError(created, error);
                });
        connect(created, &QLowEnergyService::descriptorWritten, this,
                [this, created](const QLowEnergyDescriptor& descriptor, const QByteArray&) {
                    onDescriptorWritten(created, descriptor);
                });
        // The only descriptor reads are the ones behind writes (qt_ble_link_writes.cpp).
        connect(created, &QLowEnergyService::descriptorRead, this,
                [this, created](const QLowEnergyDescriptor&, const QByteArray&) {
                    onWriteFenceRead(created);
                });
        connect(created, &QLowEnergyService::characteristicChanged, this,
                [this](const QLowEnergyCharacteristic& characteristic, const QByteArray& value) {
                    emit valueChanged(uuidText(characteristic.uuid()), value);
                });
    }

    QLowEnergyService* target = entry.service;
    switch (target->state()) {
    case QLowEnergyService::RemoteServiceDiscovered:
        then(target, {});
        return;
    case QLowEnergyService::RemoteServiceDiscovering:
        entry.waiting.push_back(std::move(then));
        return;
    case QLowEnergyService::RemoteService:
        entry.waiting.push_back(std::move(then));
        target->discoverDetails(); // may finish before it returns
        return;
    case QLowEnergyService::InvalidService:
    case QLowEnergyService::LocalService:
        break;
    }
    then(nullptr,
         QStringLiteral("Service %1 of %2 is no longer available").arg(service, m_address));
}

void QtBleLink::onServiceState(QLowEnergyService* service, QLowEnergyService::ServiceState state) {
    if (state == QLowEnergyService::RemoteServiceDiscovered) {
        for (ServiceReady& then : takeWaiting(service))
            then(service, {});
    } else if (state == QLowEnergyService::InvalidService) {
        const QString error = QStringLiteral("Service %1 of %2 is no longer available")
                                  .arg(uuidText(service->serviceUuid()), m_address);
        failWrites(service, error);
        failServiceWork(service, error);
    }
}

void QtBleLink::onServiceError(QLowEnergyService* service, QLowEnergyService::ServiceError error) {
    const QString text = QStringLiteral("Service %1 of %2 failed: %3")
                             .arg(uuidText(service->serviceUuid()), m_address, enumKey(error));
    qCWarning(lcLink).noquote() << text;
    switch (error) {
    case QLowEnergyService::CharacteristicWriteError:
        onWriteRefused(service, text);
        return;
    case QLowEnergyService::DescriptorReadError:
        onWriteFenceRead(service); // the write before it has been answered all the same
        return;
    case QLowEnergyService::CharacteristicReadError:
        return; // nothing here reads characteristics
    default:
        failServiceWork(service, text);
    }
}

void QtBleLink::onDescriptorWritten(QLowEnergyService* service,
                                    const QLowEnergyDescriptor& descriptor) {
    std::vector<PendingSubscription> done;
    std::erase_if(m_subscriptions, [&](PendingSubscription& pending) {
        if (pending.service != service || !(pending.cccd == descriptor))
            return false;
        done.push_back(std::move(pending));
        return true;
    });
    for (PendingSubscription& pending : done)
        deliver(std::move(pending.done), {});
}

std::vector<QtBleLink::ServiceReady> QtBleLink::takeWaiting(QLowEnergyService* service) {
    for (ServiceEntry& entry : m_services) {
        if (entry.service == service)
            return std::exchange(entry.waiting, {});
    }
    return {};
}

void QtBleLink::failServiceWork(QLowEnergyService* service, const QString& error) {
    std::vector<PendingSubscription> failed;
    std::erase_if(m_subscriptions, [&](PendingSubscription& pending) {
        if (pending.service != service)
            return false;
        failed.push_back(std::move(pending));
        return true;
    });
    for (PendingSubscription& pending : failed)
        deliver(std::move(pending.done), error);
    for (ServiceReady& then : takeWaiting(service))
        then(nullptr, error);
}

void QtBleLink::failAllServiceWork(const QString& error) {
    std::vector<ServiceReady> waiting;
    for (ServiceEntry& entry : m_services) {
        for (ServiceReady& then : std::exchange(entry.waiting, {}))
            waiting.push_back(std::move(then));
    }
    for (PendingSubscription& pending : std::exchange(m_subscriptions, {}))
        deliver(std::move(pending.done), error);
    for (ServiceReady& then : waiting)
        then(nullptr, error);
}

void QtBleLink::deliver(BleCentral::Done done, const QString& error) {
    if (!done)
        return;
    QMetaObject::invokeMethod(
        m_context, [done = std::move(done), error] { done(error); }, Qt::QueuedConnection);
}

void QtBleLink::deliverList(BleCentral::ListDone done, const QStringList& items,
                            const QString& error) {
    if (!done)
        return;
    QMetaObject::invokeMethod(
        m_context, [done = std::move(done), items, error] { done(items, error); },
        Qt::QueuedConnection);
}

void QtBleLink::emitLater(std::function<void()> emitter) {
    // Queued on the same context as the callbacks, so it arrives after them.
    QMetaObject::invokeMethod(
        m_context,
        [self = QPointer<QtBleLink>(this), emitter = std::move(emitter)] {
            if (self)
                emitter();
        },
        Qt::QueuedConnection);
}

QString QtBleLink::notOpenError() const {
    return QStringLiteral("Not connected to %1").arg(m_address);
}
