// QtBleCentral end to end: Qt Bluetooth's BlueZ D-Bus backend talking to our scripted fake
// org.bluez (fake_bluez/fake_bluez.py) on a private system bus. The waits below wait for real
// D-Bus events, with generous limits.
#include "qt_ble_central.h"

#include "fake_bluez_environment.h"
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <csignal>
#include <functional>

#include <gtest/gtest.h>
#include <memory>
#include <sys/prctl.h>
#include <vector>

namespace {
using namespace fakebluez;

// Drives the central through whole sessions and checks the order of what it reports. The fixture
// starts a fresh fake daemon for each test, builds the central on it and writes completions and
// signals as text lines into the one m_log; scan results go to a list of their own. Tests build on
// the helpers in a fixed order, initialize() first, then scanForMeter() or scanAndConnect() where
// a device is needed, and wait for lines while Qt's event loop runs. What the daemon itself holds
// is read past the central, through callFake() and fakeProperty().
const QString kMeterName = QStringLiteral("KORVA Meter 01");
const QString kMeterAddress = QStringLiteral("C0:FF:EE:00:00:01");
const QString kMeterService = QStringLiteral("0000fff0-0000-1000-8000-00805f9b34fb");
// BlueZ builds the object path from the address with underscores for colons, so this has to change
// together with kMeterAddress.
const QString kMeterPath = QStringLiteral("/org/bluez/hci0/dev_C0_FF_EE_00_00_01");
const QString kCharacteristicPath = kMeterPath + QStringLiteral("/service000a/char000b");

// Runs the event loop while it waits, which is what lets signals and callbacks arrive; false means
// 15 seconds went by.
[[nodiscard]] bool waitFor(const std::function<bool()>& condition) {
    return QTest::qWaitFor(condition, kEventTimeoutMs);
}

// Turns a log into one line, such as "initialize ok | adapter on", so a single comparison covers
// content, order and number of entries, and a failure prints it all.
std::string str(const QStringList& list) {
    return list.join(QStringLiteral(" | ")).toStdString();
}

class QtBleCentralTest : public ::testing::Test {
protected:
    // One private bus per process: Qt connects to the system bus once and keeps it.
    static void SetUpTestSuite() { PrivateSystemBus::start(); }

    static void TearDownTestSuite() { PrivateSystemBus::stop(); }

    void SetUp() override {
        // start() cannot stop the suite, it only keeps its error text, so each test checks it
        // before relying on the bus.
        ASSERT_TRUE(PrivateSystemBus::error().isEmpty()) << PrivateSystemBus::error().toStdString();
        const QString fakeError = startFakeBluez(m_fake);
        ASSERT_TRUE(fakeError.isEmpty()) << fakeError.toStdString();

        m_central = std::make_unique<QtBleCentral>();
        QtBleCentral* central = m_central.get();
        // All signals are connected before initialize() runs, so the log starts with the first
        // event. The central is also the context object, so the connections end with it.
        QObject::connect(
            central, &BleCentral::adapterStateChanged, central,
            [this](AdapterState state) { m_log << "adapter " + adapterStateName(state); });
        // Kept out of m_log: a device may be reported any number of times, which would upset the
        // exact comparisons of the log.
        QObject::connect(central, &BleCentral::scanResult, central,
                         [this](const ScanResult& result) { m_scanResults.push_back(result); });
        QObject::connect(central, &BleCentral::connectionStateChanged, central,
                         [this](const QString& address, bool connected) {
                             m_log << "state " + address + (connected ? " up" : " down");
                         });
        QObject::connect(
            central, &BleCentral::valueChanged, central,
            [this](const QString& address, const QString& characteristic, const QByteArray& value) {
                m_log << "value " + address + " " + characteristic + " " + QString::fromUtf8(value);
            });
    }

    void TearDown() override {
        m_central.reset(); // first, so its links go while the daemon still answers
        if (m_fake)
            stopChild(*m_fake);
    }

    // Callbacks log "<what> ok" or "<what> failed: <error>" into the same log as the signals, so
    // tests see the order of both.
    BleCentral::Done record(const QString& what) {
        // The callback holds a bare this pointer; TearDown destroys the central while m_log still
        // exists, so an answer given during its destruction still finds the log.
        return [this, what](const QString& error) {
            m_log << (error.isEmpty() ? what + " ok" : what + " failed: " + error);
        };
    }
    BleCentral::ListDone recordList(const QString& what) {
        return [this, what](const QStringList& items, const QString& error) {
            // Stored under the label even on failure, and before the line is logged, so a test
            // that sees the line can read the list.
            m_lists[what] = items;
            m_log << (error.isEmpty() ? what + " ok" : what + " failed: " + error);
        };
    }
    [[nodiscard]] bool logged(const QString& line) const { return m_log.contains(line); }
    [[nodiscard]] bool loggedStart(const QString& start) const {
        return std::any_of(m_log.begin(), m_log.end(),
                           [&](const QString& line) { return line.startsWith(start); });
    }
    [[nodiscard]] qsizetype count(const QString& line) const { return m_log.count(line); }
    [[nodiscard]] QStringList logFrom(const QString& line) const {
        return m_log.mid(m_log.indexOf(line));
    }

