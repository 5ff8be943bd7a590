// Link faults end to end: the real link manager, measurement record and Qt Bluetooth central
// with Qt timers, against the scripted fake BlueZ on a private system bus. Real time passes
// here; the waits wait for events, with generous limits.
#include "ble_manage.h"
#include "data_process.h"
#include "files.h"
#include "global.h"
#include "memory_store.h"
#include "notifier.h"
#include "qt_ble_central.h"
#include "qt_timers.h"
#include "screen_registry.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <csignal>
#include <gtest/gtest.h>
#include <memory>
#include <sys/prctl.h>

namespace {

constexpr int kEventTimeoutMs = 15000;
const QString kMeterAddress = QStringLiteral("C0:FF:EE:00:00:01");

constexpr char kBusConfig[] = R"(<!DOCTYPE busconfig PUBLIC
 "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <listen>unix:dir=%1</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
  </policy>
</busconfig>
)";

std::unique_ptr<QProcess> startChild(const QString& program, const QStringList& arguments) {
    auto process = std::make_unique<QProcess>();
    process->setProgram(program);
    process->setArguments(arguments);
    process->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    process->start();
    return process;
}

void stopChild(QProcess& process) {
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(5000);
    }
}

QString readLine(QProcess& process, int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    while (!process.canReadLine() && !deadline.hasExpired()) {
        if (!process.waitForReadyRead(static_cast<int>(deadline.remainingTime())))
            break;
    }
    return process.canReadLine() ? QString::fromUtf8(process.readLine()).trimmed() : QString();
}

long residentKiB() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toLong() * 4 : -1;
}

class RecordingNotifier final : public Notifier {
public:
    void show(const QString& document) override { documents << document; }
    [[nodiscard]] qsizetype count(const QString& text) const {
        qsizetype n = 0;
        for (const QString& document : documents)
            n += document.contains(text) ? 1 : 0;
        return n;
    }
    QStringList documents;
};

class BleLinkFaults : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_busDir = std::make_unique<QTemporaryDir>();
        const QString config = s_busDir->filePath(QStringLiteral("bus.conf"));
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly)) {
            s_busError = QStringLiteral("cannot write ") + config;
            return;
        }
        file.write(QString::fromLatin1(kBusConfig).arg(s_busDir->path()).toUtf8());
        file.close();
        s_bus = startChild(QStringLiteral("dbus-daemon"),
                           {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                            QStringLiteral("--nopidfile"), QStringLiteral("--print-address=1")});
        const QString address = readLine(*s_bus, kEventTimeoutMs);
        if (address.isEmpty()) {
            s_busError = QStringLiteral("dbus-daemon did not start");
            return;
        }
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", address.toUtf8());
        qputenv("BLUETOOTH_FORCE_DBUS_LE_VERSION", "5.66");
        if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
            qputenv("DBUS_SESSION_BUS_ADDRESS", address.toUtf8());
    }
    static void TearDownTestSuite() {
        if (s_bus)
            stopChild(*s_bus);
        s_bus.reset();
        s_busDir.reset();
    }

    void SetUp() override {
        ASSERT_TRUE(s_busError.isEmpty()) << s_busError.toStdString();
        m_fake = startChild(QStringLiteral("/usr/bin/python3"), {QStringLiteral(KORVA_FAKE_BLUEZ)});
        ASSERT_EQ(readLine(*m_fake, kEventTimeoutMs).toStdString(), "ready")
            << m_fake->readAllStandardError().toStdString();
        ASSERT_TRUE(m_dir.isValid());
        Global::reset();
        ScreenRegistry::reset();
        m_timers = std::make_unique<QtTimers>(&m_context);
        ScreenRegistry::setTimers(m_timers.get());
        m_storage = std::make_unique<DataStorage>(m_dir.path());
        m_data = std::make_unique<Data>(*m_storage, m_store, *m_timers);
        m_central = std::make_unique<QtBleCentral>();
        m_manager =
            std::make_unique<BleManager>(*m_central, *m_data, *m_storage, *m_timers, m_notifier);
    }
    void TearDown() override {
        m_manager.reset();
        m_central.reset();
        m_data.reset();
        m_storage.reset();
        ScreenRegistry::reset();
        Global::reset();
        if (m_fake)
            stopChild(*m_fake);
    }

    static QDBusMessage callFake(const QString& method, const QVariantList& arguments = {}) {
        QDBusMessage call =
            QDBusMessage::createMethodCall(QStringLiteral("org.bluez"), QStringLiteral("/"),
                                           QStringLiteral("org.korva.FakeBluez"), method);
        call.setArguments(arguments);
        return QDBusConnection::systemBus().call(call, QDBus::Block, kEventTimeoutMs);
    }

    void initialize() {
        m_manager->init();
        ASSERT_TRUE(QTest::qWaitFor([&] { return m_manager->isInitialized; }, kEventTimeoutMs));
    }
    // Presses Connect and waits for the meter's notifications to be on.
    void connectMeter() {
        ASSERT_NO_FATAL_FAILURE(initialize());
        m_manager->autoConnectBle();
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return bool(m_manager->valueSubscription); }, kEventTimeoutMs))
            << Global::bleState.toStdString();
        EXPECT_EQ(Global::bleState, QStringLiteral("Conned"));
    }
    [[nodiscard]] qsizetype writes() const {
        return callFake(QStringLiteral("Writes")).arguments().value(0).toStringList().size();
    }

    static inline std::unique_ptr<QTemporaryDir> s_busDir;
    static inline std::unique_ptr<QProcess> s_bus;
    static inline QString s_busError;

    std::unique_ptr<QProcess> m_fake;
    QTemporaryDir m_dir;
    QObject m_context;
    MemoryStore m_store;
    RecordingNotifier m_notifier;
    std::unique_ptr<QtTimers> m_timers;
    std::unique_ptr<DataStorage> m_storage;
    std::unique_ptr<Data> m_data;
    std::unique_ptr<QtBleCentral> m_central;
    std::unique_ptr<BleManager> m_manager;
};

