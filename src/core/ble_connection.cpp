// The link manager's connection half: the connect attempt with its limit, the connected
// sequence (service and characteristic discovery, notifications, queries) and the teardown.
#include "ble_manage.h"
#include "data_process.h"
#include "files.h"
#include "global.h"
#include "l10n.h"
#include "logging.h"
#include "screen_registry.h"
#include "timers.h"

#include <algorithm>

namespace {
const QString kSubscribeFailedToast = QStringLiteral("订阅特征值失败！");

// The 16-bit short UUID stands at characters 4 to 7 of a UUID built on the Bluetooth base UUID.
bool isMeterService(const QString& uuid) {
    return uuid.toUpper().mid(4, 4) == kMeterServiceShortUuid;
}

bool sameAddress(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}
} // namespace

void BleManager::connectDevice(const QString& address) {
    qCInfo(lcLink).noquote() << QStringLiteral("正在连接设备: ") + address;
    Global::isBleBusy = true;
    selectOuterSetState();
    setLabel(S::current().connecting(), kBleColorConnecting);
    // A direct reconnection has no scan to name the target.
    targetAddress = address;
    m_linkUp = false;
    onConnectionStateChange();

    const quint64 attempt = ++m_attemptGeneration;
    m_attemptOpen = true;
    m_central.connectToDevice(address, guarded([this, attempt](const QString& error) {
                                  // A call that ends after the limit no longer decides the attempt;
                                  // its connected event is still handled.
                                  if (attempt != m_attemptGeneration || !m_attemptOpen)
                                      return;
                                  m_attemptOpen = false;
                                  if (!error.isEmpty())
                                      failAttempt(error);
                              }));
    m_timers.singleShot(kConnectLimitMs, guarded([this, attempt] {
                            if (attempt != m_attemptGeneration || !m_attemptOpen)
                                return;
                            m_attemptOpen = false;
                            failAttempt(QStringLiteral("连接超时"));
                        }));
}

void BleManager::onConnectionStateChange() {
    // One subscription at a time: two would run the connected sequence twice.
    QObject::disconnect(connectionSubscription);
    const QString address = targetAddress.value_or(QString());
    connectionSubscription =
        QObject::connect(&m_central, &BleCentral::connectionStateChanged, this,
                         [this, address](const QString& eventAddress, bool connected) {
                             if (sameAddress(eventAddress, address))
                                 onConnectionState(connected);
                         });
}

void BleManager::onConnectionState(bool connected) {
    qCInfo(lcLink) << (connected ? "设备已连接" : "设备已断开");
    if (!connected) {
        _handleDisconnect();
        return;
    }
    if (m_linkUp)
        return;
    runConnectedSequence();
}

void BleManager::runConnectedSequence() {
    m_linkUp = true;
    m_attemptOpen = false;
    const quint64 link = ++m_linkGeneration;
    const QString address = targetAddress.value_or(QString());

    const auto entry = std::find_if(deviceList.cbegin(), deviceList.cend(),
                                    [&](const ScanResult& r) { return r.address == address; });
    connectedDevice =
        entry != deviceList.cend() ? *entry : ScanResult{address, QStringLiteral("N/A"), 0};
    qCInfo(lcLink).noquote() << QStringLiteral("最大MTU: ") +
                                    QString::number(m_central.maximumMtu(address));
    stopScan();
    _discoverServices(address, guarded([this, link](const QString& error) {
                          if (link != m_linkGeneration)
                              return; // the link went down while its services were listed
                          if (!error.isEmpty()) {
                              failDiscovery(error);
                              return;
                          }
                          finishConnectedSequence();
                      }));
}

void BleManager::finishConnectedSequence() {
    setLabel(S::current().connected(), kBleColorConnected);
    m_commands.showToast(S::current().bluetoothConnected());
    Global::isConnected = true;
    Global::isBleBusy = false;
    selectOuterSetState();
    qCInfo(lcLink) << "连接状态处理完成";
    selectShowProgress(false);
    selectOuterSetState();
    // Each connection starts a new recording.
    m_storage.createPointDataFile();
}

