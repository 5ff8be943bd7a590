// The link manager: initialisation, the connect button, scanning and disconnecting. Connecting
// and the characteristic setup are in ble_connection.cpp, writing in ble_write.cpp.
#include "ble_manage.h"
#include "data_process.h"
#include "global.h"
#include "l10n.h"
#include "logging.h"
#include "screen_registry.h"
#include "timers.h"

#include <algorithm>

namespace {
// Fixed texts: they do not follow the interface language.
const QString kInitFailedTitle = QStringLiteral("蓝牙初始化失败");
const QString kInitFailedContent = QStringLiteral("可能您的电脑没有BLE蓝牙设备！");
const QString kInitFailedButton = QStringLiteral("关闭");
const QString kAdapterOffText =
    QStringLiteral("您的电脑没有蓝牙或者蓝牙没有打开，请在Windows系统设置中打开蓝牙！");
} // namespace

BleManager::BleManager(BleCentral& central, Data& data, DataStorage& storage, Timers& timers,
                       Notifier& notifier, QObject* parent)
    : QObject(parent), m_central(central), m_data(data), m_storage(storage), m_timers(timers),
      m_commands(data, timers, notifier, [this](const QByteArray& bytes, BleCentral::Done done) {
          writeData(bytes, std::move(done));
      }) {
    // The decoder re-queries the range through the link.
    m_data.setDelayedSender([this](const QString& text, int milliseconds) {
        m_commands.sendStringDelay(text, milliseconds);
    });
}

BleManager::~BleManager() {
    m_data.setDelayedSender({});
}

void BleManager::setLabel(const QString& text, std::uint32_t color) {
    Global::bleState = text;
    Global::bleBtColor = color;
    selectOuterSetState();
}

void BleManager::init() {
    if (isInitialized) {
        qCInfo(lcLink) << "蓝牙已初始化，跳过初始化";
        return;
    }
    const QString location = m_central.serviceLocation();
    qCInfo(lcLink).noquote() << QStringLiteral("服务路径: ") + location +
                                    QStringLiteral(", 开始初始化...");
    m_central.initialize(guarded([this](const QString& error) {
        if (!error.isEmpty()) {
            // isInitialized stays clear, so the next home screen tries again.
            qCWarning(lcLink).noquote() << QStringLiteral("蓝牙初始化失败: ") + error;
            emit initFailed(kInitFailedTitle, kInitFailedContent, kInitFailedButton);
            return;
        }
        isInitialized = true;
        qCInfo(lcLink).noquote() << QStringLiteral("蓝牙版本: ") + m_central.version();
        if (!m_adapterSubscription)
            m_adapterSubscription = QObject::connect(&m_central, &BleCentral::adapterStateChanged,
                                                     this, &BleManager::onAdapterState);
    }));
}

void BleManager::onAdapterState(AdapterState state) {
    qCInfo(lcLink).noquote() << QStringLiteral("蓝牙状态: ") + adapterStateName(state);
    if (state == AdapterState::On)
        return;
    qCWarning(lcLink).noquote() << kAdapterOffText;
    emit adapterWarning(kAdapterOffText);
}

bool BleManager::autoConnectBle() {
    const quint64 press = ++m_pressGeneration;
    Global::isBleBusy = true;
    selectOuterSetState();

    if (Global::isConnected) {
        setLabel(S::current().disConnecting(), kBleColorDisconnecting);
        Global::isManualDisconnect = true;
        Global::isBleBusy = true;
        selectOuterSetState();
        cancelCharacteristicSubscription();
        // Half a reply cut off by the disconnect must not be glued to the next link's first line.
        m_data.clearPendingLine();
        m_data.endMeasurementRun();
        disconnectDevice();
        qCInfo(lcLink) << "手动断开蓝牙：";
        Global::isConnected = false;
        m_timers.singleShot(kDisconnectLabelDelayMs, guarded([this, press] {
                                // A press in the meantime (a quick reconnect) owns the label now.
                                if (press != m_pressGeneration)
                                    return;
                                setLabel(S::current().disConnected(), kBleColorDisconnecting);
                                Global::isBleBusy = false;
                                selectOuterSetState();
                            }));
        return false;
    }

    Global::isManualDisconnect = false;
    selectShowProgress(true);
    if (!connectedDevice) {
        qCInfo(lcLink) << "开始扫描蓝牙";
        setLabel(S::current().scaning(), kBleColorScanning);
        startScan(kScanDurationMs);
    } else {
        connectDevice(connectedDevice->address);
    }
    return true;
}

void BleManager::startScan(int durationMs) {
    stopScan();
    deviceList.clear();
    targetAddress.reset();
    connectedDevice.reset();
    m_scanFoundMeter = false;
    m_central.startScan();
    qCInfo(lcLink) << "开始扫描";
    scanSubscription =
        QObject::connect(&m_central, &BleCentral::scanResult, this, &BleManager::onScanResult);
    const quint64 scan = ++m_scanGeneration;
    m_timers.singleShot(durationMs, guarded([this, scan] { onScanTimeout(scan); }));
}

void BleManager::stopScan() {
    m_central.stopScan();
    QObject::disconnect(scanSubscription);
    scanSubscription = {};
    qCInfo(lcLink) << "停止扫描";
}

void BleManager::onScanResult(const ScanResult& result) {
    if (result.name.isEmpty())
        return;
    qCInfo(lcLink).noquote() << QStringLiteral("发现设备: ") + result.name + QStringLiteral(" (") +
                                    result.address + QLatin1Char(')');
    const bool known =
        std::any_of(deviceList.cbegin(), deviceList.cend(),
                    [&](const ScanResult& r) { return r.address == result.address; });
    if (!known)
        deviceList.append(result);
    if (!result.name.contains(kMeterNamePart, Qt::CaseSensitive))
        return;
    stopScan();
    m_scanFoundMeter = true;
    targetAddress = result.address;
    connectDevice(result.address);
}

void BleManager::onScanTimeout(quint64 scanGeneration) {
    if (scanGeneration != m_scanGeneration) {
        // A later scan owns the adapter now; its own timer ends it.
        qCInfo(lcLink) << "an earlier scan's time is up; the current scan goes on";
        return;
    }
    stopScan();
    qCInfo(lcLink) << "扫描时间到，停止扫描";
    if (targetAddress || m_scanFoundMeter)
        return;
    setLabel(S::current().notConnected(), kBleColorNotConnected);
    Global::isBleBusy = false;
    selectOuterSetState();
    selectShowProgress(false);
    m_commands.showToast(S::current().deviceNotFound());
}

void BleManager::disconnectDevice(BleCentral::Done done) {
    if (!connectedAddress) {
        if (done)
            done({});
        return;
    }
    const QString address = *connectedAddress;
    m_central.disconnectFromDevice(address, guarded([this, address, done](const QString& error) {
                                       if (!error.isEmpty()) {
                                           qCWarning(lcLink).noquote()
                                               << QStringLiteral("断开连接失败: ") + error;
                                           if (done)
                                               done(error);
                                           return;
                                       }
                                       // The connection-state subscription stays until the
                                       // interface reports the link closed: that event is what
                                       // _handleDisconnect runs on.
                                       if (connectedAddress == address)
                                           connectedAddress.reset();
                                       qCInfo(lcLink) << "断开连接";
                                       if (done)
                                           done({});
                                   }));
}

void BleManager::cancelCharacteristicSubscription() {
    QObject::disconnect(valueSubscription);
    valueSubscription = {};
}
