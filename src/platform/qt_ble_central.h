#pragma once
#include "ble_central.h"

#include <QBluetoothDeviceInfo>
#include <QBluetoothLocalDevice>
#include <QHash>

class QBluetoothDeviceDiscoveryAgent;
class QtBleLink;

// The Bluetooth LE central on Qt Bluetooth: QBluetoothDeviceDiscoveryAgent for scanning,
// QBluetoothLocalDevice for the adapter state, and one QtBleLink (one QLowEnergyController) per
// connected address.
//
// Addresses are upper-case texts. Callbacks always run from the event loop, never inside the
// call that started the operation. Disconnecting an address without a link completes at once
// without a connection-state event: that link's end was announced when it happened.
class QtBleCentral final : public BleCentral {
    Q_OBJECT
public:
    explicit QtBleCentral(QObject* parent = nullptr);
    ~QtBleCentral() override;

    [[nodiscard]] QString serviceLocation() const override;
    void initialize(Done done) override;
    [[nodiscard]] QString version() const override;
    [[nodiscard]] AdapterState adapterState() const override;

    void startScan() override;
    void stopScan() override;

    void connectToDevice(const QString& address, Done done) override;
    void disconnectFromDevice(const QString& address, Done done) override;
    [[nodiscard]] int maximumMtu(const QString& address) const override;
    void services(const QString& address, ListDone done) override;
    void characteristics(const QString& address, const QString& service, ListDone done) override;
    void subscribe(const QString& address, const QString& service, const QString& characteristic,
                   Done done) override;
    void writeWithoutResponse(const QString& address, const QString& service,
                              const QString& characteristic, const QByteArray& bytes,
                              Done done) override;

private:
    void setAdapterState(AdapterState state);
    [[nodiscard]] AdapterState currentAdapterState() const;
    void reportDevice(const QBluetoothDeviceInfo& info);
    [[nodiscard]] QtBleLink* link(const QString& address) const;
    void notConnected(const QString& address, Done done);
    void notConnected(const QString& address, ListDone done);

    QBluetoothLocalDevice* m_localDevice = nullptr;
    QBluetoothDeviceDiscoveryAgent* m_agent = nullptr;
    AdapterState m_adapterState = AdapterState::Unknown;
    // Scan results queued before stopScan() must not arrive after it.
    quint64 m_scanGeneration = 0;
    bool m_scanning = false;
    QHash<QString, QBluetoothDeviceInfo> m_seen; // by address, for connecting
    QHash<QString, QtBleLink*> m_links;          // by address; children of this central
};