void BleManager::failAttempt(const QString& error) {
    Global::isBleBusy = false;
    selectOuterSetState();
    setLabel(S::current().notConnected(), kBleColorNotConnected);
    selectShowProgress(false);
    selectOuterSetState();
    connectedDevice.reset();
    disconnectDevice();
    // A late link still reports its connected event, which then completes the connection.
    onConnectionStateChange();
    qCWarning(lcLink).noquote() << QStringLiteral("连接失败: ") + error;
    m_commands.showToast(S::current().bluetoothDisconnected());
}

void BleManager::failDiscovery(const QString& error) {
    // The link is up but is no usable meter: close it and fail like a timed-out attempt. Our own
    // close is not a lost meter, so its disconnected event is not listened to.
    const QString address = targetAddress.value_or(QString());
    QObject::disconnect(connectionSubscription);
    connectionSubscription = {};
    cancelCharacteristicSubscription();
    m_linkUp = false;
    ++m_linkGeneration;
    Global::isConnected = false;
    connectedAddress.reset();

    Global::isBleBusy = false;
    selectOuterSetState();
    setLabel(S::current().notConnected(), kBleColorNotConnected);
    selectShowProgress(false);
    selectOuterSetState();
    connectedDevice.reset();
    if (!address.isEmpty())
        m_central.disconnectFromDevice(address, [](const QString& closeError) {
            if (!closeError.isEmpty())
                qCWarning(lcLink).noquote() << QStringLiteral("断开连接失败: ") + closeError;
        });
    qCWarning(lcLink).noquote() << QStringLiteral("连接失败: ") + error;
    m_commands.showToast(
        S::catalogueText("faildConnect", "Failed to connect the power meter, please reconnect!"));
}

void BleManager::_discoverServices(const QString& address, BleCentral::Done done) {
    const quint64 link = m_linkGeneration;
    m_central.services(
        address,
        guarded([this, address, link, done](const QStringList& services, const QString& error) {
            if (link != m_linkGeneration)
                return;
            if (!error.isEmpty()) {
                qCWarning(lcLink).noquote() << QStringLiteral("发现服务失败: ") + error;
                done(error);
                return;
            }
            discoverFrom(address, services, 0, false, link, done);
        }));
}

void BleManager::discoverFrom(const QString& address, const QStringList& services, qsizetype index,
                              bool found, quint64 link, const BleCentral::Done& done) {
    // Every service is examined, also after a match; characteristics are listed one service at
    // a time.
    for (; index < services.size(); ++index) {
        const QString& uuid = services.at(index);
        qCInfo(lcLink).noquote() << QStringLiteral("发现服务: ") + uuid;
        if (uuid.size() < 8) {
            const QString error = QStringLiteral("服务 UUID 无效: ") + uuid;
            qCWarning(lcLink).noquote() << QStringLiteral("发现服务失败: ") + error;
            done(error);
            return;
        }
        if (!isMeterService(uuid))
            continue;
        serviceUuid = uuid;
        qCInfo(lcLink).noquote() << QStringLiteral("发现目标服务 UUID: ") + uuid;
        m_central.characteristics(
            address, uuid,
            guarded([this, address, services, index, found, link,
                     done](const QStringList& characteristics, const QString& error) {
                if (link != m_linkGeneration)
                    return;
                if (!error.isEmpty()) {
                    qCWarning(lcLink).noquote() << QStringLiteral("发现服务失败: ") + error;
                    done(error);
                    return;
                }
                const bool here = examineCharacteristics(address, characteristics, link);
                discoverFrom(address, services, index + 1, found || here, link, done);
            }));
        return;
    }
    if (!found) {
        const QString error = QStringLiteral("未找到服务 FFF0 的特征值 fff1");
        qCWarning(lcLink).noquote() << QStringLiteral("发现服务失败: ") + error;
        done(error);
        return;
    }
    done({});
}

