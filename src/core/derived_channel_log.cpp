#include "derived_channel_log.h"
#include "logging.h"
#include "reading.h"
#include "reading_schema.h"
#include "recording_health.h"
#include "safe_file.h"
#include "session_log_format.h"
#include "timers.h"

#include <QDir>
#include <QFile>
#include <cmath>
#include <string_view>

namespace fmt = session_log_format;
namespace schema = reading_schema;

namespace {
constexpr int kMaxNameCopies = 1000;
constexpr NoValue kReasons[] = {NoValue::InvalidReading, NoValue::DivisorNotPositive,
                                NoValue::RatioNotPositive, NoValue::NotFinite};

QByteArray latin1(std::string_view text) {
    return QByteArray(text.data(), qsizetype(text.size()));
}

// The corrected power exactly as the meter's session log writes its power_mW field.
void appendPower(QByteArray& out, const Reading& reading) {
    static const QList<schema::Field> kPower{schema::Field::PowerMw};
    schema::appendCsvRow(out, reading, kPower);
    out.chop(1); // its LF
}

void appendMeter(QByteArray& text, const char* side, const DerivedMeterName& meter) {
    const auto line = [&](const char* key, const QString& value) {
        text += "# meter_" + QByteArray(side) + '_' + key + ": " +
                fmt::commentValue(value, DerivedChannelLog::kMaxCommentValue) + '\n';
    };
    line("serial_number", meter.serial);
    if (!meter.label.isEmpty())
        line("label", meter.label);
}
} // namespace

DerivedChannelLog::DerivedChannelLog(Timers& timers, QString directory, DerivedLogHeader header)
    : m_timers(timers), m_directory(std::move(directory)), m_header(std::move(header)) {}

DerivedChannelLog::~DerivedChannelLog() {
    writePending(true);
}

QString DerivedChannelLog::kindWord(DerivedKind kind) {
    switch (kind) {
    case DerivedKind::Ratio:
        return QStringLiteral("ratio");
    case DerivedKind::RatioDb:
        return QStringLiteral("ratio_db");
    case DerivedKind::Difference:
        return QStringLiteral("difference");
    case DerivedKind::Sum:
        return QStringLiteral("sum");
    }
    return QStringLiteral("derived");
}

QByteArray DerivedChannelLog::noValueWord(NoValue why) {
    switch (why) {
    case NoValue::None:
        return {};
    case NoValue::InvalidReading:
        return "invalid_reading";
    case NoValue::DivisorNotPositive:
        return "divisor_not_positive";
    case NoValue::RatioNotPositive:
        return "ratio_not_positive";
    case NoValue::NotFinite:
        return "not_finite";
    }
    return "unknown";
}

QByteArray DerivedChannelLog::valueText(double value) {
    return QByteArray::number(value, 'g', schema::kCorrectedDigits);
}

void DerivedChannelLog::addGap(const QString& why) {
    // Before the first row there is nothing for the gap to follow.
    if (!m_started || m_closed)
        return;
    m_pending += "# gap: " + fmt::commentValue(why, kMaxCommentValue) + '\n';
}

void DerivedChannelLog::addRow(const ReadingPair& pair, const DerivedValue& value,
                               qint64 elapsedMs) {
    if (m_closed)
        return;
    if (!m_started) {
        m_pending += headerText();
        m_started = true;
        openFile();
    }
    schema::appendUtc(m_pending, pair.a.utcMs);
    m_pending += ',';
    fmt::appendSeconds(m_pending, elapsedMs);
    m_pending += ',';
    // DerivedChannel never gives a value that is not finite; checked again so no file says inf.
    if (value.value && std::isfinite(*value.value))
        m_pending += valueText(*value.value);
    m_pending += ',' + latin1(DerivedChannel::unit(m_header.kind));
    m_pending += ',' + QByteArray::number(pair.deltaMs) + ',';
    appendPower(m_pending, pair.a);
    m_pending += ',';
    appendPower(m_pending, pair.b);
    m_pending += ',' + noValueWord(value.value ? NoValue::None : value.noValue) + '\n';

    if (m_pending.size() >= kWriteThresholdBytes)
        writePending(false);
    scheduleFlush();
}

void DerivedChannelLog::close(const ReadingPairer::Counts& pairs, const DerivedChannel& channel,
                              qint64 toleranceMs) {
    if (m_closed)
        return;
    if (m_started) {
        m_pending += "# counts: paired=" + QByteArray::number(pairs.paired) +
                     " unpaired_a=" + QByteArray::number(pairs.unpairedA) +
                     " unpaired_b=" + QByteArray::number(pairs.unpairedB) +
                     " values=" + QByteArray::number(channel.values());
        for (const NoValue why : kReasons)
            m_pending += ' ' + noValueWord(why) + '=' + QByteArray::number(channel.noValues(why));
        m_pending += " tolerance_ms=" + QByteArray::number(toleranceMs) + '\n';
    }
    writePending(true);
    if (!m_pending.isEmpty())
        qCWarning(lcRecording) << "derived channel log" << m_filePath << "ends with"
                               << m_pending.size() << "bytes that could not be written";
    m_closed = true;
    m_file.reset();
    m_pending.clear();
}

void DerivedChannelLog::flush() {
    writePending(true);
}

