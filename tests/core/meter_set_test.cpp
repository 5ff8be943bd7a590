// Several meters on one central: each has its own link, record, session log and display values,
// and losing one leaves the others recording.
#include "ble_fixture.h"
#include "derived_channel_log.h"
#include "derived_channel_recorder.h"
#include "derived_channels.h"
#include "meter_set.h"
#include "reconnector.h"

#include <QDir>
#include <QFile>
#include <set>

namespace {
using bletest::kMeterAddress;

const QStringList kAddresses = {kMeterAddress, QStringLiteral("C8:47:8C:00:00:02"),
                                QStringLiteral("C8:47:8C:00:00:03"),
                                QStringLiteral("C8:47:8C:00:00:04")};

// What meter `meter` sends as its reading `n`: every meter's payloads differ from the others'.
QByteArray payload(int meter, int n) {
    return QByteArray::number(meter + 1) + '.' + QByteArray::number(100 + n);
}

class Meters : public bletest::LinkFixture {
protected:
    void SetUp() override {
        LinkFixture::SetUp();
        for (qsizetype i = 1; i < kAddresses.size(); ++i)
            central.addDevice(FakeCentral::meter(kAddresses[i]));
        meters = std::make_unique<MeterSet>(
            *program.core, InstrumentPorts{clock, store, central, notifier},
            InstrumentCore::Places{dir.path(), QStringLiteral("test")});
    }
    void TearDown() override {
        meters.reset();
        LinkFixture::TearDown();
    }