bool BleManager::examineCharacteristics(const QString& address, const QStringList& characteristics,
                                        quint64 link) {
    bool found = false;
    for (const QString& uuid : characteristics) {
        qCInfo(lcLink).noquote() << QStringLiteral("特征值: ") + uuid;
        if (uuid != kMeterCharacteristicUuid)
            continue;
        found = true;
        targetCharacteristic = uuid;
        characteristicUuid = uuid;
        qCInfo(lcLink).noquote() << QStringLiteral("发现目标特征值 UUID: ") + uuid;
        m_timers.singleShot(kSubscribeDelayMs, guarded([this, address, link] {
                                if (link != m_linkGeneration || !serviceUuid)
                                    return;
                                _setupCharacteristic(address, *serviceUuid);
                            }));
        Global::isConnected = true;
        connectedAddress = address;
        Global::isBleBusy = false;
        selectOuterSetState();
        setLabel(S::current().connected(), kBleColorCharacteristicFound);
    }
    return found;
}

void BleManager::_setupCharacteristic(const QString& address, const QString& service) {
    const quint64 link = m_linkGeneration;
    m_central.subscribe(
        address, service, kMeterCharacteristicUuid, guarded([this, link](const QString& error) {
            if (link != m_linkGeneration)
                return;
            if (!error.isEmpty()) {
                qCWarning(lcLink).noquote() << QStringLiteral("设置特征值失败: ") + error;
                m_commands.showToast(kSubscribeFailedToast);
                return;
            }
            QObject::disconnect(valueSubscription);
            valueSubscription =
                QObject::connect(&m_central, &BleCentral::valueChanged, this, &BleManager::onValue);
            m_timers.singleShot(kQueryDelayMs, guarded([this, link] {
                                    if (link == m_linkGeneration)
                                        m_commands.connectedCheckinfo();
                                }));
        }));
}

void BleManager::onValue(const QString& address, const QString& characteristic,
                         const QByteArray& value) {
    // Only the connected meter's characteristic speaks the meter's protocol.
    if (!connectedAddress || !sameAddress(address, *connectedAddress) ||
        characteristic.compare(kMeterCharacteristicUuid, Qt::CaseInsensitive) != 0)
        return;
    m_data.update(value);
}

void BleManager::_handleDisconnect() {
    connectedAddress.reset();
    targetAddress.reset();
    cancelCharacteristicSubscription();
    Global::isConnected = false;
    QObject::disconnect(connectionSubscription);
    connectionSubscription = {};
    m_linkUp = false;
    ++m_linkGeneration;
    // Half a reply from the lost link must not be glued to the next link's first line.
    m_data.clearPendingLine();
    m_data.endMeasurementRun();
    if (!Global::isManualDisconnect)
        connectedDevice.reset();
    Global::isManualDisconnect = false;
    Global::isBleBusy = false;

    Global::powerDisplay = QStringLiteral("---");
    setLabel(S::current().notConnected(), kBleColorNotConnected);
    m_commands.showToast(S::current().bluetoothDisconnected());

    // The meter's identity goes with the link; the range and the calibration table stay.
    for (QString* field :
         {&m_data.model, &m_data.hwVersion, &m_data.fwVersion, &m_data.serialNumber,
          &m_data.temperatureText, &m_data.valueFA, &m_data.valueFB, &m_data.valueFC,
          &m_data.valueFD, &m_data.valueFE, &m_data.valueFF, &m_data.valueFG})
        field->clear();
    if (Global::currentPageIndex == CalibratePageIndex) {
        if (ScreenState* calibration = selectCurrentInstance())
            calibration->updateCfa();
    }
    selectOuterSetState();
    qCInfo(lcLink) << "断开连接处理完成";
    selectShowProgress(false);

    QObject::disconnect(scanSubscription);
    scanSubscription = {};
}
