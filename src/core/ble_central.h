#pragma once
#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

// One advertisement seen while scanning. `name` is "N/A" when the advertisement carries none.
struct ScanResult {
    QString address;
    QString name;
    int rssi = 0;
};

enum class AdapterState { Unknown, On, Off, Disabled, Unsupported };

[[nodiscard]] QString adapterStateName(AdapterState state);

// The Bluetooth LE central the link manager talks to. Implemented by the Qt Bluetooth adapter and
// by the built-in simulated meter; tests use a scripted fake. Every operation is asynchronous:
// it returns at once and reports through its callback or the signals, on the UI thread, never
// blocking. A callback's `error` is empty on success.
class BleCentral : public QObject {
    Q_OBJECT
public:
    using Done = std::function<void(const QString& error)>;
    using ListDone = std::function<void(const QStringList& items, const QString& error)>;

    explicit BleCentral(QObject* parent = nullptr) : QObject(parent) {}
    ~BleCentral() override = default;

    // Where the central's service program lives (for the console only).
    [[nodiscard]] virtual QString serviceLocation() const = 0;
    virtual void initialize(Done done) = 0;
    [[nodiscard]] virtual QString version() const = 0;
    [[nodiscard]] virtual AdapterState adapterState() const = 0;

    // Scanning delivers scanResult() for every advertisement until stopScan().
    virtual void startScan() = 0;
    virtual void stopScan() = 0;

    // Completes when the link is made and the device's services are listed; afterwards
    // connectionStateChanged(address, true) is emitted. Fails when the link cannot be made.
    virtual void connectToDevice(const QString& address, Done done) = 0;
    // Completes when the link is closed; connectionStateChanged(address, false) follows.
    virtual void disconnectFromDevice(const QString& address, Done done) = 0;
    [[nodiscard]] virtual int maximumMtu(const QString& address) const = 0;
    // Service UUID texts without braces, in the order the device gives them.
    virtual void services(const QString& address, ListDone done) = 0;
    // Characteristic UUID texts (lower case, without braces) of a service.
    virtual void characteristics(const QString& address, const QString& service, ListDone done) = 0;
    // Turns notifications on; completes when they are on.
    virtual void subscribe(const QString& address, const QString& service,
                           const QString& characteristic, Done done) = 0;
    virtual void writeWithoutResponse(const QString& address, const QString& service,
                                      const QString& characteristic, const QByteArray& bytes,
                                      Done done) = 0;

signals:
    void adapterStateChanged(AdapterState state);
    void scanResult(const ScanResult& result);
    void connectionStateChanged(const QString& address, bool connected);
    // One notification of a subscribed characteristic.
    void valueChanged(const QString& address, const QString& characteristic,
                      const QByteArray& value);
};

// The meter's service (short UUID FFF0) and characteristic.
inline const QString kMeterCharacteristicUuid =
    QStringLiteral("0000fff1-0000-1000-8000-00805f9b34fb");
inline const QString kMeterServiceShortUuid = QStringLiteral("FFF0");
inline const QString kMeterNamePart = QStringLiteral("KORVA Meter");
