#pragma once
#include "ble_central.h"
#include "command_helpers.h"

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

class Data;
class DataStorage;
class Notifier;
class Timers;

// What the connect button shows: each state has its own label, colour and busy flag.
enum class LinkButton {
    NotConnected,        // "NoConn", the button usable
    Scanning,            // "Scaning", busy
    Connecting,          // "Conning", busy
    CharacteristicFound, // "Conned" in the found colour, commands possible
    Connected,           // "Conned", the connected sequence done
    Disconnecting,       // "DisConnIng", busy, after the user's press
    Disconnected,        // "NoConn" in the disconnecting colour, 500 ms after the user's press
};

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
    // The program's own close as it ends: like the user's disconnect, not a lost meter, so
    // nothing reconnects and listeners hear linkClosed(false).
    void closeForExit(BleCentral::Done done);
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

    // A meter added to the first has its address: its connect button connects there and never
    // scans. Empty (the first meter): the button scans when no meter is remembered.
    void setOwnAddress(const QString& address) { m_ownAddress = address; }
    // Tells the addresses that other meters of the program hold: a scan of the connect button
    // never connects to one of them.
    void setHeldElsewhere(std::function<bool(const QString&)> held) {
        m_heldElsewhere = std::move(held);
    }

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
    // The central is ready (init() succeeded); its adapter state follows.
    void initialized();
    // The adapter is not on: show `text` in a transient message bar on the home screen.
    void adapterWarning(const QString& text);
    // The meter is connected and its notifications subscribed: readings may come.
    void linkReady(const QString& address);
    // The link that was ready went down; `lost` when the meter went away rather than the user
    // (or the program) closing it.
    void linkClosed(bool lost);
    // A connection attempt ended without a usable link (the button is ready again).
    void connectFailed(const QString& error);
    // A scan ran its time without finding a meter.
    void meterNotFound();
    // The connect button was pressed (autoConnectBle): the user takes over the link.
    void connectPressed();

private:
    struct ServiceDiscovery;
    struct PiecedWrite;
    struct PendingWrite {
        QByteArray bytes;
        BleCentral::Done done;
    };

    // ble_manage.cpp: the button, scanning, the user's disconnect
    void onAdapterState(AdapterState state);
    void onScanResult(const ScanResult& result);
    void onScanTimeout(quint64 scanGeneration);
    void disconnectOnPress(quint64 press);
    void onDisconnectLabelDue(quint64 press);
    void onDisconnected(const QString& address, const BleCentral::Done& done, const QString& error);
    // Sets the button's label, colour and busy flag together and redraws the showing screen.
    static void showButton(LinkButton state);

    // ble_connection.cpp: the attempt, the connected sequence and the teardown
    void onConnectResult(quint64 attempt, const QString& error);
    void onConnectLimit(quint64 attempt);
    bool closeAttempt(quint64 attempt);
    void onConnectionState(bool connected);
    void runConnectedSequence();
    void onServicesDiscovered(quint64 link, const QString& error);
    void finishConnectedSequence();
    void failConnectCall(const QString& error);
    void failDiscovery(const QString& error);
    void failAttempt(const QString& error, const QString& toast);
    void markLinkDown();
    void forgetMeterIdentity();

    // ble_discovery.cpp: services, the characteristic, notifications and the queries
    void onServicesListed(const std::shared_ptr<ServiceDiscovery>& discovery,
                          const QStringList& services, const QString& error);
    void discoverNextService(const std::shared_ptr<ServiceDiscovery>& discovery);
    void onCharacteristicsListed(const std::shared_ptr<ServiceDiscovery>& discovery,
                                 const QStringList& characteristics, const QString& error);
    void onCharacteristicFound(const QString& address, const QString& uuid, quint64 link);
    void onSubscribeDue(const QString& address, quint64 link);
    void onSubscribed(quint64 link, const QString& error);
    void runQueries(quint64 link);
    void onValue(const QString& address, const QString& characteristic, const QByteArray& value);

    // ble_write.cpp
    void startNextWrite();
    void writePiece(std::shared_ptr<PiecedWrite> write);
    void finishWrite(const BleCentral::Done& done, const QString& error);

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
    std::function<bool(const QString&)> m_heldElsewhere;
    QString m_ownAddress;
};
