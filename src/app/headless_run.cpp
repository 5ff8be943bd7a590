/*
 * Drives one headless run by signals: the adapter becomes ready, the meters are connected, and
 * their readings are printed until a limit, a loss or an error ends the run. start() applies the
 * command line and writes the CSV header before it initialises Bluetooth; onInitialized() then
 * leads to connectMeter(), and the callbacks set up by watch() do the rest. m_watched holds the
 * link state by meter index, while m_everConnected and m_printed count for the run as a whole.
 * Every end decided here goes through finish(), where the first call fixes the exit status.
 */
#include "headless_run.h"
#include "api_switch.h"
#include "ble_manage.h"
#include "controls.h"
#include "data_process.h"
#include "instrument.h"
#include "meter_set.h"
#include "mqtt_switch.h"
#include "qt_timers.h"
#include "reading.h"
#include "reading_schema.h"
#include "reconnector.h"
#include "safe_file.h"
#include "session_log.h"
#include "session_log_format.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <cstring>

Q_LOGGING_CATEGORY(lcHeadless, "korva.app.headless")

HeadlessRun::HeadlessRun(Instrument& instrument, HeadlessOptions options, std::FILE* out)
    : m_instrument(instrument), m_options(std::move(options)), m_out(out),
      m_meterColumn(m_options.addresses.size() > 1) {
    // Adapter and scan signals are taken from the instrument's own manager; the managers of
    // further meters get just the link signals that watch() connects.
    BleManager& manager = instrument.bleManager();
    connect(&manager, &BleManager::initialized, this, &HeadlessRun::onInitialized);
    connect(&manager, &BleManager::initFailed, this, [this] {
        finish(exit_status::kNoAdapter, QStringLiteral("no Bluetooth adapter was found"));
    });
    // Once a meter has connected, this warning no longer ends the run: onLinkClosed() judges the
    // loss, and a reconnector may be at work.
    connect(&manager, &BleManager::adapterWarning, this, [this] {
        if (!m_everConnected)
            finish(exit_status::kNoAdapter, QStringLiteral("the Bluetooth adapter is off"));
    });
    connect(&manager, &BleManager::meterNotFound, this, [this] {
        finish(exit_status::kMeterNotFound,
               QStringLiteral("no meter was found within %1 s of scanning")
                   .arg(BleManager::kScanDurationMs / 1000));
    });
    // Meter 0 is followed from construction, so nothing it reports after start() is missed.
    // Further meters are watched as connectMeter() adds them.
    watch(0);
}

void HeadlessRun::watch(int index) {
    InstrumentCore& core = m_instrument.meters().core(index);
    // Done before the connections below, since their slots index m_watched without a check. The
    // loop fills any gap: with one entry and index 2 it appends two, both marked as not connected.
    while (m_watched.size() <= index)
        m_watched.append(Watched{});
    BleManager& manager = core.bleManager();
    connect(&manager, &BleManager::connectFailed, this,
            [this, index](const QString& error) { onConnectFailed(index, error); });
    connect(&manager, &BleManager::linkReady, this,
            [this, index](const QString& address) { onLinkReady(index, address); });
    connect(&manager, &BleManager::linkClosed, this,
            [this, index](bool lost) { onLinkClosed(index, lost); });
    connect(&core.reconnector(), &Reconnector::attemptStarted, this,
            [](int attempt, const QString& address) {
                qCInfo(lcHeadless).noquote()
                    << QStringLiteral("reconnecting to %1, attempt %2").arg(address).arg(attempt);
            });
    if (m_options.reconnect)
        core.reconnector().enableForThisRun();
    // The subscription is kept in m_rows for as long as the run lives. The index is captured
    // because a reading is printed under its meter's name.
    m_rows.push_back(core.data().rows().subscribe(
        [this, index](const Reading& reading) { print(index, reading); }));
}

void HeadlessRun::start() {
    // First of the steps, because it may set the logging interval that decides the columns below.
    // On false, finish() has already been called.
    if (!useWhatWasAskedFor())
        return;
    // Read back from the instrument and not from the option, so an interval that was already in
    // force gets its columns too.
    if (m_instrument.data().loggingInterval() > 0)
        m_columns = reading_schema::withIntervalColumns(reading_schema::correctedColumns());
    // Written before Bluetooth starts, so no row can come ahead of the header. JSON lines name
    // their own fields and need none.
    if (m_options.format == HeadlessOptions::Format::Csv && !write(csvHeader()))
        return;
    m_instrument.bleManager().init();
}

