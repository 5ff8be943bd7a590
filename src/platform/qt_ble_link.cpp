#include "qt_ble_link.h"

#include "logging.h"
#include "qt_ble_link_names.h"

#include <QPointer>
#include <utility>

using qtblelink::enumKey;

namespace {

// The ATT default, used while the stack does not tell the negotiated value (BlueZ never does
// for a central).
constexpr int kDefaultMtu = 23;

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
