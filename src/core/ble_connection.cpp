// The link manager's connection half: the connect attempt with its limit, the connected
// sequence and the teardown. Service and characteristic discovery, notifications and the
// queries are in ble_discovery.cpp.
#include "ble_manage.h"
#include "ble_matching.h"
#include "data_process.h"
#include "files.h"
#include "global.h"
#include "l10n.h"
#include "logging.h"
#include "screen_registry.h"
#include "timers.h"

#include <algorithm>

void BleManager::connectDevice(const QString& address) {
    qCInfo(lcLink).noquote() << QStringLiteral("正在连接设备: ") + address;
    showButton(LinkButton::Connecting);
    // A direct reconnection has no scan to name the target.
    targetAddress = address;
    m_linkUp = false;
    onConnectionStateChange();

    const quint64 attempt = ++m_attemptGeneration;
    m_attemptOpen = true;
    m_central.connectToDevice(address, guarded([this, attempt](const QString& error) {
                                  onConnectResult(attempt, error);
                              }));
    m_timers.singleShot(kConnectLimitMs, guarded([this, attempt] { onConnectLimit(attempt); }));
}

void BleManager::onConnectResult(quint64 attempt, const QString& error) {
    // A call that ends after the limit no longer decides the attempt; its connected event is
    // still handled.
    if (closeAttempt(attempt) && !error.isEmpty())
        failConnectCall(error);
}

void BleManager::onConnectLimit(quint64 attempt) {
    if (closeAttempt(attempt))
        failConnectCall(QStringLiteral("连接超时"));
}

bool BleManager::closeAttempt(quint64 attempt) {
    if (attempt != m_attemptGeneration || !m_attemptOpen)
        return false;
    m_attemptOpen = false;
    return true;
}

void BleManager::onConnectionStateChange() {
    // One subscription at a time: two would run the connected sequence twice.
    QObject::disconnect(connectionSubscription);
    const QString address = targetAddress.value_or(QString());
    connectionSubscription =
        QObject::connect(&m_central, &BleCentral::connectionStateChanged, this,
                         [this, address](const QString& eventAddress, bool connected) {
                             if (blelink::sameAddress(eventAddress, address))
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
                          onServicesDiscovered(link, error);
                      }));
}

void BleManager::onServicesDiscovered(quint64 link, const QString& error) {
    if (link != m_linkGeneration)
        return; // the link went down while its services were listed
    if (!error.isEmpty()) {
        failDiscovery(error);
        return;
    }
    finishConnectedSequence();
}

void BleManager::finishConnectedSequence() {
    Global::meter().isConnected = true;
    showButton(LinkButton::Connected);
    m_commands.showToast(S::current().bluetoothConnected());
    qCInfo(lcLink) << "连接状态处理完成";
    selectShowProgress(false);
    // Each connection starts a new recording (and a new run, unless the run waits for this link
    // to come back).
    m_data.setMeterAddress(connectedAddress.value_or(QString()));
    m_storage.createPointDataFile();
    emit linkReady(connectedAddress.value_or(QString()));
}

// The connect call failed or the limit passed first.
void BleManager::failConnectCall(const QString& error) {
    failAttempt(error, S::current().bluetoothDisconnected());
    disconnectDevice();
    // A late link still reports its connected event, which then completes the connection.
    onConnectionStateChange();
}

void BleManager::failDiscovery(const QString& error) {
    // The link is up but is no usable meter: close it and fail like a timed-out attempt. Our own
    // close is not a lost meter, so its disconnected event is not listened to.
    const QString address = targetAddress.value_or(QString());
    markLinkDown();
    failAttempt(error, S::catalogueText("faildConnect",
                                        "Failed to connect the power meter, please reconnect!"));
    if (address.isEmpty())
        return;
    m_central.disconnectFromDevice(address, [](const QString& closeError) {
        if (!closeError.isEmpty())
            qCWarning(lcLink).noquote() << QStringLiteral("断开连接失败: ") + closeError;
    });
}

// An attempt that ends without a usable link: the button is ready again and the remembered
// meter is forgotten, so the next press scans.
void BleManager::failAttempt(const QString& error, const QString& toast) {
    showButton(LinkButton::NotConnected);
    selectShowProgress(false);
    connectedDevice.reset();
    qCWarning(lcLink).noquote() << QStringLiteral("连接失败: ") + error;
    m_commands.showToast(toast);
    emit connectFailed(error);
}

// Nothing of the link that was is used any more: no commands, no notifications, no
// connection-state events, and its pending 200 ms and 4 s steps do nothing.
void BleManager::markLinkDown() {
    connectedAddress.reset();
    cancelCharacteristicSubscription();
    Global::meter().isConnected = false;
    QObject::disconnect(connectionSubscription);
    connectionSubscription = {};
    m_linkUp = false;
    ++m_linkGeneration;
}

void BleManager::_handleDisconnect() {
    markLinkDown();
    targetAddress.reset();
    // Half a reply from the lost link must not be glued to the next link's first line.
    m_data.clearPendingLine();
    const bool lost = !Global::meter().isManualDisconnect;
    // A lost link may come back by itself: the run waits, and the reconnector ends it when it
    // does not try.
    if (lost)
        m_data.interruptMeasurementRun();
    else
        m_data.endMeasurementRun();
    if (!Global::meter().isManualDisconnect)
        connectedDevice.reset();
    Global::meter().isManualDisconnect = false;

    Global::meter().powerDisplay = Global::meter().meterDisplay = QStringLiteral("---");
    showButton(LinkButton::NotConnected);
    m_commands.showToast(S::current().bluetoothDisconnected());
    forgetMeterIdentity();
    qCInfo(lcLink) << "断开连接处理完成";
    selectShowProgress(false);

    QObject::disconnect(scanSubscription);
    scanSubscription = {};
    // Last: a listener may start connecting again at once.
    emit linkClosed(lost);
}

// The meter's identity goes with the link; the range and the calibration table stay.
void BleManager::forgetMeterIdentity() {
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
}
