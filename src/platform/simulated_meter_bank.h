#pragma once
#include "ble_central.h"
#include "simulated_meter.h"

#include <memory>
#include <vector>

class Timers;

// Several built-in meters on one central (`--simulate N`): each advertises, connects and streams
// on its own, at an address of its own, as meters side by side on a bench do. Meter 0 is the
// single meter of `--simulate`, with its address, name and serial number; the others get the next
// ones and look at weaker beams, so their readings differ at a glance. A bank of one meter
// behaves exactly as that meter alone. Every call naming an address goes to the meter there.
class SimulatedMeterBank final : public BleCentral {
    Q_OBJECT
public:
    static constexpr int kMaxMeters = 4;

    // `count` is held to 1..kMaxMeters.
    SimulatedMeterBank(Timers& timers, int count, const SimulatedMeterOptions& options = {},
                       QObject* parent = nullptr);
    ~SimulatedMeterBank() override;

    // The address of meter `index` (0-based) of every bank.
    [[nodiscard]] static QString address(int index);
    // What meter `index` is made with when the bank is given `options`: their model, rate, MTU
    // and delays; the bank's identity for the meter; their seed, if any, plus `index`.
    [[nodiscard]] static SimulatedMeterOptions meterOptions(int index,
                                                            const SimulatedMeterOptions& options);

    [[nodiscard]] int count() const { return int(m_meters.size()); }
    // Meter `index` (0-based, below count()).
    [[nodiscard]] SimulatedMeter& meter(int index) { return *m_meters.at(std::size_t(index)); }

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
    // The meter at `address`; for an address no meter has, the first, which answers as a single
    // meter does for an address not its own.
    [[nodiscard]] SimulatedMeter& owner(const QString& address) const;

    std::vector<std::unique_ptr<SimulatedMeter>> m_meters;
};
