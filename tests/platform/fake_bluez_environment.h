#pragma once
// A private system bus with the scripted fake org.bluez (fake_bluez/fake_bluez.py) for tests that
// drive Qt Bluetooth's BlueZ backend. One bus per test process: Qt connects to the system bus
// once and keeps it; a fresh fake daemon per test.
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <csignal>
#include <memory>
#include <sys/prctl.h>

namespace fakebluez {

inline constexpr int kEventTimeoutMs = 15000;

// A system bus that allows everything, like a developer machine's, but ours alone.
inline constexpr char kBusConfig[] = R"(<!DOCTYPE busconfig PUBLIC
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

// Children die with the test process, also when ctest kills it on a timeout.
inline std::unique_ptr<QProcess> startChild(const QString& program, const QStringList& arguments) {
    auto process = std::make_unique<QProcess>();
    process->setProgram(program);
    process->setArguments(arguments);
    process->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    process->start();
    return process;
}

inline void stopChild(QProcess& process) {
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(5000);
    }
}

inline QString readLine(QProcess& process, int timeoutMs = kEventTimeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    while (!process.canReadLine() && !deadline.hasExpired()) {
        if (!process.waitForReadyRead(static_cast<int>(deadline.remainingTime())))
            break;
    }
    return process.canReadLine() ? QString::fromUtf8(process.readLine()).trimmed() : QString();
}

// The private bus of this test process; call start() in SetUpTestSuite, stop() in
// TearDownTestSuite. error() is empty when the bus runs.
class PrivateSystemBus {
public:
    static void start() {
        s_dir = std::make_unique<QTemporaryDir>();
        const QString config = s_dir->filePath(QStringLiteral("bus.conf"));
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly)) {
            s_error = QStringLiteral("cannot write ") + config;
            return;
        }
        file.write(QString::fromLatin1(kBusConfig).arg(s_dir->path()).toUtf8());
        file.close();
        s_bus = startChild(QStringLiteral("dbus-daemon"),
                           {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                            QStringLiteral("--nopidfile"), QStringLiteral("--print-address=1")});
        const QString address = readLine(*s_bus);
        if (address.isEmpty()) {
            s_error = QStringLiteral("dbus-daemon did not start: ") +
                      QString::fromUtf8(s_bus->readAllStandardError()) + s_bus->errorString();
            return;
        }
        // Before Qt Bluetooth's first use: Qt reads both once and keeps them.
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", address.toUtf8());
        qputenv("BLUETOOTH_FORCE_DBUS_LE_VERSION", "5.66");
        // Nothing here may autostart a session bus of its own.
        if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
            qputenv("DBUS_SESSION_BUS_ADDRESS", address.toUtf8());
    }
    static void stop() {
        if (s_bus)
            stopChild(*s_bus);
        s_bus.reset();
        s_dir.reset();
    }
    [[nodiscard]] static const QString& error() { return s_error; }

private:
    static inline std::unique_ptr<QTemporaryDir> s_dir;
    static inline std::unique_ptr<QProcess> s_bus;
    static inline QString s_error;
};

// Starts the fake BlueZ daemon; empty text when it is ready, else what went wrong.
inline QString startFakeBluez(std::unique_ptr<QProcess>& process) {
    process = startChild(QStringLiteral("/usr/bin/python3"), {QStringLiteral(KORVA_FAKE_BLUEZ)});
    if (readLine(*process) == QLatin1String("ready"))
        return {};
    return QStringLiteral("fake BlueZ not ready: ") +
           QString::fromUtf8(process->readAllStandardError());
}

// Calls a control method of the fake (org.korva.FakeBluez at "/").
inline QDBusMessage callFake(const QString& method, const QVariantList& arguments = {}) {
    QDBusMessage call =
        QDBusMessage::createMethodCall(QStringLiteral("org.bluez"), QStringLiteral("/"),
                                       QStringLiteral("org.korva.FakeBluez"), method);
    call.setArguments(arguments);
    return QDBusConnection::systemBus().call(call, QDBus::Block, kEventTimeoutMs);
}

} // namespace fakebluez
