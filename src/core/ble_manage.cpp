// The link manager: initialisation, the connect button, scanning and disconnecting. Connecting
// is in ble_connection.cpp, the service and characteristic setup in ble_discovery.cpp, writing in
// ble_write.cpp.
#include "ble_manage.h"
#include "data_process.h"
#include "global.h"
#include "l10n.h"
#include "logging.h"
#include "screen_registry.h"
#include "timers.h"

#include <algorithm>
#include <iterator>

namespace {
// Fixed texts: they do not follow the interface language.
const QString kInitFailedTitle = QStringLiteral("蓝牙初始化失败");
const QString kInitFailedContent = QStringLiteral("可能您的电脑没有BLE蓝牙设备！");
const QString kInitFailedButton = QStringLiteral("关闭");
const QString kAdapterOffText =
    QStringLiteral("您的电脑没有蓝牙或者蓝牙没有打开，请在Windows系统设置中打开蓝牙！");
} // namespace

// The command helpers get writeData as their only way to the link, so their writes join this
// manager's queue.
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

// The decoder is not owned here and its sender holds a bare `this`. Clearing it keeps a later
// range query from reaching a destroyed manager.
BleManager::~BleManager() {
    m_data.setDelayedSender({});
}

void BleManager::showButton(LinkButton state) {
    // The label is looked up in the language current at the moment it is shown.
    struct Look {
        LinkButton state;
        QString (S::*text)() const;
        std::uint32_t color;
        bool busy;
    };
    // Each LinkButton value needs a row: the assertion below does nothing in release builds, and a
    // missing state would then read past the table.
    static constexpr Look kLooks[] = {
        {LinkButton::NotConnected, &S::notConnected, 0xFFDFA072, false},
        {LinkButton::Scanning, &S::scaning, 0xFFC436AA, true},
        {LinkButton::Connecting, &S::connecting, 0xFF188D3B, true},
        {LinkButton::CharacteristicFound, &S::connected, 0xFF1969E0, false},
        {LinkButton::Connected, &S::connected, 0xFF1888F1, false},
        {LinkButton::Disconnecting, &S::disConnecting, 0xFFD6945A, true},
        {LinkButton::Disconnected, &S::disConnected, 0xFFD6945A, false},
    };
    const auto look = std::find_if(std::cbegin(kLooks), std::cend(kLooks),
                                   [state](const Look& l) { return l.state == state; });
    Q_ASSERT(look != std::cend(kLooks));
    // All three fields are set before the redraw, so the screen never shows the label of one state
    // with the colour of another.
    Global::meter().bleState = (S::current().*(look->text))();
    Global::meter().bleBtColor = look->color;
    Global::meter().isBleBusy = look->busy;
    selectOuterSetState();
}

// Returns before the central is ready; success is known only in the callback, which sets
// isInitialized and emits initialized().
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
        // A second init() made before the first one's callback passes the check at the top, so
        // this callback can run twice. The test keeps one subscription, otherwise each adapter
        // change would be reported twice.
        if (!m_adapterSubscription)
            m_adapterSubscription = QObject::connect(&m_central, &BleCentral::adapterStateChanged,
                                                     this, &BleManager::onAdapterState);
        emit initialized();
    }));
}

// Any state other than On logs and emits the warning. The link's own state is left alone here.
void BleManager::onAdapterState(AdapterState state) {
    qCInfo(lcLink).noquote() << QStringLiteral("蓝牙状态: ") + adapterStateName(state);
    if (state == AdapterState::On)
        return;
    qCWarning(lcLink).noquote() << kAdapterOffText;
    emit adapterWarning(kAdapterOffText);
}

bool BleManager::autoConnectBle() {
    // Counted before the branch, so any new press also cancels the delayed label of an earlier
    // disconnect.
    const quint64 press = ++m_pressGeneration;
    emit connectPressed();
    if (Global::meter().isConnected) {
        disconnectOnPress(press);
        return false;
    }
    Global::meter().isManualDisconnect = false;
    selectShowProgress(true);
    // The remembered meter wins over the fixed address, and a scan is the last choice.
    // connectedDevice survives a manual disconnect but is cleared by a lost link, a failed attempt
    // or a new scan.
    if (connectedDevice) {
        connectDevice(connectedDevice->address);
    } else if (!m_ownAddress.isEmpty()) {
        connectDevice(m_ownAddress);
    } else {
        qCInfo(lcLink) << "开始扫描蓝牙";
        showButton(LinkButton::Scanning);
        startScan(kScanDurationMs);
    }
    return true;
}