    void initialize() {
        m_central->initialize(record(QStringLiteral("initialize")));
        ASSERT_TRUE(waitFor([&] { return logged(QStringLiteral("adapter on")); })) << str(m_log);
        // Exactly these two lines: a later test skips them by position with mid(2).
        EXPECT_EQ(str(m_log), "initialize ok | adapter on");
        EXPECT_EQ(m_central->adapterState(), AdapterState::On);
    }

    void scanForMeter() {
        m_central->startScan();
        // Searches anew on each call, because push_back may move the vector and make an older
        // iterator invalid.
        const auto meter = [&] {
            return std::find_if(m_scanResults.begin(), m_scanResults.end(),
                                [](const ScanResult& result) { return result.name == kMeterName; });
        };
        ASSERT_TRUE(waitFor([&] { return meter() != m_scanResults.end(); }));
        const ScanResult found = *meter();
        m_central->stopScan();
        EXPECT_EQ(found.address.toStdString(), kMeterAddress.toStdString());
    }

    void scanAndConnect() {
        // A failed ASSERT leaves only the function it stands in; the wrapper makes the caller stop
        // too.
        ASSERT_NO_FATAL_FAILURE(scanForMeter());
        m_central->connectToDevice(kMeterAddress, record(QStringLiteral("connect")));
        ASSERT_TRUE(waitFor([&] { return logged("state " + kMeterAddress + " up"); }))
            << str(m_log);
        // The link manager relies on the completion coming before the event.
        EXPECT_EQ(str(logFrom(QStringLiteral("connect ok"))),
                  "connect ok | state " + kMeterAddress.toStdString() + " up");
    }

    // Looks through the whole log, so a line from earlier in the test counts too. A repeated step
    // therefore needs a label of its own, like "services after" beside "services".
    void waitForLine(const QString& line) {
        ASSERT_TRUE(waitFor([&] { return logged(line); }))
            << line.toStdString() << " in " << str(m_log);
    }

    // Asks the daemon directly, without the central, so a test can tell whether a request really
    // reached BlueZ's side. An error or an empty reply gives an invalid QVariant, which toBool()
    // reads as false.
    static QVariant fakeProperty(const QString& path, const QString& interface,
                                 const QString& name) {
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.bluez"), path, QStringLiteral("org.freedesktop.DBus.Properties"),
            QStringLiteral("Get"));
        call.setArguments({interface, name});
        const QDBusMessage reply =
            QDBusConnection::systemBus().call(call, QDBus::Block, kEventTimeoutMs);
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return {};
        return reply.arguments().constFirst().value<QDBusVariant>().variant();
    }

    std::unique_ptr<QProcess> m_fake;
    std::unique_ptr<QtBleCentral> m_central;
    QStringList m_log;
    std::vector<ScanResult> m_scanResults;
    QHash<QString, QStringList> m_lists;
};

