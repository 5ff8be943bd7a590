// Several built-in meters on one central, as `--simulate N` starts them.
#include "manual_clock.h"
#include "simulated_meter_bank.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <vector>

namespace {
const QString kService = SimulatedMeter::kServiceUuid;
const QString kCharacteristic = kMeterCharacteristicUuid;
// Lies outside the addresses the bank gives its meters, which run from 5A:1C:00:00:20:01 to :04,
// so a call naming it can't reach a meter by accident.
const QString kStranger = QStringLiteral("C0:FF:EE:00:00:09");

// A fixed seed makes each run produce the same readings. It also lets a bank and a lone meter
// built from the same options be compared byte for byte.
SimulatedMeterOptions seeded() {
    SimulatedMeterOptions options;
    options.seed = 20240315;
    return options;
}

// One connectionStateChanged signal. The defaulted comparison lets a test check a whole vector of
// events, order included, with a single EXPECT_EQ.
struct Event {
    QString address;
    bool connected;
    bool operator==(const Event&) const = default;
};

// Drives a bank of GetParam() meters with the manual clock and keeps what each address sent.
class SimulatedMeterBankTest : public ::testing::TestWithParam<int> {
protected:
    // The bank's signals are connected before a test can scan or connect, so the records are
    // complete from the first signal on. Tests that care about a later window clear the record
    // they look at first.
    void SetUp() override {
        m_bank = std::make_unique<SimulatedMeterBank>(m_clock, GetParam(), seeded());
        QObject::connect(m_bank.get(), &BleCentral::scanResult,
                         [this](const ScanResult& result) { m_scanned.push_back(result); });
        QObject::connect(m_bank.get(), &BleCentral::connectionStateChanged,
                         [this](const QString& address, bool connected) {
                             m_events.push_back({address, connected});
                         });
        QObject::connect(
            m_bank.get(), &BleCentral::valueChanged,
            [this](const QString& address, const QString& characteristic, const QByteArray& value) {
                EXPECT_EQ(characteristic, kCharacteristic);
                // Notifications are appended as raw bytes per address, because one may end inside
                // a line. The cut into lines waits until lines() is called. An address gets an
                // entry only once it has sent something, which makes the map's size the number of
                // meters heard.
                m_received[address] += value;
            });
    }

    // With the suite's two or four meters this is never index 0, so the first and last meters are
    // always two different ones.
    [[nodiscard]] int last() const { return m_bank->count() - 1; }

    // Returns the error text of the attempt: empty on success, and still "not called" when no
    // answer came within the connect delay. The delay is read from default options, which holds
    // because seeded() changes only the seed.
    QString connectNow(const QString& address) {
        QString result = QStringLiteral("not called");
        m_bank->connectToDevice(address, [&result](const QString& error) { result = error; });
        m_clock.advance(SimulatedMeterOptions{}.connectDelayMs);
        return result;
    }

    // A failing ASSERT leaves only this helper, not the test that called it, so the test's own
    // checks still run afterwards. The subscription is answered through a timer with no delay, and
    // advancing the clock by 0 is what lets that answer arrive.
    void connectAndSubscribe(const QString& address) {
        ASSERT_EQ(connectNow(address), QString());
        QString result = QStringLiteral("not called");
        m_bank->subscribe(address, kService, kCharacteristic,
                          [&result](const QString& error) { result = error; });
        m_clock.advance(0);
        ASSERT_EQ(result, QString());
    }

    // Adds the line end that closes a command. The error check sits in the callback, so it runs
    // when the caller next advances the clock, not here.
    void send(const QString& address, const QString& command) {
        m_bank->writeWithoutResponse(address, kService, kCharacteristic, command.toUtf8() + "\r\n",
                                     [](const QString& error) { EXPECT_EQ(error, QString()); });
    }

    // The lines `address` sent so far.
    [[nodiscard]] QStringList lines(const QString& address) const {
        // Looked up with find, since operator[] would add an entry and can't be used in a const
        // method. A silent address gives an empty list.
        const auto found = m_received.find(address);
        if (found == m_received.end())
            return {};
        // Text that ends in a line end splits into one part too many: "PO1\r\nPO2\r\n" gives
        // "PO1", "PO2" and "". Taking the last part off removes that empty one, and anything else
        // in its place is an unfinished line.
        QStringList all = QString::fromUtf8(found->second).split(QStringLiteral("\r\n"));
        EXPECT_EQ(all.takeLast(), QString()) << "the stream ends inside a line";
        return all;
    }
    // Picks the power lines and drops their two-letter code, so "PO12.34" becomes 12.34. Replies
    // to commands are skipped.
    [[nodiscard]] std::vector<double> readings(const QString& address) const {
        std::vector<double> values;
        for (const QString& line : lines(address)) {
            if (line.startsWith(u"PO"))
                values.push_back(line.mid(2).toDouble());
        }
        return values;
    }

