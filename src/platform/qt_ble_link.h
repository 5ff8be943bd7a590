#pragma once
#include "ble_central.h"

#include <QBluetoothDeviceInfo>
#include <QBluetoothUuid>
#include <QHash>
#include <QList>
#include <QLowEnergyController>
#include <QLowEnergyDescriptor>
#include <QLowEnergyService>
#include <QObject>
#include <deque>
#include <functional>
#include <vector>

// One connection to one device through its own QLowEnergyController, for QtBleCentral.
//
// Every callback handed in is answered exactly once, always from the event loop (never inside
// the call that started the operation), at the latest when the link closes. The link's own
// signals are queued behind the callbacks, so a caller sees "connect done" before opened() and
// "disconnect done" before closed().
class QtBleLink : public QObject {
    Q_OBJECT
public:
    // `address` names the link in the central's signals. `parent` must outlive the link: queued
    // callbacks are posted to it, so they still arrive after the link itself has been released.
    QtBleLink(const QString& address, const QBluetoothDeviceInfo& device, QObject* parent);
    ~QtBleLink() override;

    [[nodiscard]] QString address() const { return m_address; }
    [[nodiscard]] int mtu() const;

    // Connects, or joins the attempt under way. Completes when the link is up and the device's
    // services are listed; an open link completes at once.
    void open(BleCentral::Done done);
    // Closes the link (also an attempt under way); completes when it is closed.
    void close(BleCentral::Done done);
    void services(BleCentral::ListDone done);
    void characteristics(const QString& service, BleCentral::ListDone done);
    void subscribe(const QString& service, const QString& characteristic, BleCentral::Done done);
    // Completes once BlueZ has answered the write (qt_ble_link_writes.cpp).
    void writeWithoutResponse(const QString& service, const QString& characteristic,
                              const QByteArray& bytes, BleCentral::Done done);

signals:
    // The link came up with its services listed (once per link).
    void opened();
    // The link is closed for good. `report` tells whether the owner should announce it: the link
    // had opened, or its closing was asked for.
    void closed(bool report);
    void valueChanged(const QString& characteristic, const QByteArray& value);

private:
    enum class Phase { Connecting, Discovering, Open, Closing, Closed };
    using ServiceReady = std::function<void(QLowEnergyService* service, const QString& error)>;
    struct ServiceEntry {
        QLowEnergyService* service = nullptr;
        std::vector<ServiceReady> waiting;
    };
    struct PendingSubscription {
        QLowEnergyService* service = nullptr;
        QLowEnergyDescriptor cccd;
        BleCentral::Done done;
    };
    // A write without response whose outcome is not known yet; `done` is empty once answered.
    struct PendingWrite {
        QLowEnergyService* service = nullptr;
        BleCentral::Done done;
    };

    void onStateChanged(QLowEnergyController::ControllerState state);
    void onConnected();
    void onDiscoveryFinished();
    void onControllerError();
    void onServiceState(QLowEnergyService* service, QLowEnergyService::ServiceState state);
    void onServiceError(QLowEnergyService* service, QLowEnergyService::ServiceError error);
    void onDescriptorWritten(QLowEnergyService* service, const QLowEnergyDescriptor& descriptor);
    void handleClosed();
    // qt_ble_link_writes.cpp
    void onWriteRefused(QLowEnergyService* service, const QString& error);
    void onWriteFenceRead(QLowEnergyService* service);
    void failWrites(QLowEnergyService* service, const QString& error);

    // Runs `then` with the service once its details are known, creating and discovering it first
    // when needed; with a null service and an error text when that fails.
    void withService(const QString& service, ServiceReady then);
    // A new service object with its signals wired to the link; null when Qt cannot make one.
    QLowEnergyService* createService(const QBluetoothUuid& uuid);
    // The characteristic of a found service, or an invalid one after answering `done` with the
    // error (no service, or no such characteristic).
    QLowEnergyCharacteristic characteristicOf(QLowEnergyService* found, const QString& error,
                                              const QString& characteristic,
                                              const BleCentral::Done& done);
    [[nodiscard]] std::vector<ServiceReady> takeWaiting(QLowEnergyService* service);
    void failServiceWork(QLowEnergyService* service, const QString& error);
    void failAllServiceWork(const QString& error);

    void deliver(BleCentral::Done done, const QString& error);
    void deliverList(BleCentral::ListDone done, const QStringList& items, const QString& error);
    void emitLater(std::function<void()> emitter);
    [[nodiscard]] QString notOpenError() const;

    QString m_address;
    QObject* m_context;
    QLowEnergyController* m_controller;
    Phase m_phase = Phase::Connecting;
    bool m_closeRequested = false;
    bool m_opened = false;
    QString m_lastError;
    std::vector<BleCentral::Done> m_openWaiting;
    std::vector<BleCentral::Done> m_closeWaiting;
    QList<QBluetoothUuid> m_serviceOrder;
    QHash<QString, ServiceEntry> m_services; // by lower-case UUID text
    std::vector<PendingSubscription> m_subscriptions;
    std::deque<PendingWrite> m_writes; // in the order Qt runs them
};