TEST_F(QtBleCentralTest, TalksToTheMeterFromScanToDisconnect) {
    ASSERT_NO_FATAL_FAILURE(initialize());
    ASSERT_NO_FATAL_FAILURE(scanAndConnect());
    EXPECT_EQ(m_central->maximumMtu(kMeterAddress), 23); // BlueZ tells a central no MTU

    m_central->services(kMeterAddress, recordList(QStringLiteral("services")));
    ASSERT_NO_FATAL_FAILURE(waitForLine(QStringLiteral("services ok")));
    EXPECT_TRUE(m_lists[QStringLiteral("services")].contains(kMeterService))
        << str(m_lists[QStringLiteral("services")]);

    m_central->characteristics(kMeterAddress, kMeterService,
                               recordList(QStringLiteral("characteristics")));
    ASSERT_NO_FATAL_FAILURE(waitForLine(QStringLiteral("characteristics ok")));
    EXPECT_EQ(str(m_lists[QStringLiteral("characteristics")]),
              kMeterCharacteristicUuid.toStdString());

    m_central->subscribe(kMeterAddress, kMeterService, kMeterCharacteristicUuid,
                         record(QStringLiteral("subscribe")));
    ASSERT_NO_FATAL_FAILURE(waitForLine(QStringLiteral("subscribe ok")));
    // The completion alone is the central's word; this shows that notifications are on at the
    // daemon.
    EXPECT_TRUE(fakeProperty(kCharacteristicPath, QStringLiteral("org.bluez.GattCharacteristic1"),
                             QStringLiteral("Notifying"))
                    .toBool());

    // The answer comes back as a notification, hence the subscription first. The five bytes are 43
    // 4d 4f 0d 0a in hex, as the daemon's list of writes shows them after "command:".
    m_central->writeWithoutResponse(kMeterAddress, kMeterService, kMeterCharacteristicUuid,
                                    QByteArrayLiteral("CMO\r\n"), record(QStringLiteral("write")));
    const QString answer =
        "value " + kMeterAddress + " " + kMeterCharacteristicUuid + " MOKORVA-20H\r\n";
    // The write completes once BlueZ has answered it, which may be after the meter's answer.
    ASSERT_NO_FATAL_FAILURE(waitForLine(answer));
    ASSERT_NO_FATAL_FAILURE(waitForLine(QStringLiteral("write ok")));
    // Sent as a command, BlueZ's name for a write without response.
    EXPECT_EQ(str(callFake(QStringLiteral("Writes")).arguments().value(0).toStringList()),
              "command:434d4f0d0a");

    m_central->disconnectFromDevice(kMeterAddress, record(QStringLiteral("disconnect")));
    ASSERT_NO_FATAL_FAILURE(waitForLine("state " + kMeterAddress + " down"));
    EXPECT_EQ(str(logFrom(QStringLiteral("disconnect ok"))),
              "disconnect ok | state " + kMeterAddress.toStdString() + " down");
    EXPECT_FALSE(
        fakeProperty(kMeterPath, QStringLiteral("org.bluez.Device1"), QStringLiteral("Connected"))
            .toBool());

    m_central->services(kMeterAddress, recordList(QStringLiteral("services after")));
    ASSERT_NO_FATAL_FAILURE(
        waitForLine("services after failed: Not connected to " + kMeterAddress));
}

TEST_F(QtBleCentralTest, AnswersEachWriteWithWhatBlueZSaid) {
    ASSERT_NO_FATAL_FAILURE(initialize());
    ASSERT_NO_FATAL_FAILURE(scanAndConnect());

    // Asked back to back, so Qt holds both before BlueZ has answered either. BlueZ refuses a
    // write without response longer than ATT MTU - 3 (20 bytes here).
    const QByteArray fits(20, 'F');
    // 21 bytes is one more than the 23 - 3 = 20 that fit, so this write is refused and the next,
    // with exactly 20, goes through.
    m_central->writeWithoutResponse(kMeterAddress, kMeterService, kMeterCharacteristicUuid,
                                    QByteArray(21, 'L'), record(QStringLiteral("long write")));
    m_central->writeWithoutResponse(kMeterAddress, kMeterService, kMeterCharacteristicUuid, fits,
                                    record(QStringLiteral("fitting write")));
    ASSERT_NO_FATAL_FAILURE(waitForLine(QStringLiteral("fitting write ok")));
    const auto refused = std::find_if(m_log.begin(), m_log.end(), [](const QString& line) {
        return line.startsWith(QStringLiteral("long write failed: "));
    });
    ASSERT_NE(refused, m_log.end()) << str(m_log);
    // The answers have to come in the order of the requests and each with its own result: with the
    // two mixed up, the long write would be ok.
    EXPECT_LT(refused - m_log.begin(), m_log.indexOf(QStringLiteral("fitting write ok")));
    EXPECT_EQ(count(QStringLiteral("long write ok")), 0);
    // Only the fitting write got through: one entry, with 46, the code of F, twenty times.
    EXPECT_EQ(str(callFake(QStringLiteral("Writes")).arguments().value(0).toStringList()),
              "command:" + fits.toHex().toStdString());
}

TEST_F(QtBleCentralTest, ReportsALostLinkOnceAndConnectsAgain) {
    ASSERT_NO_FATAL_FAILURE(initialize());
    ASSERT_NO_FATAL_FAILURE(scanAndConnect());

    // The daemon ends the link here without any request from the central, which has to learn of it
    // from BlueZ's signals.
    callFake(QStringLiteral("DropLink"));
    ASSERT_NO_FATAL_FAILURE(waitForLine("state " + kMeterAddress + " down"));

    // The lost link is gone: writing fails, disconnecting has nothing left to close.
    m_central->writeWithoutResponse(kMeterAddress, kMeterService, kMeterCharacteristicUuid,
                                    QByteArrayLiteral("CMO\r\n"), record(QStringLiteral("write")));
    m_central->disconnectFromDevice(kMeterAddress, record(QStringLiteral("disconnect")));
    ASSERT_NO_FATAL_FAILURE(waitForLine(QStringLiteral("disconnect ok")));
    // Not waited for separately: asked before the disconnect, the write has to be answered before
    // it as well.
    EXPECT_TRUE(logged("write failed: Not connected to " + kMeterAddress)) << str(m_log);
    // Still one: disconnecting a link that is already gone completes without a second event.
    EXPECT_EQ(count("state " + kMeterAddress + " down"), 1);

    m_central->connectToDevice(kMeterAddress, record(QStringLiteral("reconnect")));
    ASSERT_NO_FATAL_FAILURE(waitForLine(QStringLiteral("reconnect ok")));
    ASSERT_NO_FATAL_FAILURE(waitForLine("state " + kMeterAddress + " up"));
    EXPECT_EQ(count("state " + kMeterAddress + " up"), 2);
}