// The close is asynchronous: this sets the button and flags at once, while _handleDisconnect does
// the full teardown when the disconnected event arrives.
void BleManager::disconnectOnPress(quint64 press) {
    showButton(LinkButton::Disconnecting);
    // Must be set before the close, because _handleDisconnect reads it to tell a wanted disconnect
    // from a lost meter, and then clears it.
    Global::meter().isManualDisconnect = true;
    cancelCharacteristicSubscription();
    // Half a reply cut off by the disconnect must not be glued to the next link's first line.
    m_data.clearPendingLine();
    m_data.endMeasurementRun();
    disconnectDevice();
    qCInfo(lcLink) << "手动断开蓝牙：";
    // Cleared without waiting for the event, so that a quick second press connects instead of
    // disconnecting again.
    Global::meter().isConnected = false;
    m_timers.singleShot(kDisconnectLabelDelayMs,
                        guarded([this, press] { onDisconnectLabelDue(press); }));
}

// With no connected address, `done` is called at once with an empty error, so a caller waiting for
// it is not held up.
void BleManager::closeForExit(BleCentral::Done done) {
    Global::meter().isManualDisconnect = true;
    disconnectDevice(std::move(done));
}

// If press 7 disconnects and press 8 follows within 500 ms, the timer of 7 finds 8 and leaves the
// label as it is.
void BleManager::onDisconnectLabelDue(quint64 press) {
    // A press in the meantime (a quick reconnect) owns the label now.
    if (press == m_pressGeneration)
        showButton(LinkButton::Disconnected);
}

// Starts from nothing: the results, the target and the remembered meter are forgotten.
// onScanTimeout relies on the cleared target to tell that no meter was found.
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

// Also called when no scan is under way, as from runConnectedSequence. It does not cancel the
// scan's timer, which still fires and calls this again.
void BleManager::stopScan() {
    m_central.stopScan();
    QObject::disconnect(scanSubscription);
    scanSubscription = {};
    qCInfo(lcLink) << "停止扫描";
}

// Nameless devices are neither listed nor considered. The first named meter not held elsewhere
// ends the scan and is connected.
void BleManager::onScanResult(const ScanResult& result) {
    if (result.name.isEmpty())
        return;
    qCInfo(lcLink).noquote() << QStringLiteral("发现设备: ") + result.name + QStringLiteral(" (") +
                                    result.address + QLatin1Char(')');
    // A repeated address keeps its first entry but still passes through the checks below, so a
    // meter that was held elsewhere can be taken on a later sighting once it is free.
    const bool known =
        std::any_of(deviceList.cbegin(), deviceList.cend(),
                    [&](const ScanResult& r) { return r.address == result.address; });
    if (!known)
        deviceList.append(result);
    if (!result.name.contains(kMeterNamePart, Qt::CaseSensitive))
        return;
    if (m_heldElsewhere && m_heldElsewhere(result.address))
        return;
    // Comes before the connection, so that another advertisement cannot start a second attempt.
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
    // The flag is needed beside the target: if a meter is found after 2 s and its link is lost
    // after 8 s, _handleDisconnect has cleared targetAddress, yet at 12 s the user must not be
    // told that no meter was found.
    if (targetAddress || m_scanFoundMeter)
        return;
    showButton(LinkButton::NotConnected);
    selectShowProgress(false);
    m_commands.showToast(S::current().deviceNotFound());
    emit meterNotFound();
}

// Only a link whose characteristic was found has a connected address. Without one nothing is asked
// of the central, and `done` reports success.
void BleManager::disconnectDevice(BleCentral::Done done) {
    if (!connectedAddress) {
        if (done)
            done({});
        return;
    }
    // Copied because connectedAddress may be cleared or belong to another link by the time the
    // reply comes.
    const QString address = *connectedAddress;
    m_central.disconnectFromDevice(address, guarded([this, address, done](const QString& error) {
                                       onDisconnected(address, done, error);
                                   }));
}

void BleManager::onDisconnected(const QString& address, const BleCentral::Done& done,
                                const QString& error) {
    // After a failed close connectedAddress is left as it is, so the disconnect can be tried
    // again.
    if (!error.isEmpty()) {
        qCWarning(lcLink).noquote() << QStringLiteral("断开连接失败: ") + error;
        if (done)
            done(error);
        return;
    }
    // The connection-state subscription stays until the interface reports the link closed: that
    // event is what _handleDisconnect runs on.
    if (connectedAddress == address)
        connectedAddress.reset();
    qCInfo(lcLink) << "断开连接";
    if (done)
        done({});
}

// Stops delivery to onValue on this side only; nothing is sent to the meter. Calling it without a
// subscription does no harm.
void BleManager::cancelCharacteristicSubscription() {
    QObject::disconnect(valueSubscription);
    valueSubscription = {};
}
