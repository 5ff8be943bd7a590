// The simulated meter's radio side: advertising, the link and the GATT layout. The notification
// stream is in simulated_meter_stream.cpp, the command language in simulated_meter_protocol.cpp.
#include "simulated_meter.h"
#include "timers.h"

#include <QPointer>
#include <algorithm>
#include <random>

// The header only declares this category, and this is its single definition.
Q_LOGGING_CATEGORY(lcSimulator, "korva.simulator")

namespace {
// An advertisement shows up shortly after scanning starts, and again now and then, as a real
// meter advertises periodically.
constexpr int kFirstAdvertisementMs = 300;
constexpr int kAdvertisementIntervalMs = 1000;
// An ATT MTU is at least the LE default and at most what an attribute value needs.
constexpr int kMinMtu = 23;
constexpr int kMaxMtu = 517;

// Listed by characteristics() for the generic access service only; subscribe() and
// writeWithoutResponse() refuse them, as they accept the meter characteristic alone.
const QStringList kGenericAccessCharacteristics = {
    QStringLiteral("00002a00-0000-1000-8000-00805f9b34fb"),
    QStringLiteral("00002a01-0000-1000-8000-00805f9b34fb")};

// The match is exact, upper and lower case included. An unknown model falls back to 200 with a
// warning, but its name stays in the options, so version() and the serial number still show it.
int fullScale0Of(const QString& model) {
    if (model == u"RZA-10H")
        return 100;
    if (model == u"RZA-40H")
        return 400;
    if (model != u"RZA-20H")
        qCWarning(lcSimulator) << "unknown model" << model << "- simulating the ranges of RZA-20H";
    return 200;
}

// Without a seed each meter draws a new one, so its readings differ from run to run; a given seed,
// 0 included, is used as it is.
quint32 seedOf(const std::optional<quint32>& seed) {
    return seed ? *seed : std::random_device{}();
}

// Callers may write the hex digits in either case, so a plain == would refuse valid UUIDs.
bool sameUuid(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}
} // namespace

// The sensor is built from m_options because `options` has been moved from by then. This relies on
// m_options being declared before m_sensor in the class, since members are initialised in
// declaration order.
SimulatedMeter::SimulatedMeter(Timers& timers, Options options, QObject* parent)
    : BleCentral(parent), m_timers(timers), m_options(std::move(options)),
      m_sensor(fullScale0Of(m_options.model), seedOf(m_options.seed), m_options.beamScale) {
    if (m_options.serial.isEmpty())
        m_options.serial = serialFor(m_options.model, 1);
    m_options.readingsPerSecond = std::clamp(m_options.readingsPerSecond, 1, 1000);
    // With the MTU held to 23..517, notificationBytes() stays within 20..514.
    m_options.mtu = std::clamp(m_options.mtu, kMinMtu, kMaxMtu);
    m_options.connectDelayMs = std::max(0, m_options.connectDelayMs);
    // Kept as text, so the trailing zeros of values such as "1.000" are preserved.
    m_parameters = {QStringLiteral("1.000"), QStringLiteral("0.998"), QStringLiteral("1.012"),
                    QStringLiteral("0.50"),  QStringLiteral("250"),   QStringLiteral("3"),
                    QStringLiteral("0")};
    // Wavelength correction rows: a header, then wavelength and factors per range.
    m_calibrationTable = {QStringLiteral("T1,V1.3"),
                          QStringLiteral("0405,0.9731,0.9750,0.9768"),
                          QStringLiteral("0450,1.0000,1.0000,1.0000"),
                          QStringLiteral("0520,1.0412,1.0398,1.0405"),
                          QStringLiteral("0635,1.0876,1.0861,1.0870"),
                          QStringLiteral("0808,1.1523,1.1507,1.1519"),
                          QStringLiteral("1064,1.2367,1.2355,1.2360"),
                          QStringLiteral("END,7")};
}

// Takes what follows the last dash of the model and pads the number to two digits: "RZA-40H" and 3
// give "KS40H-SIM03". A model without a dash is used whole.
QString SimulatedMeter::serialFor(const QString& model, int number) {
    return QStringLiteral("KS%1-SIM%2")
        .arg(model.section(u'-', -1))
        .arg(number, 2, 10, QLatin1Char('0'));
}

QString SimulatedMeter::serviceLocation() const {
    return QStringLiteral("built-in simulated meter");
}