bool HeadlessRun::useWhatWasAskedFor() {
    if (!m_options.sessionDirectory.isEmpty()) {
        // Made absolute here, so a relative --session-dir is fixed to the working directory of
        // this moment.
        const QString folder = QFileInfo(m_options.sessionDirectory).absoluteFilePath();
        const QFileInfo made(folder);
        // The order counts: QFileInfo looks at the disk when first asked, so isDir() sees the
        // folder that the call before it has just made. isWritable() catches a folder that existed
        // but is closed to this user.
        if (!safe_file::makeOwnerOnlyPath(folder) || !made.isDir() || !made.isWritable()) {
            finish(
                exit_status::kCannotUse,
                QStringLiteral("the session folder %1 cannot be made or written to").arg(folder));
            return false;
        }
        m_instrument.sessionLog().setDirectory(folder);
    }
    // Presence is tested, not the value, here and for the interval: --log-interval 0 is a real
    // request for every reading and has to replace a saved interval.
    if (m_options.factor)
        m_instrument.controls().setCorrectionFactor(*m_options.factor, Controls::Keep::ThisRun);
    // From the connection's run on: the meter has not connected yet.
    if (m_options.logIntervalS)
        m_instrument.controls().setLoggingInterval(*m_options.logIntervalS,
                                                   Controls::Keep::ThisRun);
    // The state is read once, without waiting, so the switches must have tried their ports before
    // start() is called.
    if (m_options.requiresApi && !m_instrument.apiSwitch().state().listening) {
        finish(exit_status::kCannotUse,
               QStringLiteral("the local API cannot listen on the port given with --api"));
        return false;
    }
    if (m_options.requiresScpi && !m_instrument.scpiSwitch().state().listening) {
        finish(exit_status::kCannotUse,
               QStringLiteral("SCPI cannot listen on the port given with --scpi"));
        return false;
    }
    if (m_options.requiresMqtt) {
        // A broker answers later than a local port, so its check is put off and the run goes on
        // meanwhile; true is returned before the outcome is known. The timer belongs to the
        // instrument, which can outlive this object, hence the QPointer.
        m_instrument.timers().singleShot(kMqttStartLimitMs, [self = QPointer<HeadlessRun>(this)] {
            if (!self || self->m_finished)
                return;
            const MqttSwitch::State mqtt = self->m_instrument.mqttSwitch().state();
            if (!mqtt.brokerUp && !mqtt.brokerReached)
                self->finish(exit_status::kCannotUse,
                             QStringLiteral("the MQTT broker %1 did not take the connection "
                                            "within %2 s")
                                 .arg(mqtt.broker)
                                 .arg(kMqttStartLimitMs / 1000));
        });
    }
    return true;
}

