#pragma once
#include "ble_central.h"
#include "timers.h"

struct MeterDisplay;

// The ports of one meter among several: they pass everything on to the program's own timers
// and central, and run whatever comes back (a timer, a callback, an event of the central) in
// the meter's scope (meter_scope.h), so that meter's parts always work on its own display
// values.

class MeterTimers final : public Timers {
public:
    MeterTimers(Timers& timers, MeterDisplay& display) : m_timers(timers), m_display(display) {}
    void singleShot(int milliseconds, std::function<void()> callback) override;
    [[nodiscard]] qint64 now() const override { return m_timers.now(); }

private:
    Timers& m_timers;
    MeterDisplay& m_display;
};

// Passes on the events of the meter's own address only (once set), and every scan result.
class MeterCentral final : public BleCentral {
    Q_OBJECT
public:
    MeterCentral(BleCentral& central, MeterDisplay& display, QObject* parent = nullptr);

    // The address the meter is reached at; empty: every address's events pass.
    void setAddress(const QString& address) { m_address = address; }
    [[nodiscard]] const QString& address() const { return m_address; }

    [[nodiscard]] QString serviceLocation() const override { return m_central.serviceLocation(); }
    void initialize(Done done) override;
    [[nodiscard]] QString version() const override { return m_central.version(); }
    [[nodiscard]] AdapterState adapterState() const override { return m_central.adapterState(); }
    void startScan() override;
    // With an address set, stops only a scan of this meter's own.
    void stopScan() override;
    void connectToDevice(const QString& address, Done done) override;
    void disconnectFromDevice(const QString& address, Done done) override;
    [[nodiscard]] int maximumMtu(const QString& address) const override {
        return m_central.maximumMtu(address);
    }
    void services(const QString& address, ListDone done) override;
    void characteristics(const QString& address, const QString& service, ListDone done) override;
    void subscribe(const QString& address, const QString& service, const QString& characteristic,
                   Done done) override;
    void writeWithoutResponse(const QString& address, const QString& service,
                              const QString& characteristic, const QByteArray& bytes,
                              Done done) override;

private:
    [[nodiscard]] bool isOwn(const QString& address) const;
    [[nodiscard]] Done scoped(Done done);
    [[nodiscard]] ListDone scoped(ListDone done);

    BleCentral& m_central;
    MeterDisplay& m_display;
    QString m_address;
    bool m_scanning = false;
};
