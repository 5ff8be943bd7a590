// The services of a QtBleLink: made and discovered on first use, then their characteristics,
// notifications and errors.
#include "qt_ble_link.h"

#include "logging.h"
#include "qt_ble_link_names.h"

#include <QLowEnergyCharacteristic>
#include <utility>

using qtblelink::enumKey;
using qtblelink::uuidText;

namespace {

// Two bytes, the 16-bit value 1 sent low byte first, which sets the notification bit of the
// descriptor.
const QByteArray kNotificationsOn = QByteArray::fromHex("0100");

} // namespace

// The lambda may run inside this call, when the details are already known, or after discovery.
// Both paths answer through deliverList(), which queues, so the caller sees no difference.
void QtBleLink::characteristics(const QString& service, BleCentral::ListDone done) {
    withService(service, [this, done](QLowEnergyService* found, const QString& error) {
        if (!found) {
            deliverList(done, {}, error);
            return;
        }
        QStringList texts;
        for (const QLowEnergyCharacteristic& characteristic : found->characteristics())
            texts.append(uuidText(characteristic.uuid()));
        // A service without characteristics is a success: an empty list with an empty error.
        deliverList(done, texts, {});
    });
}

// An invalid return value means that `done` has already been given its error, so the caller must
// simply return; answering again would break the exactly-once rule.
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
        // A characteristic without this descriptor offers no way to switch notifications on, so
        // the request ends here instead of waiting for a write that cannot be made.
        if (!cccd.isValid()) {
            deliver(done, QStringLiteral("Characteristic %1 of %2 cannot notify")
                              .arg(characteristic, m_address));
            return;
        }
        // Recorded before the write, because writeDescriptor() can signal an error before it
        // returns and failServiceWork() only answers subscriptions it finds in this list.
        m_subscriptions.push_back({found, cccd, done});
        found->writeDescriptor(cccd, kNotificationsOn);
    });
}

