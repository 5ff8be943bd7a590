// The link manager's setup of a made link: the meter's service and characteristic, its
// notifications 200 ms after the characteristic was found and the queries 4 s after that.
#include "ble_manage.h"
#include "ble_matching.h"
#include "data_process.h"
#include "global.h"
#include "logging.h"
#include "timers.h"

namespace {
const QString kSubscribeFailedToast = QStringLiteral("订阅特征值失败！");

// Ends a run with an error. `done` is called untested, so a run must be started with a callable
// one; for runConnectedSequence it leads to failDiscovery, which closes the link.
void failServiceDiscovery(const BleCentral::Done& done, const QString& error) {
    qCWarning(lcLink).noquote() << QStringLiteral("发现服务失败: ") + error;
    done(error);
}
} // namespace

// One run through the services of a link; characteristics are listed one service at a time.
struct BleManager::ServiceDiscovery {
    QString address;
    // Value of m_linkGeneration when the run began; a reply that finds another value belongs to a
    // link that is gone.
    quint64 link = 0;
    QStringList services;
    // Index of the service being examined. It stays put while that service's characteristics are
    // listed.
    qsizetype next = 0;
    // Set by the first matching characteristic and kept, so later services without one do not turn
    // the run into a failure.
    bool found = false;
    BleCentral::Done done;
};

// Starts a run and returns at once; the rest happens in the central's callbacks, which share
// ownership of the run's state. The link generation is taken here, so the caller must have bumped
// it for the new link first, as runConnectedSequence does.
void BleManager::_discoverServices(const QString& address, BleCentral::Done done) {
    auto discovery = std::make_shared<ServiceDiscovery>();
    discovery->address = address;
    discovery->link = m_linkGeneration;
    discovery->done = std::move(done);
    m_central.services(
        address, guarded([this, discovery](const QStringList& services, const QString& error) {
            onServicesListed(discovery, services, error);
        }));
}

void BleManager::onServicesListed(const std::shared_ptr<ServiceDiscovery>& discovery,
                                  const QStringList& services, const QString& error) {
    // A stale reply ends the run without calling `done`. onServicesDiscovered would ignore the
    // result anyway, by the same generation check.
    if (discovery->link != m_linkGeneration)
        return;
    if (!error.isEmpty()) {
        failServiceDiscovery(discovery->done, error);
        return;
    }
    discovery->services = services;
    discoverNextService(discovery);
}

// Resumes at `next`, passes over other services and returns at a meter service to wait for its
// characteristics. With three services and the match at index 1, the first call returns with next
// = 1, the reply raises it to 2, and the second call runs to 3 and reports the result. An empty
// list goes straight to the not-found error.
void BleManager::discoverNextService(const std::shared_ptr<ServiceDiscovery>& discovery) {
    // Every service is examined, also after a match.
    for (; discovery->next < discovery->services.size(); ++discovery->next) {
        const QString& uuid = discovery->services.at(discovery->next);
        qCInfo(lcLink).noquote() << QStringLiteral("发现服务: ") + uuid;
        // One malformed UUID fails the whole run, even when the characteristic was already found
        // in an earlier service.
        if (uuid.size() < 8) {
            failServiceDiscovery(discovery->done, QStringLiteral("服务 UUID 无效: ") + uuid);
            return;
        }
        if (!blelink::isMeterService(uuid))
            continue;
        // Kept for onSubscribeDue, which needs the service 200 ms later.
        serviceUuid = uuid;
        qCInfo(lcLink).noquote() << QStringLiteral("发现目标服务 UUID: ") + uuid;
        m_central.characteristics(
            discovery->address, uuid,
            guarded([this, discovery](const QStringList& characteristics, const QString& error) {
                onCharacteristicsListed(discovery, characteristics, error);
            }));
        return;
    }
    if (!discovery->found) {
        failServiceDiscovery(discovery->done, QStringLiteral("未找到服务 FFF0 的特征值 fff1"));
        return;
    }
    discovery->done({});
}

void BleManager::onCharacteristicsListed(const std::shared_ptr<ServiceDiscovery>& discovery,
                                         const QStringList& characteristics, const QString& error) {
    if (discovery->link != m_linkGeneration)
        return;
    if (!error.isEmpty()) {
        failServiceDiscovery(discovery->done, error);
        return;
    }
    for (const QString& uuid : characteristics) {
        qCInfo(lcLink).noquote() << QStringLiteral("特征值: ") + uuid;
        // This match is exact, including case, while onValue ignores case.
        if (uuid != kMeterCharacteristicUuid)
            continue;
        discovery->found = true;
        onCharacteristicFound(discovery->address, uuid, discovery->link);
    }
    // Only now is the service finished: the return in discoverNextService skipped the loop's own
    // increment, and without this step the same service would be listed again without end.
    ++discovery->next;
    discoverNextService(discovery);
}

// Makes the link usable before the remaining services are examined: from here a press of the
// button disconnects, and disconnectDevice and onValue have an address to work with.
void BleManager::onCharacteristicFound(const QString& address, const QString& uuid, quint64 link) {
    targetCharacteristic = uuid;
    characteristicUuid = uuid;
    qCInfo(lcLink).noquote() << QStringLiteral("发现目标特征值 UUID: ") + uuid;
    m_timers.singleShot(kSubscribeDelayMs,
                        guarded([this, address, link] { onSubscribeDue(address, link); }));
    Global::meter().isConnected = true;
    connectedAddress = address;
    showButton(LinkButton::CharacteristicFound);
}

void BleManager::onSubscribeDue(const QString& address, quint64 link) {
    // markLinkDown leaves serviceUuid set, so the generation check is what stops a step left over
    // from a closed link.
    if (link == m_linkGeneration && serviceUuid)
        _setupCharacteristic(address, *serviceUuid);
}

void BleManager::_setupCharacteristic(const QString& address, const QString& service) {
    const quint64 link = m_linkGeneration;
    m_central.subscribe(address, service, kMeterCharacteristicUuid,
                        guarded([this, link](const QString& error) { onSubscribed(link, error); }));
}

// On failure the link stays up, but this call connects no value handler and schedules no queries.
void BleManager::onSubscribed(quint64 link, const QString& error) {
    if (link != m_linkGeneration)
        return;
    if (!error.isEmpty()) {
        qCWarning(lcLink).noquote() << QStringLiteral("设置特征值失败: ") + error;
        m_commands.showToast(kSubscribeFailedToast);
        return;
    }
    // Dropping the earlier connection keeps one handler; with two, each notification would be fed
    // to the decoder twice.
    QObject::disconnect(valueSubscription);
    valueSubscription =
        QObject::connect(&m_central, &BleCentral::valueChanged, this, &BleManager::onValue);
    // The 4 s count from the successful subscription, not from the moment the characteristic was
    // found.
    m_timers.singleShot(kQueryDelayMs, guarded([this, link] { runQueries(link); }));
}

void BleManager::runQueries(quint64 link) {
    if (link == m_linkGeneration)
        m_commands.connectedCheckinfo();
}

void BleManager::onValue(const QString& address, const QString& characteristic,
                         const QByteArray& value) {
    // Only the connected meter's characteristic speaks the meter's protocol.
    if (!connectedAddress || !blelink::sameAddress(address, *connectedAddress) ||
        characteristic.compare(kMeterCharacteristicUuid, Qt::CaseInsensitive) != 0)
        return;
    m_data.update(value);
}
