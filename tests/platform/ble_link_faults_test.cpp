// Link faults end to end: the real link manager, measurement record and Qt Bluetooth central
// against the scripted fake BlueZ on a private system bus. The link manager's own steps (connect
// limit, subscribe delay, queries) run on the manual clock; the waits only wait, with generous
// limits, for what the fake BlueZ process answers over D-Bus.
#include "ble_manage.h"
#include "data_process.h"
#include "global.h"
#include "qt_ble_central.h"

#include "console_capture.h"
#include "fake_bluez_environment.h"
#include "program_on_fakes.h"
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <csignal>

#include <gtest/gtest.h>
#include <memory>
#include <sys/prctl.h>

namespace {
using namespace fakebluez;

const QString kMeterAddress = QStringLiteral("C0:FF:EE:00:00:01");
// The queries after connecting: CMO, CRA, CWA, CTP, CVE, CBD, CXN, CFA.
constexpr qsizetype kQueryCount = 8;

long residentKiB() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toLong() * 4 : -1;
}

class BleLinkFaults : public ::testing::Test {
protected:
    static void SetUpTestSuite() { PrivateSystemBus::start(); }

    static void TearDownTestSuite() { PrivateSystemBus::stop(); }

    void SetUp() override {
        ASSERT_TRUE(PrivateSystemBus::error().isEmpty()) << PrivateSystemBus::error().toStdString();
        const QString fakeError = startFakeBluez(m_fake);
        ASSERT_TRUE(fakeError.isEmpty()) << fakeError.toStdString();
        m_central = std::make_unique<QtBleCentral>();
        m_program =
            std::make_unique<ProgramOnFakes>(ProgramOnFakes::Writes::ThroughLink, *m_central);
        ASSERT_TRUE(m_program->dir.isValid());
        m_manager = m_program->bleManager;
        m_data = m_program->data;
    }
    void TearDown() override {
        m_program.reset();
        m_central.reset();
        if (m_fake)
            stopChild(*m_fake);
    }

    void initialize() {
        m_manager->init();
        ASSERT_TRUE(QTest::qWaitFor([&] { return m_manager->isInitialized; }, kEventTimeoutMs));
    }
    // Presses Connect and waits for the meter's notifications to be on.
    void connectMeter() {
        ASSERT_NO_FATAL_FAILURE(initialize());
        m_manager->autoConnectBle();
        ASSERT_NO_FATAL_FAILURE(subscribeOnceFound());
    }
    // Waits for the characteristic, then lets the subscribe delay pass and waits for the
    // notifications to be on.
    void subscribeOnceFound() {
        ASSERT_TRUE(QTest::qWaitFor([&] { return Global::meter().isConnected; }, kEventTimeoutMs))
            << Global::meter().bleState.toStdString();
        clock().advance(BleManager::kSubscribeDelayMs);
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return bool(m_manager->valueSubscription); }, kEventTimeoutMs))
            << Global::meter().bleState.toStdString();
        EXPECT_EQ(Global::meter().bleState, QStringLiteral("Conned"));
    }
    // The queries after connecting go out, all of them, each at its time.
    void runQueries() { clock().advance(BleManager::kQueryDelayMs + kQueriesTakeMs); }
    [[nodiscard]] qsizetype writes() const {
        return callFake(QStringLiteral("Writes")).arguments().value(0).toStringList().size();
    }

    // Longer than the query sequence after connecting and the calibration reload after it.
    static constexpr int kQueriesTakeMs = 10'000;

    std::unique_ptr<QProcess> m_fake;
    std::unique_ptr<QtBleCentral> m_central;
    std::unique_ptr<ProgramOnFakes> m_program;
    // Parts of the program the steps use.
    BleManager* m_manager = nullptr;
    Data* m_data = nullptr;
    [[nodiscard]] ManualClock& clock() { return m_program->clock; }
    [[nodiscard]] const RecordingNotifier& notifier() const { return m_program->notifier; }
};