TEST_F(BleLinkFaults, AFailingConnectCallLeavesTheButtonReadyAgain) {
    callFake(QStringLiteral("SetConnect"), {0u, QStringLiteral("Failed")});
    ASSERT_NO_FATAL_FAILURE(initialize());
    m_manager->autoConnectBle();
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_notifier.count("Bluetooth disconnected!") > 0; },
                                kEventTimeoutMs));
    EXPECT_EQ(Global::bleState, QStringLiteral("NoConn"));
    EXPECT_FALSE(Global::isBleBusy);
    EXPECT_FALSE(Global::isConnected);
}

TEST_F(BleLinkFaults, AConnectionCompletingAfterTheLimitStillConnectsOnce) {
    callFake(QStringLiteral("SetConnect"), {6000u, QString()});
    ASSERT_NO_FATAL_FAILURE(initialize());
    m_manager->autoConnectBle();
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(m_manager->valueSubscription); }, 20000))
        << Global::bleState.toStdString();
    QTest::qWait(1000); // room for a second connected sequence
    EXPECT_EQ(Global::bleState, QStringLiteral("Conned"));
    EXPECT_EQ(m_notifier.count("Bluetooth connected!"), 1);
    EXPECT_TRUE(Global::isConnected);
}

TEST_F(BleLinkFaults, ALinkLostDuringTheQueriesClearsTheIdentityAndSendsNoMore) {
    ASSERT_NO_FATAL_FAILURE(connectMeter());
    // The queries start 4 s after the subscription; the model query is answered first.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !m_data->model.isEmpty(); }, kEventTimeoutMs));
    callFake(QStringLiteral("DropLink"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Global::isConnected; }, kEventTimeoutMs));
    const qsizetype sent = writes();
    QTest::qWait(2500); // the rest of the query sequence falls due
    EXPECT_EQ(writes(), sent);
    EXPECT_TRUE(m_data->model.isEmpty());
    EXPECT_EQ(Global::bleState, QStringLiteral("NoConn"));
    EXPECT_EQ(m_notifier.count("Bluetooth disconnected!"), 1);
}

TEST_F(BleLinkFaults, TheAdapterSwitchedOffWhileConnectedWarns) {
    ASSERT_NO_FATAL_FAILURE(connectMeter());
    QSignalSpy warnings(m_manager.get(), &BleManager::adapterWarning);
    callFake(QStringLiteral("SetPowered"), {false});
    ASSERT_TRUE(warnings.wait(kEventTimeoutMs));
    EXPECT_TRUE(warnings.at(0).at(0).toString().contains(QStringLiteral("蓝牙")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Global::isConnected; }, kEventTimeoutMs));
    EXPECT_EQ(Global::bleState, QStringLiteral("NoConn"));
}

TEST_F(BleLinkFaults, TheAdapterOffAtStartWarns) {
    callFake(QStringLiteral("SetPowered"), {false});
    QSignalSpy warnings(m_manager.get(), &BleManager::adapterWarning);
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
    QTest::qWait(6500);
    EXPECT_TRUE(m_data->model.isEmpty());
    EXPECT_TRUE(Global::isConnected);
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