    // The first meter as a headless run reaches it, then `count - 1` added ones.
    void connectMeters(int count) {
        manager->connectDevice(kMeterAddress);
        for (int i = 1; i < count; ++i)
            ASSERT_EQ(meters->add(kAddresses[i]), MeterSet::AddResult::Added);
        runUntil(clock.now() + 400);
        for (int i = 0; i < count; ++i) {
            ASSERT_TRUE(meters->display(i).isConnected) << "meter " << i;
            // The readout shows readings once the meter has said its range.
            central.notify(kAddresses[i], kMeterCharacteristicUuid, "RA0\r\n");
        }
    }
    // Reading n of every meter in `which`, 100 ms apart.
    void feed(const std::set<int>& which, int from, int to) {
        for (int n = from; n < to; ++n) {
            for (const int meter : which)
                central.notify(kAddresses[meter], kMeterCharacteristicUuid,
                               "PO" + payload(meter, n) + "\r\n");
            runUntil(clock.now() + 100);
        }
    }
    // The power payloads of the session logs named after `address`, in file order.
    [[nodiscard]] QList<QByteArray> recorded(const QString& address) const {
        const QDir folder(dir.filePath(QStringLiteral("sessions")));
        QString tail = address;
        tail.replace(QLatin1Char(':'), QLatin1Char('_'));
        QList<QByteArray> payloads;
        for (const QString& name :
             folder.entryList({QStringLiteral("*_%1.csv").arg(tail)}, QDir::Files, QDir::Name)) {
            QFile file(folder.filePath(name));
            if (!file.open(QIODevice::ReadOnly))
                continue;
            for (const QByteArray& line : file.readAll().split('\n'))
                if (line.startsWith("20")) // time_utc starts every row
                    payloads << line.split(',').value(2);
        }
        return payloads;
    }
    [[nodiscard]] QByteArray logOf(const QString& address) const {
        const QDir folder(dir.filePath(QStringLiteral("sessions")));
        QString tail = address;
        tail.replace(QLatin1Char(':'), QLatin1Char('_'));
        const QStringList names =
            folder.entryList({QStringLiteral("*_%1.csv").arg(tail)}, QDir::Files, QDir::Name);
        QFile file(folder.filePath(names.value(0)));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    void flushAll() {
        for (int i = 0; i < meters->count(); ++i)
            meters->core(i).sessionLog().flush();
    }
    [[nodiscard]] static QList<QByteArray> expected(int meter, int from, int to) {
        QList<QByteArray> payloads;
        for (int n = from; n < to; ++n)
            payloads << payload(meter, n);
        return payloads;
    }

    std::unique_ptr<MeterSet> meters;
};

class EveryMeter : public Meters, public ::testing::WithParamInterface<int> {};

TEST_P(EveryMeter, HasItsOwnSessionLogDisplayAndStatistics) {
    const int count = GetParam();
    ASSERT_NO_FATAL_FAILURE(connectMeters(count));
    std::set<int> all;
    for (int i = 0; i < count; ++i)
        all.insert(i);
    feed(all, 0, 20);
    flushAll();

    for (int i = 0; i < count; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(recorded(kAddresses[i]), expected(i, 0, 20));
        EXPECT_EQ(meters->core(i).data().avgCount, 20);
        EXPECT_EQ(meters->core(i).data().maxPower, payload(i, 19).toDouble());
        // The display values are the meter's own, whichever meter spoke last.
        EXPECT_TRUE(meters->display(i).powerDisplay.startsWith(QString::number(i + 1) + '.'))
            << meters->display(i).powerDisplay.toStdString();
    }
    // Code outside every meter's scope works for the shown (first) meter again.
    EXPECT_EQ(&Global::meter(), &Global::firstMeter());
    // pointData.txt is the first meter's alone.
    QFile pointData(dir.filePath(QStringLiteral("pointData.txt")));
    ASSERT_TRUE(pointData.open(QIODevice::ReadOnly));
    const QByteArray recording = pointData.readAll();
    EXPECT_TRUE(recording.isEmpty() || recording.contains(payload(0, 0))) << recording.data();
    EXPECT_FALSE(recording.contains(payload(1, 0))) << recording.data();
}

INSTANTIATE_TEST_SUITE_P(TwoAndFour, EveryMeter, ::testing::Values(2, 4));

TEST_F(Meters, OneLostLinkLeavesTheOthersRecordingAndComesBackByItself) {
    ASSERT_TRUE(Reconnector::saveSetting(store, true));
    ASSERT_NO_FATAL_FAILURE(connectMeters(3));
    feed({0, 1, 2}, 0, 5);
    central.dropLink(kAddresses[1]);
    EXPECT_FALSE(meters->display(1).isConnected);
    EXPECT_TRUE(meters->display(0).isConnected);
    EXPECT_TRUE(meters->display(2).isConnected);
    EXPECT_TRUE(meters->core(1).reconnector().isReconnecting());
    EXPECT_FALSE(meters->core(0).reconnector().isReconnecting());
    // The first attempt, a second after the loss, brings meter 1 back.
    feed({0, 2}, 5, 20);
    ASSERT_TRUE(meters->display(1).isConnected);
    feed({0, 1, 2}, 20, 25);
    flushAll();

    EXPECT_EQ(recorded(kAddresses[0]), expected(0, 0, 25));
    EXPECT_EQ(recorded(kAddresses[2]), expected(2, 0, 25));
    EXPECT_EQ(recorded(kAddresses[1]), expected(1, 0, 5) + expected(1, 20, 25));
    // Only the lost meter's log tells of the loss; its run went on in the same file.
    EXPECT_EQ(logOf(kAddresses[1]).count("\n# link_lost: "), 1);
    EXPECT_EQ(logOf(kAddresses[1]).count("\n# link_back: "), 1);
    EXPECT_EQ(logOf(kAddresses[0]).count("\n# link_lost: "), 0);
    EXPECT_EQ(logOf(kAddresses[2]).count("\n# link_lost: "), 0);
}

TEST_F(Meters, TheFirstMetersLossLeavesTheAddedOnesConnected) {
    ASSERT_NO_FATAL_FAILURE(connectMeters(2));
    central.dropLink(kMeterAddress);
    runUntil(clock.now() + 100);
    EXPECT_FALSE(Global::firstMeter().isConnected);
    EXPECT_TRUE(meters->display(1).isConnected);
    feed({1}, 0, 3);
    flushAll();
    EXPECT_EQ(recorded(kAddresses[1]), expected(1, 0, 3));
}

TEST_F(Meters, RefusesAFifthAnAddressHeldAndNoAddress) {
    ASSERT_NO_FATAL_FAILURE(connectMeters(4));
    EXPECT_EQ(meters->add(QStringLiteral("C8:47:8C:00:00:05")), MeterSet::AddResult::Full);
    EXPECT_EQ(meters->add(kAddresses[2].toLower()), MeterSet::AddResult::AddressTaken);
    EXPECT_EQ(meters->add(QStringLiteral("  ")), MeterSet::AddResult::NoAddress);
    EXPECT_EQ(meters->count(), 4);
}

TEST_F(Meters, RemovingAMeterClosesItsLinkAndItsLog) {
    ASSERT_NO_FATAL_FAILURE(connectMeters(3));
    feed({0, 1, 2}, 0, 3);
    ASSERT_TRUE(meters->rename(2, QStringLiteral("  reference ")));
    EXPECT_EQ(meters->name(2), QStringLiteral("reference"));

    ASSERT_TRUE(meters->remove(1));
    EXPECT_FALSE(meters->remove(0)); // the first meter stays
    EXPECT_FALSE(meters->remove(5));
    runUntil(clock.now() + 100);
    EXPECT_TRUE(central.disconnectCalls.contains(kAddresses[1]));
    EXPECT_FALSE(central.isLinked(kAddresses[1]));
    // The one behind it moved up, label and all.
    ASSERT_EQ(meters->count(), 2);
    EXPECT_EQ(meters->address(1), kAddresses[2]);
    EXPECT_EQ(meters->name(1), QStringLiteral("reference"));
    // The removed meter's run closed with its readings.
    EXPECT_EQ(recorded(kAddresses[1]), expected(1, 0, 3));
    EXPECT_TRUE(logOf(kAddresses[1]).contains("\n# energy_J: ")) << logOf(kAddresses[1]).data();
}

TEST_F(Meters, TheConnectButtonsScanPassesOverAddedMeters) {
    ASSERT_EQ(meters->add(kAddresses[1]), MeterSet::AddResult::Added);
    runUntil(clock.now() + 400);
    ASSERT_TRUE(manager->autoConnectBle());
    runUntil(clock.now() + 1000);
    EXPECT_TRUE(central.advertise(kAddresses[1], QStringLiteral("KORVA Meter")));
    EXPECT_FALSE(manager->targetAddress.has_value());
    EXPECT_TRUE(central.advertise(kMeterAddress, QStringLiteral("KORVA Meter")));
    runUntil(clock.now() + 400);
    EXPECT_TRUE(Global::firstMeter().isConnected);
    EXPECT_EQ(meters->address(0), kMeterAddress);
}

TEST_F(Meters, ShowingAMeterMovesTheScreensValuesAndRemovingItShowsTheFirst) {
    ASSERT_NO_FATAL_FAILURE(connectMeters(3));
    feed({0, 1, 2}, 0, 2);
    ASSERT_TRUE(meters->show(2));
    EXPECT_EQ(&Global::meter(), &meters->display(2));
    EXPECT_TRUE(Global::meter().powerDisplay.startsWith(QStringLiteral("3.")));
    // The first meter's news while another shows rebuild nothing at once.
    const int rebuilds = screen.rebuilds;
    // (The readout follows every second reading.)
    central.notify(kMeterAddress, kMeterCharacteristicUuid, "PO9.99\r\nPO9.99\r\n");
    EXPECT_EQ(screen.rebuilds, rebuilds);
    EXPECT_TRUE(meters->display(2).powerDisplay.startsWith(QStringLiteral("3.")));
    EXPECT_EQ(&Global::meter(), &meters->display(2));
    EXPECT_TRUE(meters->display(0).powerDisplay.startsWith(QStringLiteral("9.99")));
    EXPECT_FALSE(meters->show(4));
    ASSERT_TRUE(meters->remove(2));
    EXPECT_EQ(meters->shown(), 0);
    EXPECT_EQ(&Global::meter(), &Global::firstMeter());
}

TEST_F(Meters, AScanListsOnlyMetersNotHeldOnce) {
    const QString spare = QStringLiteral("C8:47:8C:00:00:09");
    central.addDevice(FakeCentral::meter(spare));
    ASSERT_EQ(meters->add(kAddresses[1]), MeterSet::AddResult::Added);
    QStringList found;
    int ended = 0;
    QObject::connect(meters.get(), &MeterSet::scanFound,
                     [&](const ScanResult& meter) { found << meter.address; });
    QObject::connect(meters.get(), &MeterSet::scanEnded, [&] { ++ended; });
    meters->startScan(5000);
    EXPECT_TRUE(central.advertise(kAddresses[1], QStringLiteral("KORVA Meter")));
    EXPECT_TRUE(central.advertise(spare, QStringLiteral("KORVA Meter")));
    EXPECT_TRUE(central.advertise(QStringLiteral("00:11:22:33:44:55"), QStringLiteral("Phone")));
    runUntil(clock.now() + 5000);
    EXPECT_EQ(found, QStringList{spare});
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(meters->isScanning());
    EXPECT_FALSE(central.isScanning());
}

struct LabelCase {
    const char* typed;
    const char* kept;
};

class MeterLabels : public ::testing::TestWithParam<LabelCase> {};

TEST_P(MeterLabels, AreOneShortLineOfText) {
    EXPECT_EQ(MeterSet::cleanLabel(QString::fromUtf8(GetParam().typed)),
              QString::fromUtf8(GetParam().kept));
}

INSTANTIATE_TEST_SUITE_P(Texts, MeterLabels,
                         ::testing::Values(LabelCase{"  reference ", "reference"},
                                           LabelCase{"beam\nA\t2", "beam A 2"},
                                           LabelCase{"a\x1b[31mred", "a[31mred"},
                                           LabelCase{"参考 探头", "参考 探头"},
                                           LabelCase{"0123456789012345678901234567890123456789",
                                                     "01234567890123456789012345678901"},
                                           LabelCase{"", ""}));

// A ratio of two meters through the whole chain: their links, their records, the pairing and
// the channel's own log, which closes with its counts when meter B is removed.
TEST_F(Meters, ARatioChannelRecordsItsPairsAndEndsWithItsMeter) {
    ASSERT_NO_FATAL_FAILURE(connectMeters(3));
    DerivedChannels channels(*meters, clock, QStringLiteral("test"));
    ASSERT_EQ(channels.add({DerivedKind::Ratio, 0, 1, 20}), DerivedChannels::AddResult::Added);
    EXPECT_EQ(channels.add({DerivedKind::Sum, 1, 1, {}}), DerivedChannels::AddResult::SameMeter);
    EXPECT_EQ(channels.add({DerivedKind::Sum, 0, 5, {}}), DerivedChannels::AddResult::NoSuchMeter);
    ASSERT_TRUE(meters->rename(1, QStringLiteral("ref")));
    EXPECT_EQ(channels.name(0), meters->name(0) + QStringLiteral("/ref"));
    feed({0, 1, 2}, 0, 10);
    ASSERT_TRUE(channels.lastValue(0).has_value());
    EXPECT_DOUBLE_EQ(*channels.lastValue(0), payload(0, 9).toDouble() / payload(1, 9).toDouble());
    const StabilitySummary figures = channels.statistics(0);
    EXPECT_EQ(figures.count, 10);
    EXPECT_DOUBLE_EQ(figures.minimum, payload(0, 0).toDouble() / payload(1, 0).toDouble());
    EXPECT_DOUBLE_EQ(figures.maximum, payload(0, 9).toDouble() / payload(1, 9).toDouble());
    const QString path = channels.recorder(0).log()->filePath();

    ASSERT_TRUE(meters->remove(1)); // the channel goes first, its log closed
    EXPECT_EQ(channels.count(), 0);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    const QByteArray log = file.readAll();
    qsizetype rows = 0;
    for (const QByteArray& line : log.split('\n'))
        rows += line.startsWith("20") ? 1 : 0;
    EXPECT_EQ(rows, 10) << log.toStdString();
    EXPECT_TRUE(log.contains("\n# counts: paired=10 unpaired_a=0 unpaired_b=0")) << log.data();
}

// Meter B's link goes and comes back by itself: meter A and the ratio's record go on, the record
// showing the gap, and no pair bridges it.
TEST_F(Meters, ALostMeterLeavesAGapInTheRatioAndTheOthersRecording) {
    ASSERT_TRUE(Reconnector::saveSetting(store, true));
    ASSERT_NO_FATAL_FAILURE(connectMeters(2));
    DerivedChannels channels(*meters, clock, QStringLiteral("test"));
    ASSERT_EQ(channels.add({DerivedKind::Ratio, 0, 1, 20}), DerivedChannels::AddResult::Added);
    feed({0, 1}, 0, 5);
    central.dropLink(kAddresses[1]);
    feed({0}, 5, 20);
    ASSERT_TRUE(meters->display(1).isConnected);
    feed({0, 1}, 20, 25);
    channels.finish();
    flushAll();

    EXPECT_EQ(recorded(kAddresses[0]), expected(0, 0, 25));
    QFile file(channels.recorder(0).log()->filePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray log = file.readAll();
    QList<QByteArray> rows;
    for (const QByteArray& line : log.split('\n'))
        if (line.startsWith("20") || line.startsWith("# gap:"))
            rows << (line.startsWith("#") ? line : line.split(',').value(5));
    // Five pairs, the gap, five pairs: A's readings while B was away are counted unpaired.
    ASSERT_EQ(rows.size(), 11) << log.toStdString();
    EXPECT_TRUE(rows[5].startsWith("# gap: meter B stopped")) << rows[5].toStdString();
    EXPECT_EQ(rows[6], payload(0, 20));
    EXPECT_TRUE(log.contains("unpaired_a=15")) << log.toStdString();
}

// An added meter that could not be reached at first: its connect button tries its own address
// again, never a scan that could pick up another meter.
TEST_F(Meters, AnAddedMetersConnectButtonConnectsItsOwnAddress) {
    central.connectError = QStringLiteral("host unreachable");
    ASSERT_EQ(meters->add(kAddresses[1]), MeterSet::AddResult::Added);
    runUntil(clock.now() + 6000);
    ASSERT_FALSE(meters->display(1).isConnected);
    central.connectError.clear();
    const int scans = central.startScanCalls;
    meters->inScope(1,
                    [](InstrumentCore& core) { EXPECT_TRUE(core.bleManager().autoConnectBle()); });
    runUntil(clock.now() + 400);
    EXPECT_EQ(central.startScanCalls, scans);
    EXPECT_TRUE(meters->display(1).isConnected);
    EXPECT_EQ(central.connectCalls.count(kAddresses[1]), 2);
}

// The meter list's scan ends without ending the connect button's, which runs at the same time.
TEST_F(Meters, TheMeterListsScanLeavesTheConnectButtonsScanRunning) {
    meters->startScan(5000);
    ASSERT_TRUE(manager->autoConnectBle());
    meters->stopScan();
    EXPECT_TRUE(central.isScanning());
    EXPECT_TRUE(central.advertise(kMeterAddress, QStringLiteral("KORVA Meter")));
    runUntil(clock.now() + 400);
    EXPECT_TRUE(Global::firstMeter().isConnected);
}

} // namespace