TEST_F(BleLinkFaults, AFailingConnectCallLeavesTheButtonReadyAgain) {
    callFake(QStringLiteral("SetConnect"), {0u, QStringLiteral("Failed")});
    ASSERT_NO_FATAL_FAILURE(initialize());
    m_manager->autoConnectBle();
    ASSERT_TRUE(QTest::qWaitFor([&] { return notifier().count("Bluetooth disconnected!") > 0; },
                                kEventTimeoutMs));
    EXPECT_EQ(Global::meter().bleState, QStringLiteral("NoConn"));
    EXPECT_FALSE(Global::meter().isBleBusy);
    EXPECT_FALSE(Global::meter().isConnected);
}

TEST_F(BleLinkFaults, AConnectionCompletingAfterTheLimitStillConnectsOnce) {
    callFake(QStringLiteral("HoldConnect"));
    ASSERT_NO_FATAL_FAILURE(initialize());
    m_manager->autoConnectBle();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return callFake(QStringLiteral("HeldConnects")).arguments().value(0).toUInt() > 0; },
        kEventTimeoutMs));
    clock().advance(BleManager::kConnectLimitMs);
    ASSERT_EQ(notifier().count("Bluetooth disconnected!"), 1);
    ASSERT_EQ(Global::meter().bleState, QStringLiteral("NoConn"));

    callFake(QStringLiteral("ReleaseConnect"));
    ASSERT_NO_FATAL_FAILURE(subscribeOnceFound());
    // Room for a second connected sequence: every later step falls due, and the model's answer
    // is a round trip through the fake behind any event still on its way.
    runQueries();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !m_data->model.isEmpty(); }, kEventTimeoutMs));
    EXPECT_EQ(Global::meter().bleState, QStringLiteral("Conned"));
    EXPECT_EQ(notifier().count("Bluetooth connected!"), 1);
    EXPECT_TRUE(Global::meter().isConnected);
}

TEST_F(BleLinkFaults, ALinkLostDuringTheQueriesClearsTheIdentityAndSendsNoMore) {
    ConsoleCapture console;
    ASSERT_NO_FATAL_FAILURE(connectMeter());
    // The queries start 4 s after the subscription; the model query is answered first.
    clock().advance(BleManager::kQueryDelayMs + 10);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !m_data->model.isEmpty(); }, kEventTimeoutMs));
    callFake(QStringLiteral("DropLink"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Global::meter().isConnected; }, kEventTimeoutMs));
    const qsizetype sent = writes();
    runQueries(); // the rest of the query sequence falls due
    QCoreApplication::processEvents();
    EXPECT_EQ(writes(), sent); // a round trip behind anything sent meanwhile
    // The program holds every later query back itself; none is left for Qt to refuse.
    EXPECT_EQ(console.count(QStringLiteral("发送数据失败: 未连接设备")), kQueryCount - 1);
    EXPECT_EQ(console.count(QStringLiteral("发送数据失败")), kQueryCount - 1);
    EXPECT_TRUE(m_data->model.isEmpty());
    EXPECT_EQ(Global::meter().bleState, QStringLiteral("NoConn"));
    EXPECT_EQ(notifier().count("Bluetooth disconnected!"), 1);
}

TEST_F(BleLinkFaults, ALongCommandArrivesWholeAndInOrderInLinkSizedPieces) {
    ASSERT_NO_FATAL_FAILURE(connectMeter());
    QByteArray block = "SSS";
    for (int row = 0; row < 4; ++row)
        block += QByteArray::number(405 + 200 * row).rightJustified(4, '0') + ",1.0000,0.99" +
                 QByteArray::number(row) + "0,1.0010\r\n";
    ASSERT_GT(block.size(), 100);
    bool sent = false;
    m_manager->commands().sendData(block, Commands::Sender::User, [&] { sent = true; });
    const QString notSent = QStringLiteral("The device is not connected and cannot send data!");
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return sent || notifier().count(notSent) > 0; }, kEventTimeoutMs));
    EXPECT_TRUE(sent);
    EXPECT_EQ(notifier().count(notSent), 0);

    // BlueZ keeps a write without response within ATT MTU - 3: 20 bytes on this link.
    const QStringList writes =
        callFake(QStringLiteral("Writes")).arguments().value(0).toStringList();
    QByteArray received;
    for (const QString& write : writes) {
        ASSERT_TRUE(write.startsWith(QStringLiteral("command:"))) << write.toStdString();
        const QByteArray piece = QByteArray::fromHex(write.mid(8).toLatin1());
        EXPECT_LE(piece.size(), 20);
        received += piece;
    }
    EXPECT_EQ(received, block);
    EXPECT_EQ(writes.size(), (block.size() + 19) / 20);
}

