#include "headless_run.h"
#include "ble_manage.h"
#include "data_process.h"
#include "instrument.h"
#include "qt_timers.h"
#include "reading_event.h"
#include "reconnector.h"
#include "session_log_format.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QPointer>
#include <cmath>

Q_LOGGING_CATEGORY(lcHeadless, "korva.app.headless")

namespace fmt = session_log_format;

namespace {
// The payload as a number when it is one (it is for every accepted reading), else its text.
QJsonValue rawPower(const QString& payload) {
    bool ok = false;
    const double value = payload.toDouble(&ok);
    return ok ? QJsonValue(value) : QJsonValue(payload);
}
} // namespace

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
    instrument.data().addReadingListener(
        [self = QPointer<HeadlessRun>(this)](const ReadingEvent& reading) {
            if (self)
                self->print(reading);
        });
}

void HeadlessRun::start() {
    if (m_options.format == HeadlessOptions::Format::Csv) {
        const QByteArray header = csvHeader();
        std::fwrite(header.constData(), 1, std::size_t(header.size()), m_out);
        std::fflush(m_out);
    }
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

void HeadlessRun::print(const ReadingEvent& reading) {
    if (m_finished)
        return;
    const QByteArray line =
        m_options.format == HeadlessOptions::Format::Csv ? csvLine(reading) : jsonLine(reading);
    std::fwrite(line.constData(), 1, std::size_t(line.size()), m_out);
    // A pipe reader sees each reading as it comes.
    std::fflush(m_out);
    ++m_printed;
    if (m_options.count && m_printed >= *m_options.count)
        finish(exit_status::kNormal, {});
}

void HeadlessRun::finish(int status, const QString& why) {
    if (m_finished)
        return;
    m_finished = true;
    if (!why.isEmpty())
        qCCritical(lcHeadless).noquote() << why;
    QCoreApplication::exit(status);
}

QByteArray HeadlessRun::csvHeader() {
    return QByteArrayLiteral(
        "time_utc,elapsed_s,power_mW,range,wavelength_nm,power_raw_mW,correction_factor\n");
}

QByteArray HeadlessRun::csvLine(const ReadingEvent& reading) {
    QByteArray line = fmt::utcSecondText(reading.utcMs);
    fmt::appendMillisecondsZ(line, reading.utcMs);
    line += ',';
    fmt::appendSeconds(line, std::llround(reading.elapsedS * 1000.0));
    line += ',';
    // As the session log: the payload as sent, or the corrected power.
    if (reading.correctionFactor == 1.0)
        fmt::appendField(line, reading.payload);
    else
        line += QByteArray::number(reading.powerMw, 'g', 12);
    line += ',';
    fmt::appendField(line, reading.rangeCode);
    line += ',';
    line += QByteArray::number(reading.wavelengthNm);
    line += ',';
    fmt::appendField(line, reading.payload);
    line += ',';
    line += QByteArray::number(reading.correctionFactor, 'g', 12);
    line += '\n';
    return line;
}

QByteArray HeadlessRun::jsonLine(const ReadingEvent& reading) {
    QByteArray utc = fmt::utcSecondText(reading.utcMs);
    fmt::appendMillisecondsZ(utc, reading.utcMs);
    const QJsonObject object{
        {QStringLiteral("time_utc"), QString::fromLatin1(utc)},
        {QStringLiteral("elapsed_s"), std::llround(reading.elapsedS * 1000.0) / 1000.0},
        {QStringLiteral("power_mW"), reading.powerMw},
        {QStringLiteral("range"), reading.rangeCode},
        {QStringLiteral("wavelength_nm"), reading.wavelengthNm},
        {QStringLiteral("power_raw_mW"), rawPower(reading.payload)},
        {QStringLiteral("correction_factor"), reading.correctionFactor},
        {QStringLiteral("run"), qint64(reading.run)},
        {QStringLiteral("sequence"), qint64(reading.sequence)},
    };
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}