void SimulatedMeter::initialize(Done done) {
    later(0, [done = std::move(done)] { done({}); });
}

QString SimulatedMeter::version() const {
    return QStringLiteral("simulated meter %1").arg(m_options.model);
}

// Each start takes a new generation, so starting twice leaves one chain of advertisements: the
// older chain's pending call finds its number outdated and ends.
void SimulatedMeter::startScan() {
    m_scanning = true;
    const quint64 generation = ++m_scanGeneration;
    later(kFirstAdvertisementMs, [this, generation] { advertise(generation); });
}

void SimulatedMeter::stopScan() {
    m_scanning = false;
    ++m_scanGeneration;
}

// Reschedules itself until the scan stops or a newer one starts, giving results at about 300, 1300
// and 2300 ms after the start.
void SimulatedMeter::advertise(quint64 scanGeneration) {
    if (!m_scanning || scanGeneration != m_scanGeneration)
        return;
    // A connected meter stops advertising, as real peripherals do.
    if (m_link == Link::Idle)
        emit scanResult(ScanResult{m_options.address, m_options.name, -55});
    // Scheduled even while the meter is linked and silent, so it shows up again in the same scan
    // once the link ends.
    later(kAdvertisementIntervalMs, [this, scanGeneration] { advertise(scanGeneration); });
}

// On success `done` is called before the connected event. An address that isn't this meter's fails
// after the same delay a connection takes and leaves the present link alone.
void SimulatedMeter::connectToDevice(const QString& address, Done done) {
    if (!isMeterAddress(address)) {
        later(m_options.connectDelayMs, [done = std::move(done), address] {
            done(QStringLiteral("no device answers at %1").arg(address));
        });
        return;
    }
    // An existing link is kept with its generation, so a running stream goes on; the caller still
    // gets its success and a connected event, without the connect delay.
    if (m_link == Link::Connected) {
        later(0, [this, done = std::move(done)] {
            done({});
            emit connectionStateChanged(m_options.address, true);
        });
        return;
    }
    // A new attempt replaces one still under way.
    m_link = Link::Connecting;
    // With a 600 ms delay, a second attempt made at 200 ms outdates the first: at 600 ms the first
    // reports that it was cancelled, at 800 ms the second connects.
    const quint64 generation = ++m_linkGeneration;
    later(m_options.connectDelayMs, [this, generation, done = std::move(done)] {
        if (generation != m_linkGeneration) {
            done(QStringLiteral("connection attempt cancelled"));
            return;
        }
        // Set before `done` runs, so that `done` can already ask for services or subscribe.
        m_link = Link::Connected;
        qCInfo(lcSimulator) << "simulated meter" << m_options.model << "connected";
        done({});
        // `done` may itself have disconnected, which bumps the generation; a connected event would
        // then announce a link that no longer exists.
        if (generation == m_linkGeneration)
            emit connectionStateChanged(m_options.address, true);
    });
}

// Also cancels an attempt still under way, whose own `done` then reports the cancellation. With
// another address or no link, `done` still succeeds but no event follows.
void SimulatedMeter::disconnectFromDevice(const QString& address, Done done) {
    // Read before endLink() resets the link, as the callback needs the earlier state to decide on
    // the event.
    const bool wasLinked = isMeterAddress(address) && m_link != Link::Idle;
    if (wasLinked)
        endLink(); // the stream stops at once, not when the event arrives
    later(0, [this, wasLinked, done = std::move(done)] {
        done({});
        if (wasLinked)
            emit connectionStateChanged(m_options.address, false);
    });
}

// Counts for an attempt under way as well as for a full link; with neither, no event is sent.
void SimulatedMeter::simulateLinkLoss() {
    if (m_link == Link::Idle)
        return;
    qCInfo(lcSimulator) << "simulated meter: link lost";
    endLink();
    later(0, [this] { emit connectionStateChanged(m_options.address, false); });
}

// Clears what belongs to one link: subscription, waiting output and half-received input.
// Wavelength, parameters and calibration data stay, so they outlast a reconnection. Timers already
// set are not cancelled; the new generation is what makes their callbacks recognise that their
// link is over.
void SimulatedMeter::endLink() {
    m_link = Link::Idle;
    m_subscribed = false;
    ++m_linkGeneration;
    m_outbox.clear();
    m_draining = false;
    m_input.clear();
    m_receivingTable = false;
    m_table.clear();
}

