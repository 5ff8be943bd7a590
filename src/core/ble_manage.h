#pragma once
#include "ble_central.h"
#include "command_helpers.h"

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>

class Data;
class DataStorage;
class Notifier;
class Timers;

// Colours of the connect button's label, one per link state.
inline constexpr std::uint32_t kBleColorNotConnected = 0xFFDFA072;
inline constexpr std::uint32_t kBleColorScanning = 0xFFC436AA;
inline constexpr std::uint32_t kBleColorConnecting = 0xFF188D3B;
inline constexpr std::uint32_t kBleColorCharacteristicFound = 0xFF1969E0;
inline constexpr std::uint32_t kBleColorConnected = 0xFF1888F1;
inline constexpr std::uint32_t kBleColorDisconnecting = 0xFFD6945A;

// The program's one Bluetooth LE link to the meter: adapter initialisation, the connect button's
// logic (scan, connect, disconnect), service and characteristic setup, and the writes of the
// command helpers. It keeps the connect button's label, colour and busy flag in Global and
// redraws the showing screen through the screen registry after every change.
class BleManager : public QObject {
    Q_OBJECT
public:
    BleManager(BleCentral& central, Data& data, DataStorage& storage, Timers& timers,
               Notifier& notifier, QObject* parent = nullptr);
    ~BleManager() override;

    static constexpr int kScanDurationMs = 12000;
    static constexpr int kConnectLimitMs = 5000;
    static constexpr int kSubscribeDelayMs = 200;
    static constexpr int kQueryDelayMs = 4000;
    static constexpr int kDisconnectLabelDelayMs = 500;

    // Initialises the central once; failures are reported through initFailed, an adapter that
    // is not on through adapterWarning. Called each time the home screen is created.
    void init();
    // The connect button: disconnects when connected, otherwise reconnects the remembered meter
    // or scans for one. True when a scan or a connection attempt was started.
    bool autoConnectBle();
    void startScan(int durationMs);
    void stopScan();
    // Connects to `address` with a 5 s limit (named so as not to hide QObject::connect).
    void connectDevice(const QString& address);
    // Subscribes to the connection-state events of targetAddress, replacing an earlier
    // subscription.
    void onConnectionStateChange();
    // Closes the link to connectedAddress; `done` gets the error text (empty on success).
    void disconnectDevice(BleCentral::Done done = {});
    void cancelCharacteristicSubscription();
    // Writes bytes to the meter's characteristic without response. A write longer than the
    // link's payload (ATT MTU - 3) goes out as consecutive pieces, each after the central
    // accepted the one before; writes go out one after another, so no other command lands
    // between the pieces of one. `done` gets the first error, or empty once every piece went out.
    void writeData(const QByteArray& bytes, BleCentral::Done done = {});
    // The most bytes one write without response carries on the link to `address`.
    [[nodiscard]] int writePayload(const QString& address) const;

    // Writes waiting behind the one under way; beyond this the link has stopped answering.
    static constexpr std::size_t kMaxWaitingWrites = 32;

    void _discoverServices(const QString& address, BleCentral::Done done);
    void _setupCharacteristic(const QString& address, const QString& service);
    void _handleDisconnect();

    [[nodiscard]] Commands& commands() { return m_commands; }

    // Results of the current scan, one per address, in order of first sighting.
    QList<ScanResult> deviceList;
    // The remembered meter: while set, the connect button reconnects without scanning.
    std::optional<ScanResult> connectedDevice;
    std::optional<QString> targetAddress;
    QMetaObject::Connection scanSubscription;
    QMetaObject::Connection connectionSubscription;
    QMetaObject::Connection valueSubscription;
    std::optional<QString> connectedAddress;
    std::optional<QString> serviceUuid;
    // The port describes a characteristic by its UUID text only.
    std::optional<QString> targetCharacteristic;
    std::optional<QString> characteristicUuid;
    bool isInitialized = false;

signals:
    // The central could not be initialised: show a modal dialog with one closing button.
    void initFailed(const QString& title, const QString& content, const QString& button);
    // The adapter is not on: show `text` in a transient message bar on the home screen.
    void adapterWarning(const QString& text);

private:
    void onAdapterState(AdapterState state);
    void onScanResult(const ScanResult& result);
    void onScanTimeout(quint64 scanGeneration);
    void onConnectionState(bool connected);
    void runConnectedSequence();
    void finishConnectedSequence();
    void failAttempt(const QString& error);
    void failDiscovery(const QString& error);
    void discoverFrom(const QString& address, const QStringList& services, qsizetype index,
                      bool found, quint64 link, const BleCentral::Done& done);
    bool examineCharacteristics(const QString& address, const QStringList& characteristics,
                                quint64 link);
    void onValue(const QString& address, const QString& characteristic, const QByteArray& value);
    // ble_write.cpp
    struct PendingWrite {
        QByteArray bytes;
        BleCentral::Done done;
    };
    struct PiecedWrite;
    void startNextWrite();
    void writePiece(std::shared_ptr<PiecedWrite> write);
    void finishWrite(const BleCentral::Done& done, const QString& error);
    static void setLabel(const QString& text, std::uint32_t color);

    // Wraps a callback so that it does nothing once this manager is gone.
    template <typename F> auto guarded(F f) {
        return [self = QPointer<BleManager>(this), f = std::move(f)](auto&&... args) {
            if (self)
                f(std::forward<decltype(args)>(args)...);
        };
    }

    BleCentral& m_central;
    Data& m_data;
    DataStorage& m_storage;
    Timers& m_timers;
    Commands m_commands;
    QMetaObject::Connection m_adapterSubscription;
    // A scan's timer only ends the scan it was started for.
    quint64 m_scanGeneration = 0;
    // A scan that found the meter has done its job; its timer then only stops the scanning.
    bool m_scanFoundMeter = false;
    // Each press of the connect button; the 500 ms label of a user disconnect belongs to it.
    quint64 m_pressGeneration = 0;
    // Each connect call owns its 5 s limit; whichever of the call and the limit ends first
    // decides the attempt.
    quint64 m_attemptGeneration = 0;
    bool m_attemptOpen = false;
    // Bumped whenever a link comes up or goes down, so that the 200 ms and 4 s steps of one
    // link never act on another.
    quint64 m_linkGeneration = 0;
    bool m_linkUp = false;
    std::deque<PendingWrite> m_waitingWrites;
    bool m_writing = false;
};
