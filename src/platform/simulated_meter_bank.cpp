/*
 * Presents one to four simulated meters as a single central. The constructor builds the meters and
 * passes their signals on as the bank's own, so a listener connects to the bank alone. Calls that
 * name an address are routed through owner() to one meter, scans go to all of them, and questions
 * about the adapter or the version go to the first. The bank keeps no link or scan state itself;
 * that lives in the meters, which share only the timers.
 */
#include "simulated_meter_bank.h"

#include <algorithm>
#include <array>

namespace {
// Meter 0 looks at the beam a single meter does; the others at weaker ones, none alike.
constexpr std::array<double, SimulatedMeterBank::kMaxMeters> kBeamScales = {1.0, 0.6, 0.35, 0.8};
} // namespace

SimulatedMeterBank::SimulatedMeterBank(Timers& timers, int count,
                                       const SimulatedMeterOptions& options, QObject* parent)
    : BleCentral(parent) {
    // At least one meter is always made, which the calls to m_meters.front() throughout this class
    // rely on.
    const int meters = std::clamp(count, 1, kMaxMeters);
    for (int index = 0; index < meters; ++index) {
        // Made without a QObject parent, so m_meters is the sole owner and no parent deletes the
        // meter a second time.
        auto meter = std::make_unique<SimulatedMeter>(timers, meterOptions(index, options));
        // Signal to signal: scan results and connection events carry the meter's address, which
        // tells listeners whose they are.
        connect(meter.get(), &BleCentral::scanResult, this, &BleCentral::scanResult);
        connect(meter.get(), &BleCentral::connectionStateChanged, this,
                &BleCentral::connectionStateChanged);
        connect(meter.get(), &BleCentral::valueChanged, this, &BleCentral::valueChanged);
        m_meters.push_back(std::move(meter));
    }
    // The meters share one adapter: the first speaks for it.
    connect(m_meters.front().get(), &BleCentral::adapterStateChanged, this,
            &BleCentral::adapterStateChanged);
}

SimulatedMeterBank::~SimulatedMeterBank() = default;

// Replaces the last two characters of the default address with the number, so index 2 gives
// "5A:1C:00:00:20:03". An index out of range is held to the nearest meter.
QString SimulatedMeterBank::address(int index) {
    // Meter 0 is at the single meter's address (ending in 01), the others follow it.
    return SimulatedMeterOptions::kDefaultAddress.chopped(2) +
           QStringLiteral("%1").arg(std::clamp(index, 0, kMaxMeters - 1) + 1, 2, 10,
                                    QLatin1Char('0'));
}

// Address, name and serial number in `options` are replaced even for meter 0; the fields not set
// here are copied unchanged.
SimulatedMeterOptions SimulatedMeterBank::meterOptions(int index,
                                                       const SimulatedMeterOptions& options) {
    const int slot = std::clamp(index, 0, kMaxMeters - 1);
    const int number = slot + 1;
    SimulatedMeterOptions meter = options;
    meter.address = address(slot);
    meter.name = slot == 0
                     ? SimulatedMeterOptions::kDefaultName
                     : QStringLiteral("%1 %2").arg(SimulatedMeterOptions::kDefaultName).arg(number);
    meter.serial = SimulatedMeter::serialFor(options.model, number);
    // Multiplies the caller's scale rather than replacing it: 0.5 at slot 2 gives 0.5 * 0.35 =
    // 0.175. kBeamScales needs a value for every slot; raising kMaxMeters alone would leave 0.0 in
    // the new ones.
    meter.beamScale = options.beamScale * kBeamScales[std::size_t(slot)];
    // A seeded bank repeats itself run after run, each meter with readings of its own.
    if (options.seed)
        meter.seed = *options.seed + quint32(slot);
    return meter;
}

QString SimulatedMeterBank::serviceLocation() const {
    return m_meters.front()->serviceLocation();
}

void SimulatedMeterBank::initialize(Done done) {
    m_meters.front()->initialize(std::move(done));
}

// The meters share one model, so the first one's text holds for the whole bank.
QString SimulatedMeterBank::version() const {
    return m_meters.front()->version();
}

AdapterState SimulatedMeterBank::adapterState() const {
    return m_meters.front()->adapterState();
}

// Each meter runs its own scan, so one that is connected falls silent while the others go on
// advertising.
void SimulatedMeterBank::startScan() {
    for (const auto& meter : m_meters)
        meter->startScan();
}

void SimulatedMeterBank::stopScan() {
    for (const auto& meter : m_meters)
        meter->stopScan();
}

// A meter knows only its own link, so connecting one leaves the links of the others as they are.
void SimulatedMeterBank::connectToDevice(const QString& address, Done done) {
    owner(address).connectToDevice(address, std::move(done));
}

void SimulatedMeterBank::disconnectFromDevice(const QString& address, Done done) {
    owner(address).disconnectFromDevice(address, std::move(done));
}

int SimulatedMeterBank::maximumMtu(const QString& address) const {
    return owner(address).maximumMtu(address);
}

void SimulatedMeterBank::services(const QString& address, ListDone done) {
    owner(address).services(address, std::move(done));
}

void SimulatedMeterBank::characteristics(const QString& address, const QString& service,
                                         ListDone done) {
    owner(address).characteristics(address, service, std::move(done));
}

void SimulatedMeterBank::subscribe(const QString& address, const QString& service,
                                   const QString& characteristic, Done done) {
    owner(address).subscribe(address, service, characteristic, std::move(done));
}

void SimulatedMeterBank::writeWithoutResponse(const QString& address, const QString& service,
                                              const QString& characteristic,
                                              const QByteArray& bytes, Done done) {
    owner(address).writeWithoutResponse(address, service, characteristic, bytes, std::move(done));
}

// Compares without regard to case, as the meters do themselves. When nothing matches, the first
// meter gets the call, finds that the address isn't its own and reports the error through `done`,
// so callers need no check for a missing meter. The method can be const and still return a
// modifiable meter because the vector holds pointers.
SimulatedMeter& SimulatedMeterBank::owner(const QString& address) const {
    for (const auto& meter : m_meters) {
        if (meter->address().compare(address, Qt::CaseInsensitive) == 0)
            return *meter;
    }
    return *m_meters.front();
}