// `then` runs exactly once, but possibly before this returns, so it must queue its answers through
// deliver() or deliverList() rather than call the user's callback directly.
void QtBleLink::withService(const QString& service, ServiceReady then) {
    if (m_phase != Phase::Open) {
        then(nullptr, notOpenError());
        return;
    }
    const QBluetoothUuid uuid(service);
    // Text that is not a UUID parses to a null one and gets the same answer as a service the
    // device did not list.
    if (uuid.isNull() || !m_serviceOrder.contains(uuid)) {
        then(nullptr, QStringLiteral("%1 has no service %2").arg(m_address, service));
        return;
    }
    // Keyed by the parsed UUID, so upper-case and lower-case spellings share one service object.
    // The first use inserts an entry with a null service; if creation fails it stays null and the
    // next request tries again.
    ServiceEntry& entry = m_services[uuidText(uuid)];
    if (!entry.service)
        entry.service = createService(uuid);
    if (!entry.service) {
        then(nullptr, QStringLiteral("Service %1 of %2 cannot be used").arg(service, m_address));
        return;
    }

    // Callbacks run from inside discoverDetails() may add entries to m_services and so invalidate
    // `entry`; the copied pointer stays usable.
    QLowEnergyService* target = entry.service;
    switch (target->state()) {
    case QLowEnergyService::RemoteServiceDiscovered:
        then(target, {});
        return;
    // Joins the discovery another request has started; onServiceState() or a failure releases all
    // its waiters together.
    case QLowEnergyService::RemoteServiceDiscovering:
        entry.waiting.push_back(std::move(then));
        return;
    case QLowEnergyService::RemoteService:
        // Queued before the discovery starts, otherwise one that finishes inside the call would
        // find no waiter and this request would hang.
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

// The link is the parent, so the object lives as long as the link. Each handler that needs it
// captures the pointer, which is how pending work is matched to its service.
QLowEnergyService* QtBleLink::createService(const QBluetoothUuid& uuid) {
    QLowEnergyService* created = m_controller->createServiceObject(uuid, this);
    if (!created)
        return nullptr;
    connect(
        created, &QLowEnergyService::stateChanged, this,
        [this, created](QLowEnergyService::ServiceState state) { onServiceState(created, state); });
    connect(
        created, &QLowEnergyService::errorOccurred, this,
        [this, created](QLowEnergyService::ServiceError error) { onServiceError(created, error); });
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
    return created;
}

// Discovery done and service lost are the two outcomes that settle waiting work; the states in
// between are ignored.
void QtBleLink::onServiceState(QLowEnergyService* service, QLowEnergyService::ServiceState state) {
    if (state == QLowEnergyService::RemoteServiceDiscovered) {
        // takeWaiting() empties the entry first, so a request made from inside `then` cannot
        // change the list being walked.
        for (ServiceReady& then : takeWaiting(service))
            then(service, {});
    } else if (state == QLowEnergyService::InvalidService) {
        const QString error = QStringLiteral("Service %1 of %2 is no longer available")
                                  .arg(uuidText(service->serviceUuid()), m_address);
        // Writes sit in a queue of their own that failServiceWork() does not touch, so they are
        // failed separately.
        failWrites(service, error);
        failServiceWork(service, error);
    }
}

void QtBleLink::onServiceError(QLowEnergyService* service, QLowEnergyService::ServiceError error) {
    const QString text = QStringLiteral("Service %1 of %2 failed: %3")
                             .arg(uuidText(service->serviceUuid()), m_address, enumKey(error));
    qCWarning(lcLink).noquote() << text;
    // Errors are sorted by the operation they belong to: a refused write must not fail
    // subscriptions or discovery waiters of the same service, which may still succeed.
    switch (error) {
    case QLowEnergyService::CharacteristicWriteError:
        onWriteRefused(service, text);
        return;
    case QLowEnergyService::DescriptorReadError:
        onWriteFenceRead(service); // the write before it has been answered all the same
        return;
    case QLowEnergyService::CharacteristicReadError:
        return; // nothing here reads characteristics
    // A failed descriptor write lands here too. The error does not say which descriptor it was, so
    // all pending subscriptions of this service fail with it.
    default:
        failServiceWork(service, text);
    }
}

// Answers every pending subscription to this descriptor. If two subscribe() calls for one
// characteristic are waiting, the first confirmation completes both, and the second finds nothing
// left to answer.
void QtBleLink::onDescriptorWritten(QLowEnergyService* service,
                                    const QLowEnergyDescriptor& descriptor) {
    std::vector<PendingSubscription> done;
    // Both tests are needed: another service may have a subscription pending at the same time, and
    // so may another characteristic of this one.
    std::erase_if(m_subscriptions, [&](PendingSubscription& pending) {
        if (pending.service != service || !(pending.cccd == descriptor))
            return false;
        done.push_back(std::move(pending));
        return true;
    });
    for (PendingSubscription& pending : done)
        deliver(std::move(pending.done), {});
}

// Hands over the waiters and leaves the entry empty, so each runs once. The result is empty when
// no entry holds this service.
std::vector<QtBleLink::ServiceReady> QtBleLink::takeWaiting(QLowEnergyService* service) {
    for (ServiceEntry& entry : m_services) {
        if (entry.service == service)
            return std::exchange(entry.waiting, {});
    }
    return {};
}

// Subscriptions are answered directly, while discovery waiters are run with a null service and
// pass the error on to their own callers. The service object stays in its entry.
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

// Covers the subscriptions and discovery waiters of all services, not the writes, which
// handleClosed() fails itself beforehand.
void QtBleLink::failAllServiceWork(const QString& error) {
    // Collected first and run last, so that no waiter runs while m_services is being walked; one
    // that inserted a service there would invalidate the iteration.
    std::vector<ServiceReady> waiting;
    for (ServiceEntry& entry : m_services) {
        for (ServiceReady& then : std::exchange(entry.waiting, {}))
            waiting.push_back(std::move(then));
    }
    // Swapping in an empty list before answering means that a second failure, such as the link
    // closing after a controller error, finds nothing to answer twice.
    for (PendingSubscription& pending : std::exchange(m_subscriptions, {}))
        deliver(std::move(pending.done), error);
    for (ServiceReady& then : waiting)
        then(nullptr, error);
}
