#pragma once
#include "ble_central.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class ManualClock;

// A scripted Bluetooth LE central for tests. Every operation completes through the manual clock
// after a configurable latency (0 ms by default: the next advance of the clock), so the order of
// callbacks and events matches a real central. Set the script fields before the call they
// govern; everything the program asked for is recorded.
class FakeCentral final : public BleCentral {
public:
    // One GATT service: its UUID text and its characteristics' UUID texts.
    using Service = QPair<QString, QStringList>;

    struct Device {
        QString address;
        QString name;
        int mtu = 247; // below 23 (0: the central does not tell) the link has the default 23
        QList<Service> services;
    };

    struct Write {
        qint64 at = 0; // clock time of the call
        QString address;
        QString service;
        QString characteristic;
        QByteArray bytes;
    };

    explicit FakeCentral(ManualClock& clock);

    // The meter as this program expects it: service FFF0 with characteristic fff1.
    [[nodiscard]] static Device meter(const QString& address,
                                      const QString& name = QStringLiteral("KORVA Meter"));
    void addDevice(const Device& device);
    [[nodiscard]] Device* device(const QString& address);

    // --- Script
    QString initializeError;
    AdapterState state = AdapterState::On;
    int connectLatencyMs = 100; // < 0: the connect call never completes
    int disconnectLatencyMs = 10;
    QString connectError;
    QString servicesError;
    QString characteristicsError;
    QString subscribeError;
    // Writes answer after this latency; from the write with index writeErrorFrom (in `writes`)
    // on they fail with writeError. Like BlueZ, a value longer than ATT MTU - 3 always fails.
    int writeLatencyMs = 0;
    QString writeError;
    qsizetype writeErrorFrom = 0;
    QString disconnectError;

    // --- Driving events
    // Emits the advertisement (at signal strength `rssi`, in dBm) if scanning; returns whether
    // it was delivered.
    bool advertise(const QString& address, const QString& name, int rssi = -60);
    // Emits a notification as the central would (any address or characteristic).
    void notify(const QString& address, const QString& characteristic, const QByteArray& bytes);
    // The link drops without being asked (meter switched off or out of range).
    void dropLink(const QString& address);
    void setAdapterState(AdapterState newState);

    // --- Record
    [[nodiscard]] bool isScanning() const { return m_scanning; }
    [[nodiscard]] bool isLinked(const QString& address) const { return m_linked.contains(address); }
    int initializeCalls = 0;
    int startScanCalls = 0;
    int stopScanCalls = 0;
    QStringList connectCalls;
    QStringList disconnectCalls;
    QStringList subscribeCalls; // "address|service|characteristic"
    QList<Write> writes;

    // --- BleCentral
    [[nodiscard]] QString serviceLocation() const override;
    void initialize(Done done) override;
    [[nodiscard]] QString version() const override;
    [[nodiscard]] AdapterState adapterState() const override { return state; }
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
    void later(int milliseconds, std::function<void()> callback);

    ManualClock& m_clock;
    QList<Device> m_devices;
    QStringList m_linked;
    bool m_scanning = false;
};