    // Declared before the bank and therefore destroyed after it, as the bank runs on this clock's
    // timers.
    ManualClock m_clock;
    std::unique_ptr<SimulatedMeterBank> m_bank;
    std::vector<ScanResult> m_scanned;
    std::vector<Event> m_events;
    std::map<QString, QByteArray> m_received;
};

TEST_P(SimulatedMeterBankTest, AScanReportsEveryMeterOnceWithItsName) {
    // Checked first, and fatally, because the loop below indexes the scan results by the bank's
    // count.
    ASSERT_EQ(m_bank->count(), GetParam());
    m_bank->startScan();
    EXPECT_TRUE(m_scanned.empty()) << "a scan result inside startScan";
    m_clock.advance(900); // the first advertisements, not yet the second
    ASSERT_EQ(int(m_scanned.size()), GetParam());

    std::set<QString> names;
    for (int index = 0; index < m_bank->count(); ++index) {
        // Relies on the meters advertising in index order: result 0 must come from meter 0, and so
        // on.
        const ScanResult& result = m_scanned[std::size_t(index)];
        EXPECT_EQ(result.address, SimulatedMeterBank::address(index));
        EXPECT_EQ(result.address, m_bank->meter(index).address());
        EXPECT_TRUE(result.name.contains(kMeterNamePart)) << result.name.toStdString();
        names.insert(result.name);
    }
    EXPECT_EQ(int(names.size()), GetParam()) << "two meters advertise one name";
    EXPECT_EQ(m_scanned.front().address, SimulatedMeter::kAddress);
    EXPECT_EQ(m_scanned.front().name, SimulatedMeter::kName);
    // The last name carries the number of the meter counted from 1, so a bank of four ends with
    // "KORVA Meter SIM 4".
    EXPECT_EQ(m_scanned.back().name, QStringLiteral("KORVA Meter SIM %1").arg(GetParam()));

    m_bank->stopScan();
    m_clock.advance(10'000);
    EXPECT_EQ(int(m_scanned.size()), GetParam()) << "a meter advertises after stopScan";
}

TEST_P(SimulatedMeterBankTest, TwoConnectedMetersStreamEachOnItsOwnAddress) {
    const QString first = SimulatedMeterBank::address(0);
    const QString other = SimulatedMeterBank::address(last());
    connectAndSubscribe(first);
    connectAndSubscribe(other);
    EXPECT_EQ(m_events, (std::vector<Event>{{first, true}, {other, true}}));
    // The first meter was already streaming while the second connected. Clearing here makes both
    // records cover the same 3000 ms.
    m_received.clear();
    m_clock.advance(3000);

    EXPECT_EQ(m_received.size(), 2u) << "a meter nobody connected sent something";
    const std::vector<double> firstReadings = readings(first);
    const std::vector<double> otherReadings = readings(other);
    // Ten readings a second give about thirty in 3000 ms. The bound is one lower because a reading
    // may fall just outside the window.
    ASSERT_GE(firstReadings.size(), 29u);
    ASSERT_GE(otherReadings.size(), 29u);
    // Readings are compared position by position. Two equal pairs in 29 are tolerated, since
    // values with two decimals can meet by chance, while a shared sequence would match nearly
    // everywhere.
    int same = 0;
    for (std::size_t i = 0; i < 29; ++i)
        same += firstReadings[i] == otherReadings[i] ? 1 : 0;
    EXPECT_LE(same, 2) << "the meters stream the same readings";
    EXPECT_TRUE(m_bank->meter(0).isStreaming());
    EXPECT_TRUE(m_bank->meter(last()).isStreaming());
}

TEST_P(SimulatedMeterBankTest, EachMeterAnswersWithItsOwnSerialNumber) {
    std::set<QString> serials;
    for (int index = 0; index < m_bank->count(); ++index) {
        const QString address = SimulatedMeterBank::address(index);
        connectAndSubscribe(address);
        // Meters connected in earlier rounds stay connected and keep streaming. The record is
        // emptied each round, and lines() then looks only at the address just asked.
        m_received.clear();
        send(address, QStringLiteral("CXN"));
        m_clock.advance(100);
        const QStringList answer = lines(address).filter(QStringLiteral("XN"));
        ASSERT_EQ(answer.size(), 1) << lines(address).join(u' ').toStdString();
        serials.insert(answer.front());
    }
    // A set drops duplicates, so its size equals the meter count only if no two serial numbers are
    // the same.
    EXPECT_EQ(int(serials.size()), GetParam());
    EXPECT_TRUE(serials.contains(QStringLiteral("XNKS20H-SIM01"))) << "meter 1 is the lone meter";
}

TEST_P(SimulatedMeterBankTest, ALinkLossOnOneMeterLeavesTheOtherStreaming) {
    const QString first = SimulatedMeterBank::address(0);
    const QString other = SimulatedMeterBank::address(last());
    connectAndSubscribe(first);
    connectAndSubscribe(other);
    m_events.clear();

    m_bank->meter(last()).simulateLinkLoss();
    // The loss is reported through a timer, so the event appears only once the clock has run what
    // is due now.
    m_clock.advance(0);
    EXPECT_EQ(m_events, (std::vector<Event>{{other, false}}));
    m_received.clear();
    m_clock.advance(2000);
    // Two seconds at ten readings a second, less one for the edge of the window. The first meter
    // must not have paused while the other link went down.
    EXPECT_GE(readings(first).size(), 19u);
    EXPECT_TRUE(readings(other).empty());
    EXPECT_TRUE(m_bank->meter(0).isConnected());
    EXPECT_FALSE(m_bank->meter(last()).isConnected());

    // The lost meter comes back on its own, the other streams on.
    connectAndSubscribe(other);
    m_received.clear();
    m_clock.advance(1000);
    EXPECT_GE(readings(first).size(), 9u);
    EXPECT_GE(readings(other).size(), 9u);
}

// Puts the same six questions to a bank and to a lone meter and compares the answers. Each has its
// own clock, so running one's timers can't answer for the other.
TEST_P(SimulatedMeterBankTest, AnAddressNoMeterHasFailsAsForALoneMeter) {
    ManualClock clock;
    SimulatedMeter lone(clock, seeded());
    std::vector<QString> bankErrors;
    std::vector<QString> loneErrors;
    // Makes a callback that appends its error to the given vector. The vector is held by reference
    // and has to outlive the clock run that delivers the answers.
    const auto collect = [](std::vector<QString>& into) {
        return [&into](const QString& error) { into.push_back(error); };
    };
    const auto collectList = [](std::vector<QString>& into) {
        return [&into](const QStringList& items, const QString& error) {
            EXPECT_TRUE(items.isEmpty());
            into.push_back(error);
        };
    };
    // Every call naming the address, then the time a connection attempt takes.
    const auto askAStranger = [&](BleCentral& central, std::vector<QString>& errors,
                                  ManualClock& timers) {
        central.connectToDevice(kStranger, collect(errors));
        central.services(kStranger, collectList(errors));
        central.characteristics(kStranger, kService, collectList(errors));
        central.subscribe(kStranger, kService, kCharacteristic, collect(errors));
        central.writeWithoutResponse(kStranger, kService, kCharacteristic, "CMO\r\n",
                                     collect(errors));
        central.disconnectFromDevice(kStranger, collect(errors));
        // The MTU is returned directly instead of through a callback, so it is checked at once and
        // adds nothing to the six collected errors.
        EXPECT_EQ(central.maximumMtu(kStranger), 0);
        EXPECT_TRUE(errors.empty()) << "answered inside the call";
        timers.advance(SimulatedMeterOptions{}.connectDelayMs);
    };
    connectAndSubscribe(SimulatedMeterBank::address(0)); // a link elsewhere changes nothing
    m_events.clear();
    askAStranger(*m_bank, bankErrors, m_clock);
    askAStranger(lone, loneErrors, clock);
    // In the order they come: the GATT calls at once, the connection attempt after its delay.
    ASSERT_EQ(bankErrors.size(), 6u);
    EXPECT_EQ(bankErrors, loneErrors);
    for (std::size_t call = 0; call < 4; ++call)
        EXPECT_EQ(bankErrors[call], QStringLiteral("unknown device ") + kStranger)
            << call << ": " << bankErrors[call].toStdString();
    EXPECT_EQ(bankErrors[4], QString()) << "closing no link is no failure";
    EXPECT_EQ(bankErrors[5], QStringLiteral("no device answers at ") + kStranger);
    // A failed attempt must not report a connection state, and the link that was already up must
    // go on streaming.
    EXPECT_TRUE(m_events.empty());
    EXPECT_TRUE(m_bank->meter(0).isStreaming());
}

// With two meters the first and last are the whole bank. With four, two meters in between stay
// unconnected in the streaming tests and must keep silent.
INSTANTIATE_TEST_SUITE_P(Meters, SimulatedMeterBankTest, ::testing::Values(2, 4),
                         [](const auto& info) { return std::to_string(info.param) + "Meters"; });

// Runs a bank of one and a lone meter side by side on one clock and gives both the same calls at
// the same times. With equal seeds, everything they send has to be identical.
TEST(SimulatedMeterBank, OfOneMeterIsTheLoneMeter) {
    ManualClock clock;
    SimulatedMeterBank bank(clock, 1, seeded());
    SimulatedMeter lone(clock, seeded());
    std::map<const BleCentral*, QByteArray> sent;
    std::map<const BleCentral*, std::vector<QString>> seen;
    // The element type is spelled out because the two pointers have different types and the list's
    // type could not be deduced.
    for (BleCentral* central : std::initializer_list<BleCentral*>{&bank, &lone}) {
        // The pointer is captured by value, as the loop variable changes with each round. The maps
        // are captured by reference.
        QObject::connect(central, &BleCentral::scanResult, [&, central](const ScanResult& result) {
            seen[central].push_back(result.address + u' ' + result.name);
        });
        QObject::connect(
            central, &BleCentral::valueChanged,
            [&, central](const QString& address, const QString&, const QByteArray& value) {
                EXPECT_EQ(address, SimulatedMeter::kAddress);
                sent[central] += value;
            });
        central->startScan();
        central->connectToDevice(SimulatedMeter::kAddress, [](const QString&) {});
    }
    clock.advance(1000);
    for (BleCentral* central : std::initializer_list<BleCentral*>{&bank, &lone}) {
        central->subscribe(SimulatedMeter::kAddress, kService, kCharacteristic,
                           [](const QString& error) { EXPECT_EQ(error, QString()); });
        central->writeWithoutResponse(SimulatedMeter::kAddress, kService, kCharacteristic,
                                      "CMO\r\nCXN\r\nCFA\r\n", [](const QString&) {});
    }
    clock.advance(5000);
    EXPECT_EQ(bank.count(), 1);
    EXPECT_EQ(bank.version(), lone.version());
    EXPECT_EQ(bank.serviceLocation(), lone.serviceLocation());
    EXPECT_EQ(seen[&bank], seen[&lone]);
    // Guards the comparison below, which two silent meters would also pass.
    ASSERT_GT(sent[&lone].size(), 300);
    EXPECT_TRUE(sent[&lone].contains("XNKS20H-SIM01\r\n"));
    EXPECT_EQ(sent[&bank], sent[&lone]);
}

TEST(SimulatedMeterBank, HoldsOneToFourMeters) {
    ManualClock clock;
    // Counts out of bounds are clamped, not refused: 0 gives one meter, and three above the
    // maximum gives the maximum.
    EXPECT_EQ(SimulatedMeterBank(clock, 0).count(), 1);
    EXPECT_EQ(SimulatedMeterBank(clock, SimulatedMeterBank::kMaxMeters + 3).count(),
              SimulatedMeterBank::kMaxMeters);
    EXPECT_EQ(SimulatedMeterBank::address(0), SimulatedMeter::kAddress);
    // The last byte of the address is the index plus one, so index 3 ends in 04.
    EXPECT_EQ(SimulatedMeterBank::address(3), QStringLiteral("5A:1C:00:00:20:04"));
}

TEST(SimulatedMeterBank, EveryMeterIsAMeterOfItsOwn) {
    ManualClock clock;
    SimulatedMeterBank bank(clock, SimulatedMeterBank::kMaxMeters, seeded());
    // Each set keeps one copy of equal values. If two meters shared a value, that set would stay
    // smaller than the number of meters.
    std::set<QString> addresses, names, serials;
    std::set<double> beams;
    std::set<quint32> seeds;
    for (int index = 0; index < bank.count(); ++index) {
        const SimulatedMeterOptions& options = bank.meter(index).options();
        addresses.insert(options.address);
        names.insert(options.name);
        serials.insert(options.serial);
        beams.insert(options.beamScale);
        // The seed is optional. Meters without one would all count as 0 and show up as duplicates.
        seeds.insert(options.seed.value_or(0));
        EXPECT_EQ(options.model, SimulatedMeterOptions{}.model);
        EXPECT_LE(options.beamScale, 1.0);
    }
    for (const std::size_t distinct :
         {addresses.size(), names.size(), serials.size(), beams.size(), seeds.size()})
        EXPECT_EQ(distinct, std::size_t(SimulatedMeterBank::kMaxMeters));
    // Meter 1 is the lone meter as it is made by default.
    const SimulatedMeterOptions& first = bank.meter(0).options();
    // Built from the options the bank was given, so this also shows that the bank hands the seed
    // to its first meter unchanged.
    const SimulatedMeter lone(clock, seeded());
    EXPECT_EQ(first.address, lone.options().address);
    EXPECT_EQ(first.name, lone.options().name);
    EXPECT_EQ(first.serial, lone.options().serial);
    EXPECT_EQ(first.beamScale, lone.options().beamScale);
    EXPECT_EQ(first.seed, lone.options().seed);
}
} // namespace