void HeadlessRun::onInitialized() {
    // The central reports its adapter's first state right after it is ready.
    m_instrument.timers().singleShot(0, [self = QPointer<HeadlessRun>(this)] {
        // The adapter's state may have arrived in between and ended the run through
        // adapterWarning; then nothing is connected.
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
    if (m_options.addresses.isEmpty()) {
        qCInfo(lcHeadless) << "scanning for a meter";
        manager.autoConnectBle();
        return;
    }
    // The first address goes to the meter the instrument already has, so the loop starts at 1 and
    // adds the others. With three addresses, add() is called twice.
    qCInfo(lcHeadless).noquote() << QStringLiteral("connecting to ") + m_options.addresses[0];
    manager.connectDevice(m_options.addresses[0]);
    for (qsizetype i = 1; i < m_options.addresses.size(); ++i) {
        const QString& address = m_options.addresses[i];
        qCInfo(lcHeadless).noquote() << QStringLiteral("connecting to ") + address;
        int index = 0;
        if (m_instrument.meters().add(address, {}, &index) != MeterSet::AddResult::Added) {
            finish(exit_status::kConnectFailed,
                   QStringLiteral("the meter at %1 cannot be added").arg(address));
            return;
        }
        // onConnectFailed() uses this index to look up the address in the options, so the meters
        // have to be added in the order of that list.
        watch(index);
    }
    // Comes after the loop, when every meter named is in the set. A scanning run has returned
    // above and does not get here.
    if (const QStringList refused = m_instrument.addDerivedChannels(); !refused.isEmpty())
        finish(exit_status::kCannotUse, refused.join(QStringLiteral("; ")));
}

void HeadlessRun::onLinkReady(int index, const QString& address) {
    qCInfo(lcHeadless).noquote() << QStringLiteral("connected to ") + address;
    Watched& meter = m_watched[index];
    meter.connected = true;
    // std::exchange() sets the flag and returns its old value. On the first connection that is
    // false, so `first` is true; on a reconnection it is true, and Zero and the note are left out.
    configureMeter(index, !std::exchange(meter.everConnected, true));
    // This flag belongs to the run, not to one meter, so the duration starts once. If two meters
    // connect at 2 s and 5 s, --duration 60 ends the run at 62 s, and a link loss in between does
    // not stop the clock.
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

void HeadlessRun::configureMeter(int index, bool first) {
    Controls& controls = m_instrument.meters().core(index).controls();
    // A setting that cannot be sent is worth a warning but does not end the run: the readings go
    // on with what the meter has.
    const auto report = [](const char* what, const Controls::Result& result) {
        if (!result.done())
            qCWarning(lcHeadless) << "could not send" << what << "to the meter";
    };
    if (m_options.wavelengthNm)
        report("the wavelength", controls.setWavelength(*m_options.wavelengthNm));
    if (m_options.range)
        report("the range", controls.setRange(*m_options.range));
    // Zeroing again at a reconnection could happen with the laser on the sensor. `first` is kept
    // per meter, so with several meters each is zeroed and each gets the note.
    if (!first)
        return;
    if (m_options.zero)
        report("Zero", controls.zero());
    if (!m_options.note.isEmpty())
        controls.addNote(m_options.note);
}

void HeadlessRun::onLinkClosed(int index, bool lost) {
    // Cleared before the early returns, so the search below sees this meter as gone whatever the
    // reason was.
    m_watched[index].connected = false;
    if (!lost || m_finished)
        return;
    if (m_instrument.meters().core(index).reconnector().isEnabled())
        return; // the reconnector brings it back; each attempt says so on the console
    // With two meters, losing one leaves the other connected and gives a warning; losing the
    // second finds none and ends the run with kLinkLost.
    const bool anyLeft = std::any_of(m_watched.cbegin(), m_watched.cend(),
                                     [](const Watched& meter) { return meter.connected; });
    if (!anyLeft) {
        finish(exit_status::kLinkLost, QStringLiteral("the link to the meter was lost"));
        return;
    }
    // The other meters read on.
    qCWarning(lcHeadless).noquote()
        << QStringLiteral("the link to %1 was lost").arg(m_instrument.meters().name(index));
}

// Before its first connection, one meter's failure ends the whole run, even when others are
// already reading: a run is to have every meter it was asked for.
void HeadlessRun::onConnectFailed(int index, const QString& error) {
    // Attempts after a loss belong to the reconnector.
    if (m_watched[index].everConnected)
        return;
    const QString target = m_options.addresses.isEmpty() ? QStringLiteral("the meter")
                                                         : m_options.addresses.value(index);
    finish(exit_status::kConnectFailed,
           QStringLiteral("connecting to %1 failed: %2").arg(target, error));
}

void HeadlessRun::print(int index, const Reading& reading) {
    // Rows can still arrive after the end was decided, for instance while the instrument shuts
    // down. Dropping them keeps --count exact.
    if (m_finished)
        return;
    // Left empty for a single meter, which is how jsonLine() knows to leave the name out.
    const QString meter = m_meterColumn ? m_instrument.meters().name(index) : QString();
    const QByteArray line = m_options.format == HeadlessOptions::Format::Csv
                                ? csvLine(reading, meter)
                                : jsonLine(reading, meter);
    if (!write(line))
        return;
    // Counts lines over all meters: --count 10 with two meters ends after ten lines together, not
    // ten of each. A line that failed to be written is not counted.
    ++m_printed;
    if (m_options.count && m_printed >= *m_options.count)
        finish(exit_status::kNormal, {});
}

bool HeadlessRun::write(const QByteArray& bytes) {
    // Cleared so that an older error is not taken for the cause of this one.
    errno = 0;
    // Flushed at once: a pipe reader sees each reading as it comes.
    if (std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), m_out) ==
            std::size_t(bytes.size()) &&
        std::fflush(m_out) == 0)
        return true;
    // Saved at once, because clearerr() and the logging below may change errno.
    const int error = errno;
    std::clearerr(m_out);
    // EPIPE is seen here only while SIGPIPE is ignored or handled; by default that signal would
    // end the process inside the write, with no shutdown.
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
    // The first reason stands. A link that closes after the duration has run out cannot turn
    // status 0 into kLinkLost. Callers must still return by themselves, as this call comes back to
    // them.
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

QByteArray HeadlessRun::csvHeader() const {
    // The meter column goes in front under the same flag as in csvLine(), and both use m_columns,
    // so header and rows stay in step.
    const QByteArray header = reading_schema::csvHeader(m_columns);
    return m_meterColumn ? QByteArray(reading_schema::kMeterName.data()) + ',' + header : header;
}

QByteArray HeadlessRun::csvLine(const Reading& reading, const QString& meter) const {
    QByteArray line;
    if (m_meterColumn) {
        session_log_format::appendField(line, meter);
        line += ',';
    }
    // The line ending is left to appendCsvRow(), whereas jsonLine() adds its own.
    reading_schema::appendCsvRow(line, reading, m_columns);
    return line;
}

QByteArray HeadlessRun::jsonLine(const Reading& reading, const QString& meter) {
    QJsonObject object = reading_schema::json(reading);
    if (!meter.isEmpty())
        object.insert(QLatin1String(reading_schema::kMeterName.data()), meter);
    // Compact output has no line breaks, and those inside strings are escaped, so one object is
    // one line. QJsonObject sorts its keys, so the meter's name does not come first as it does in
    // CSV.
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}
