// Several meters on one central: each has its own link, record, session log and display values,
// and losing one leaves the others recording.
#include "ble_fixture.h"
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

} // namespace