TEST_F(BleLinkFaults, TheAdapterSwitchedOffWhileConnectedWarns) {
    ASSERT_NO_FATAL_FAILURE(connectMeter());
    QSignalSpy warnings(m_manager, &BleManager::adapterWarning);
    callFake(QStringLiteral("SetPowered"), {false});
    ASSERT_TRUE(warnings.wait(kEventTimeoutMs));
    EXPECT_TRUE(warnings.at(0).at(0).toString().contains(QStringLiteral("蓝牙")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Global::meter().isConnected; }, kEventTimeoutMs));
    EXPECT_EQ(Global::meter().bleState, QStringLiteral("NoConn"));
}

TEST_F(BleLinkFaults, TheAdapterOffAtStartWarns) {
    callFake(QStringLiteral("SetPowered"), {false});
    QSignalSpy warnings(m_manager, &BleManager::adapterWarning);
    m_manager->init();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !warnings.isEmpty(); }, kEventTimeoutMs));
    EXPECT_TRUE(warnings.at(0).at(0).toString().contains(QStringLiteral("蓝牙")));
}

TEST_F(BleLinkFaults, MalformedNotificationsAndASilentMeterLeaveTheLinkServing) {
    callFake(QStringLiteral("SetSilent"), {true});
    ASSERT_NO_FATAL_FAILURE(connectMeter());
    for (const QByteArray& junk :
         {QByteArray("\xff\xfe\xfd\r\n", 4), QByteArray(600, 'P'), QByteArray("PO\r\n"),
          QByteArray("POnan\r\n"), QByteArray(1, '\0'), QByteArray("RA\xc3(\r\n")})
        callFake(QStringLiteral("Notify"), {junk});
    callFake(QStringLiteral("Notify"), {QByteArray("\r\nPO12.5\r\n")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_data->powerText == QStringLiteral("12.5"); },
                                kEventTimeoutMs));
    // Nothing answers the queries: the identity stays empty and the link stays up.
    runQueries();
    ASSERT_TRUE(QTest::qWaitFor([&] { return writes() >= kQueryCount; }, kEventTimeoutMs));
    EXPECT_TRUE(m_data->model.isEmpty());
    EXPECT_TRUE(Global::meter().isConnected);
    EXPECT_LE(m_data->pendingLineLength(), Data::kMaxPendingLine);
}

TEST_F(BleLinkFaults, AFloodOfNotificationsKeepsTheEventLoopServingAndMemoryFlat) {
    const uint seconds = qEnvironmentVariableIntValue("KORVA_FLOOD_SECONDS") > 0
                             ? uint(qEnvironmentVariableIntValue("KORVA_FLOOD_SECONDS"))
                             : 5u;
    ASSERT_NO_FATAL_FAILURE(connectMeter());
    QElapsedTimer sinceTick;
    qint64 longestGapMs = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout,
                     [&] { longestGapMs = std::max(longestGapMs, sinceTick.restart()); });
    const int before = m_data->avgCount;
    const long startKiB = residentKiB();
    sinceTick.start();
    ticker.start(10);
    callFake(QStringLiteral("Flood"), {1000u, seconds});
    const int expected = int(1000 * seconds);
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_data->avgCount - before >= expected; },
                                int(seconds) * 3000 + kEventTimeoutMs))
        << m_data->avgCount - before << " of " << expected;
    ticker.stop();
    EXPECT_LT(longestGapMs, 250);
#ifndef __SANITIZE_ADDRESS__ // AddressSanitizer holds freed memory back in its quarantine
    EXPECT_LT(residentKiB(), startKiB + 32 * 1024) << "from " << startKiB << " KiB";
#endif
    EXPECT_EQ(m_data->avgCount - before, expected);
    std::printf("flood: %d readings, longest gap %lld ms, memory %ld -> %ld KiB\n", expected,
                static_cast<long long>(longestGapMs), startKiB, residentKiB());
}

} // namespace