// Gives 0 unless the meter at this address is fully connected.
int SimulatedMeter::maximumMtu(const QString& address) const {
    return isMeterAddress(address) && isConnected() ? m_options.mtu : 0;
}

void SimulatedMeter::services(const QString& address, ListDone done) {
    // The link is judged at the time of the call; a loss before the callback runs doesn't change
    // the answer.
    const QString error = linkError(address);
    later(0, [error, done = std::move(done)] {
        if (!error.isEmpty())
            done({}, error);
        else
            done({kGenericAccessUuid, kServiceUuid}, {});
    });
}

void SimulatedMeter::characteristics(const QString& address, const QString& service,
                                     ListDone done) {
    // The first error found is kept: the service is looked up only when the link is good.
    QString error = linkError(address);
    QStringList found;
    if (error.isEmpty() && sameUuid(service, kServiceUuid))
        found = {kMeterCharacteristicUuid};
    else if (error.isEmpty() && sameUuid(service, kGenericAccessUuid))
        found = kGenericAccessCharacteristics;
    else if (error.isEmpty())
        error = QStringLiteral("no service %1").arg(service);
    later(0, [found, error, done = std::move(done)] { done(found, error); });
}

void SimulatedMeter::subscribe(const QString& address, const QString& service,
                               const QString& characteristic, Done done) {
    QString error = linkError(address);
    if (error.isEmpty() &&
        (!sameUuid(service, kServiceUuid) || !sameUuid(characteristic, kMeterCharacteristicUuid)))
        error =
            QStringLiteral("characteristic %1 of %2 does not notify").arg(characteristic, service);
    // Taken at the call, so the callback can tell a link that dropped, or was replaced, in
    // between.
    const quint64 generation = m_linkGeneration;
    later(0, [this, error, generation, done = std::move(done)] {
        if (error.isEmpty() && generation != m_linkGeneration) {
            done(QStringLiteral("link lost"));
            return;
        }
        // Subscribing again succeeds without starting a second stream, which would send readings
        // twice.
        if (error.isEmpty() && !m_subscribed) {
            m_subscribed = true;
            startStream(generation);
        }
        done(error);
    });
}

void SimulatedMeter::writeWithoutResponse(const QString& address, const QString& service,
                                          const QString& characteristic, const QByteArray& bytes,
                                          Done done) {
    QString error = linkError(address);
    if (error.isEmpty() &&
        (!sameUuid(service, kServiceUuid) || !sameUuid(characteristic, kMeterCharacteristicUuid)))
        error =
            QStringLiteral("characteristic %1 of %2 is not writable").arg(characteristic, service);
    // `done` reports on the request as checked at the call. If the link ends before or during
    // `done`, the generation no longer matches and the bytes are dropped without a further report,
    // as a write without response has no acknowledgement.
    const quint64 generation = m_linkGeneration;
    later(0, [this, error, generation, bytes, done = std::move(done)] {
        done(error);
        if (error.isEmpty() && generation == m_linkGeneration)
            receive(bytes);
    });
}

// The QPointer turns null when the meter is destroyed, which is why callbacks may capture `this`.
// A `done` still waiting then is never called.
void SimulatedMeter::later(int milliseconds, std::function<void()> callback) {
    m_timers.singleShot(milliseconds,
                        [self = QPointer<SimulatedMeter>(this), callback = std::move(callback)] {
                            if (self)
                                callback();
                        });
}

bool SimulatedMeter::isMeterAddress(const QString& address) const {
    return address.compare(m_options.address, Qt::CaseInsensitive) == 0;
}

// Empty means the link can be used. The address is checked first, and a link still connecting
// counts as not connected.
QString SimulatedMeter::linkError(const QString& address) const {
    if (!isMeterAddress(address))
        return QStringLiteral("unknown device %1").arg(address);
    if (m_link != Link::Connected)
        return QStringLiteral("device %1 is not connected").arg(address);
    return {};
}

// 'A' gives index 0 and 'F' index 5; 'G' or a lower-case 'a' (index 32) falls outside and gives an
// empty string, as does a value not yet set.
QString SimulatedMeter::calibrationValue(char letter) const {
    const int index = letter - 'A';
    if (index < 0 || index >= int(m_calibrationValues.size()))
        return {};
    return m_calibrationValues[std::size_t(index)];
}
