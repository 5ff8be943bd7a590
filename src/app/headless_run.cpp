#include "headless_run.h"
#include "ble_manage.h"
#include "data_process.h"
#include "instrument.h"
#include "qt_timers.h"
#include "reading.h"
#include "reading_schema.h"
#include "reconnector.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QThread>

#include <cerrno>
#include <cstring>

Q_LOGGING_CATEGORY(lcHeadless, "korva.app.headless")

HeadlessRun::HeadlessRun(Instrument& instrument, HeadlessOptions options, std::FILE* out)
    : m_instrument(instrument), m_options(std::move(options)), m_out(out) {
    BleManager& manager = instrument.bleManager();
    connect(&manager, &BleManager::initialized, this, &HeadlessRun::onInitialized);
    connect(&manager, &BleManager::initFailed, this, [this] {
        finish(exit_status::kNoAdapter, QStringLiteral("no Bluetooth adapter was found"));
    });
    connect(&manager, &BleManager::adapterWarning, this, [this] {
        if (!m_everConnected)
            finish(exit_status::kNoAdapter, QStringLiteral("the Bluetooth adapter is off"));
    });
    connect(&manager, &BleManager::meterNotFound, this, [this] {
        finish(exit_status::kMeterNotFound,
               QStringLiteral("no meter was found within %1 s of scanning")
                   .arg(BleManager::kScanDurationMs / 1000));
    });
    connect(&manager, &BleManager::connectFailed, this, &HeadlessRun::onConnectFailed);
    connect(&manager, &BleManager::linkReady, this, &HeadlessRun::onLinkReady);
    connect(&manager, &BleManager::linkClosed, this, &HeadlessRun::onLinkClosed);
    connect(&instrument.reconnector(), &Reconnector::attemptStarted, this,
            [](int attempt, const QString& address) {
                qCInfo(lcHeadless).noquote()
                    << QStringLiteral("reconnecting to %1, attempt %2").arg(address).arg(attempt);
            });
    if (m_options.reconnect)
        instrument.reconnector().enableForThisRun();
    m_readings =
        instrument.data().readings().subscribe([this](const Reading& reading) { print(reading); });
}

void HeadlessRun::start() {
    if (m_options.format == HeadlessOptions::Format::Csv && !write(csvHeader()))
        return;
    m_instrument.bleManager().init();
}

void HeadlessRun::onInitialized() {
    // The central reports its adapter's first state right after it is ready.
    m_instrument.timers().singleShot(0, [self = QPointer<HeadlessRun>(this)] {
        if (self && !self->m_finished)
            self->connectMeter();
    });
}

void HeadlessRun::connectMeter() {
    BleManager& manager = m_instrument.bleManager();
    if (m_instrument.central().adapterState() != AdapterState::On) {
        finish(exit_status::kNoAdapter, QStringLiteral("the Bluetooth adapter is off"));
        return;
    }
    if (m_options.address.isEmpty()) {
        qCInfo(lcHeadless) << "scanning for a meter";
        manager.autoConnectBle();
    } else {
        qCInfo(lcHeadless).noquote() << QStringLiteral("connecting to ") + m_options.address;
        manager.connectDevice(m_options.address);
    }
}

void HeadlessRun::onLinkReady(const QString& address) {
    qCInfo(lcHeadless).noquote() << QStringLiteral("connected to ") + address;
    if (m_everConnected)
        return;
    m_everConnected = true;
    if (m_options.durationMs)
        m_instrument.timers().singleShot(*m_options.durationMs,
                                         [self = QPointer<HeadlessRun>(this)] {
                                             if (self)
                                                 self->finish(exit_status::kNormal, {});
                                         });
}

void HeadlessRun::onLinkClosed(bool lost) {
    if (!lost || m_finished)
        return;
    if (m_instrument.reconnector().isEnabled())
        return; // the reconnector brings it back; each attempt says so on the console
    finish(exit_status::kLinkLost, QStringLiteral("the link to the meter was lost"));
}

void HeadlessRun::onConnectFailed(const QString& error) {
    // Attempts after a loss belong to the reconnector.
    if (m_everConnected)
        return;
    const QString target =
        m_options.address.isEmpty() ? QStringLiteral("the meter") : m_options.address;
    finish(exit_status::kConnectFailed,
           QStringLiteral("connecting to %1 failed: %2").arg(target, error));
}

void HeadlessRun::print(const Reading& reading) {
    if (m_finished)
        return;
    const QByteArray line =
        m_options.format == HeadlessOptions::Format::Csv ? csvLine(reading) : jsonLine(reading);
    if (!write(line))
        return;
    ++m_printed;
    if (m_options.count && m_printed >= *m_options.count)
        finish(exit_status::kNormal, {});
}

bool HeadlessRun::write(const QByteArray& bytes) {
    errno = 0;
    // Flushed at once: a pipe reader sees each reading as it comes.
    if (std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), m_out) ==
            std::size_t(bytes.size()) &&
        std::fflush(m_out) == 0)
        return true;
    const int error = errno;
    std::clearerr(m_out);
    if (error == EPIPE) {
        // The reader is done (`| head`): the run ends as on SIGTERM, every reading recorded.
        qCInfo(lcHeadless) << "standard output was closed by its reader; ending the run";
        finish(exit_status::kNormal, {});
    } else {
        finish(exit_status::kCannotUse, QStringLiteral("cannot write to standard output: %1")
                                            .arg(QString::fromLocal8Bit(std::strerror(error))));
    }
    return false;
}

void HeadlessRun::finish(int status, const QString& why) {
    if (m_finished)
        return;
    m_finished = true;
    if (!why.isEmpty())
        qCCritical(lcHeadless).noquote() << why;
    // Before the event loop runs (start() failed) exit() would be lost: it waits for the loop.
    if (QThread::currentThread()->loopLevel() == 0)
        m_instrument.timers().singleShot(0, [status] { QCoreApplication::exit(status); });
    else
        QCoreApplication::exit(status);
}

QByteArray HeadlessRun::csvHeader() {
    return reading_schema::csvHeader(reading_schema::correctedColumns());
}

QByteArray HeadlessRun::csvLine(const Reading& reading) {
    // The session log's columns, with the raw power and the factor always there.
    QByteArray line;
    reading_schema::appendCsvRow(line, reading, reading_schema::correctedColumns());
    return line;
}

QByteArray HeadlessRun::jsonLine(const Reading& reading) {
    return QJsonDocument(reading_schema::json(reading)).toJson(QJsonDocument::Compact) + '\n';
}
