/*
 * Runs a real mosquitto process for a test. The constructor picks a port and writes the
 * configuration into the temporary directory; start() launches the process with it and polls the
 * port, and stop() kills the process. Port and configuration outlive stop(), so a later start()
 * listens at the same address.
 */
#include "test_broker.h"

#include <QFile>
#include <QFileInfo>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

TestBroker::TestBroker() : m_port(freePort()) {
    QFile config(m_dir.filePath(QStringLiteral("mosquitto.conf")));
    if (config.open(QIODevice::WriteOnly))
        config.write(
            QStringLiteral("listener %1 127.0.0.1\nallow_anonymous true\n"
                           "persistence false\nmax_queued_messages 100000\nlog_dest none\n")
                .arg(m_port)
                .toUtf8());
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
}

TestBroker::~TestBroker() {
    stop();
}

bool TestBroker::available() {
    return QFileInfo(QStringLiteral(KORVA_MOSQUITTO)).isExecutable();
}

bool TestBroker::start() {
    m_process.start(QStringLiteral(KORVA_MOSQUITTO),
                    {QStringLiteral("-c"), m_dir.filePath(QStringLiteral("mosquitto.conf"))});
    if (!m_process.waitForStarted(5000))
        return false;
    return QTest::qWaitFor(
        [this] {
            // A process that has started may not be listening yet, so only an accepted connection
            // counts as ready.
            QTcpSocket probe;
            probe.connectToHost(QStringLiteral("127.0.0.1"), m_port);
            return probe.waitForConnected(100);
        },
        5000);
}

void TestBroker::stop() {
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.kill();
    m_process.waitForFinished(5000);
}

quint16 TestBroker::freePort() {
    QTcpServer server;
    // Port 0 lets the system choose; the port is released again when `server` goes out of scope.
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}