TEST_F(QtBleCentralTest, ReportsTheAdapterSwitchedOffAndFailsConnectingOnce) {
    ASSERT_NO_FATAL_FAILURE(initialize());
    ASSERT_NO_FATAL_FAILURE(scanAndConnect());

    callFake(QStringLiteral("SetPowered"), {false});
    ASSERT_NO_FATAL_FAILURE(waitForLine(QStringLiteral("adapter off")));
    ASSERT_NO_FATAL_FAILURE(waitForLine("state " + kMeterAddress + " down"));
    EXPECT_EQ(m_central->adapterState(), AdapterState::Off);

    m_central->connectToDevice(kMeterAddress, record(QStringLiteral("connect while off")));
    ASSERT_TRUE(waitFor([&] { return loggedStart(QStringLiteral("connect while off failed: ")); }))
        << str(m_log);

    // Switching on again is one more round of events: a second answer or a late "up" would be
    // in the log by then.
    callFake(QStringLiteral("SetPowered"), {true});
    ASSERT_NO_FATAL_FAILURE(waitForLine(QStringLiteral("adapter on")));
    EXPECT_EQ(count(QStringLiteral("adapter off")), 1);
    EXPECT_EQ(
        std::count_if(m_log.begin(), m_log.end(),
                      [](const QString& line) { return line.startsWith("connect while off"); }),
        1);
    EXPECT_EQ(count("state " + kMeterAddress + " up"), 1);
}

TEST_F(QtBleCentralTest, DisconnectDuringAConnectAttemptAnswersBothOnce) {
    ASSERT_NO_FATAL_FAILURE(initialize());
    ASSERT_NO_FATAL_FAILURE(scanForMeter());

    // Nothing waits between these two calls, so the disconnect meets an attempt that is still
    // pending.
    m_central->connectToDevice(kMeterAddress, record(QStringLiteral("connect")));
    m_central->disconnectFromDevice(kMeterAddress, record(QStringLiteral("disconnect")));
    ASSERT_NO_FATAL_FAILURE(waitForLine("state " + kMeterAddress + " down"));
    const QString cancelled = "connect failed: Connecting to " + kMeterAddress + " was cancelled";
    // mid(2) leaves out "initialize ok" and "adapter on". The other three lines must come in this
    // order: the cancelled connect is answered first, then the disconnect, then the event follows
    // although the link was never up.
    EXPECT_EQ(str(m_log.mid(2)), str({cancelled, QStringLiteral("disconnect ok"),
                                      "state " + kMeterAddress + " down"}));

    // A new attempt starts afresh; by its end a second answer to the first would have come.
    m_central->connectToDevice(kMeterAddress, record(QStringLiteral("reconnect")));
    ASSERT_NO_FATAL_FAILURE(waitForLine("state " + kMeterAddress + " up"));
    EXPECT_EQ(count(cancelled), 1);
    EXPECT_EQ(count(QStringLiteral("disconnect ok")), 1);
    // The one up belongs to the second attempt; the cancelled one must not come up late.
    EXPECT_EQ(count("state " + kMeterAddress + " up"), 1);
}

TEST_F(QtBleCentralTest, FailsToConnectAnUnknownAddressOnceWithoutAnEvent) {
    ASSERT_NO_FATAL_FAILURE(initialize());
    // No scan has run and the address is not the meter's, so the central knows no such device.
    const QString stranger = QStringLiteral("11:22:33:44:55:66");

    m_central->connectToDevice(stranger, record(QStringLiteral("connect")));
    ASSERT_TRUE(waitFor([&] { return loggedStart(QStringLiteral("connect failed: ")); }))
        << str(m_log);
    m_central->services(stranger, recordList(QStringLiteral("services")));
    ASSERT_NO_FATAL_FAILURE(waitForLine("services failed: Not connected to " + stranger));

    // The prefix catches "connect ok" and "connect failed" alike, so a second answer of either
    // kind would make it 2.
    EXPECT_EQ(std::count_if(m_log.begin(), m_log.end(),
                            [](const QString& line) { return line.startsWith("connect"); }),
              1);
    EXPECT_FALSE(loggedStart(QStringLiteral("state "))) << str(m_log);
}

} // namespace