QByteArray DerivedChannelLog::headerText() const {
    const DerivedLogHeader& h = m_header;
    QByteArray text = "# KORVA Laser Power Meter derived channel\n# program_version: " +
                      h.programVersion.toUtf8() +
                      "\n# started_utc: " + schema::utcText(h.startUtcMs) +
                      "\n# channel: " + DerivedChannel::label(h.kind).toUtf8() + "\n# unit:";
    const std::string_view unit = DerivedChannel::unit(h.kind);
    if (!unit.empty())
        text += ' ' + latin1(unit);
    text += '\n';
    appendMeter(text, "a", h.a);
    appendMeter(text, "b", h.b);
    text += "# pairing_tolerance_ms: " +
            (h.toleranceMs ? QByteArray::number(*h.toleranceMs) : QByteArray("auto")) + '\n';
    return text + "time_utc,elapsed_s,value,unit,delta_ms,a_power_mW,b_power_mW,no_value\n";
}

bool DerivedChannelLog::openFile() {
    if (!safe_file::makeOwnerOnlyPath(m_directory)) {
        if (!m_failing)
            qCWarning(lcRecording) << "could not create the session folder" << m_directory;
        report(false);
        return false;
    }
    const QString tail = fmt::namePart(m_header.a.serial) + QLatin1Char('_') +
                         kindWord(m_header.kind) + QLatin1Char('_') +
                         fmt::namePart(m_header.b.serial);
    for (int copy = 1; copy <= kMaxNameCopies; ++copy) {
        const QString path =
            QDir(m_directory).filePath(fmt::fileName(m_header.startUtcMs, tail, copy));
        // A new file only: an existing one (or a link planted at the name) is never written.
        safe_file::Opened opened = safe_file::open(path, QIODevice::WriteOnly | QIODevice::Append,
                                                   safe_file::Create::New, 0600);
        if (opened.file) {
            m_file = std::move(opened.file);
            m_filePath = QDir::toNativeSeparators(path);
            qCInfo(lcRecording) << "derived channel log:" << m_filePath;
            return true;
        }
        if (safe_file::kindOf(path) == safe_file::PathKind::Absent) {
            if (!m_failing)
                qCWarning(lcRecording)
                    << "could not create the derived channel log" << path << ":" << opened.error;
            report(false);
            return false;
        }
    }
    if (!m_failing)
        qCWarning(lcRecording) << "no free derived channel log name in" << m_directory;
    report(false);
    return false;
}

void DerivedChannelLog::scheduleFlush() {
    if (m_flushScheduled)
        return;
    m_flushScheduled = true;
    m_timers.singleShot(kFlushIntervalMs, [this, alive = std::weak_ptr<bool>(m_alive)] {
        if (alive.expired())
            return;
        m_flushScheduled = false;
        writePending(true);
        // Rows that could not be written are tried again at the next flush.
        if (!m_pending.isEmpty() && !m_closed)
            scheduleFlush();
    });
}

void DerivedChannelLog::writePending(bool sync) {
    if (!m_started || m_closed)
        return;
    if (m_file && !safe_file::stillLinked(*m_file)) {
        // Deleted under us: writing on would fill a file nobody can find.
        qCWarning(lcRecording) << "derived channel log" << m_filePath
                               << "was removed; it goes on in a new file";
        m_file.reset();
        m_filePath.clear();
        m_pending.prepend(headerText());
    }
    if (!m_file && !openFile()) {
        bound();
        return;
    }
    const qint64 written = m_pending.isEmpty() ? 0 : m_file->write(m_pending);
    if (written > 0) {
        m_pending.remove(0, written);
        m_unsynced = true;
    }
    if (!m_pending.isEmpty()) {
        if (!m_failing)
            qCWarning(lcRecording) << "could not write the derived channel log" << m_filePath << ":"
                                   << m_file->errorString() << "- keeping the rows";
        bound();
        report(false);
        return;
    }
    if (sync && m_unsynced) {
        if (!safe_file::syncToDisk(*m_file)) {
            if (!m_failing)
                qCWarning(lcRecording) << "could not sync the derived channel log" << m_filePath;
            report(false);
            return;
        }
        m_unsynced = false;
    }
    report(true);
}

void DerivedChannelLog::bound() {
    if (m_pending.size() <= kMaxPendingBytes)
        return;
    // Whole rows from the front: the oldest unwritten pairs go first.
    qsizetype cut = m_pending.indexOf('\n', m_pending.size() - kMaxPendingBytes - 1);
    cut = cut < 0 ? m_pending.size() : cut + 1;
    m_pending.remove(0, cut);
    if (m_droppedBytes == 0)
        qCWarning(lcRecording) << "the derived channel log has been unwritable for too long; "
                                  "the oldest rows are dropped until it works again";
    m_droppedBytes += cut;
}

void DerivedChannelLog::report(bool ok) {
    if (ok && m_droppedBytes > 0) {
        qCWarning(lcRecording) << m_droppedBytes
                               << "bytes of the oldest rows were dropped while the derived "
                                  "channel log was unwritable";
        m_droppedBytes = 0;
    }
    if (ok == !m_failing)
        return;
    m_failing = !ok;
    if (m_health)
        m_health->report(RecordingHealth::Writer::DerivedChannelLog, ok);
}
