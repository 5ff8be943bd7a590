/*
 * Turns the pairs of a derived channel into CSV text that gathers in the LogFile's pending buffer.
 * The first addRow() queues the header and creates the file; later rows go out when the buffer
 * reaches its threshold, when the flush timer fires, or on flush(), close() or destruction. All of
 * these go through writePending(), which does nothing before the first row or after close().
 */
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
// The order of the reasons in the closing counts line. A new NoValue must be added here as well,
// or its pairs are missing from that line.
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
    // The serial number's line is written even when empty; the label's is left out.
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

// The recorder uses this text as the payload of the channel's readings too, so a change of
// precision alters both. With ten digits, 1/3 becomes 0.3333333333.
QByteArray DerivedChannelLog::valueText(double value) {
    return QByteArray::number(value, 'g', schema::kCorrectedDigits);
}

void DerivedChannelLog::addGap(const QString& why) {
    // Before the first row there is nothing for the gap to follow.
    if (!m_started || m_closed)
        return;
    // Only queued: no write is scheduled here, so the line normally travels with the row added
    // after it.
    m_log.pending() += "# gap: " + fmt::commentValue(why, kMaxCommentValue) + '\n';
}

void DerivedChannelLog::addRow(const ReadingPair& pair, const DerivedValue& value,
                               qint64 elapsedMs) {
    if (m_closed)
        return;
    // The header is queued before the file is created, so it stays ahead of the rows if creation
    // fails. The result of openFile() can be ignored here because writePending() tries again while
    // no file is open.
    if (!m_started) {
        m_log.pending() += headerText();
        m_started = true;
        openFile();
    }
    schema::appendUtc(m_log.pending(), pair.a.utcMs);
    m_log.pending() += ',';
    fmt::appendSeconds(m_log.pending(), elapsedMs);
    m_log.pending() += ',';
    // DerivedChannel never gives a value that is not finite; checked again so no file says inf.
    if (value.value && std::isfinite(*value.value))
        m_log.pending() += valueText(*value.value);
    // The commas are written whether or not a field has text, which keeps the columns aligned. A
    // Ratio with B at 0 gives an empty value, an empty unit and divisor_not_positive at the end.
    m_log.pending() += ',' + latin1(DerivedChannel::unit(m_header.kind));
    m_log.pending() += ',' + QByteArray::number(pair.deltaMs) + ',';
    appendPower(m_log.pending(), pair.a);
    m_log.pending() += ',';
    appendPower(m_log.pending(), pair.b);
    m_log.pending() += ',' + noValueWord(value.value ? NoValue::None : value.noValue) + '\n';

    if (m_log.pending().size() >= kWriteThresholdBytes)
        writePending(false);
    // Needed even after a threshold write, because that one asks for no sync and the timer's write
    // does.
    scheduleFlush();
}

void DerivedChannelLog::close(const ReadingPairer::Counts& pairs, const DerivedChannel& channel,
                              qint64 toleranceMs) {
    if (m_closed)
        return;
    // A recording without a single pair has no file, and the counts do not create one.
    if (m_started) {
        m_log.pending() += "# counts: paired=" + QByteArray::number(pairs.paired) +
                           " unpaired_a=" + QByteArray::number(pairs.unpairedA) +
                           " unpaired_b=" + QByteArray::number(pairs.unpairedB) +
                           " values=" + QByteArray::number(channel.values());
        for (const NoValue why : kReasons)
            m_log.pending() +=
                ' ' + noValueWord(why) + '=' + QByteArray::number(channel.noValues(why));
        m_log.pending() += " tolerance_ms=" + QByteArray::number(toleranceMs) + '\n';
    }
    // Must come before m_closed is set, since writePending() returns at once on a closed log.
    writePending(true);
    m_closed = true;
    // The closed file stays named: its reader looks it up afterwards.
    m_log.close(true);
}

void DerivedChannelLog::flush() {
    writePending(true);
}

// Built from the stored header on each call, so a replacement file states the same start time and
// meters as the first.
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
    // "auto" says only that no tolerance was set; the figure in force at the end is in the counts
    // line.
    text += "# pairing_tolerance_ms: " +
            (h.toleranceMs ? QByteArray::number(*h.toleranceMs) : QByteArray("auto")) + '\n';
    return text + "time_utc,elapsed_s,value,unit,delta_ms,a_power_mW,b_power_mW,no_value\n";
}

bool DerivedChannelLog::openFile() {
    const QString tail = fmt::namePart(m_header.a.serial) + QLatin1Char('_') +
                         kindWord(m_header.kind) + QLatin1Char('_') +
                         fmt::namePart(m_header.b.serial);
    return m_log.create(
        m_directory, [&](int copy) { return fmt::fileName(m_header.startUtcMs, tail, copy); },
        kMaxNameCopies);
}

void DerivedChannelLog::scheduleFlush() {
    // One timer at a time serves all the rows added while it runs.
    if (m_flushScheduled)
        return;
    m_flushScheduled = true;
    // The timer can fire after the log is gone. The weak pointer expires with m_alive, so it is
    // tested before any member is touched.
    m_timers.singleShot(kFlushIntervalMs, [this, alive = std::weak_ptr<bool>(m_alive)] {
        if (alive.expired())
            return;
        // Cleared before the retry below, which would otherwise return without setting a new
        // timer.
        m_flushScheduled = false;
        writePending(true);
        // Rows that could not be written are tried again at the next flush.
        if (!m_log.pending().isEmpty() && !m_closed)
            scheduleFlush();
    });
}

void DerivedChannelLog::writePending(bool sync) {
    if (!m_started || m_closed)
        return;
    // A replacement file needs its own header, put in front of the rows still waiting so that it
    // is written first.
    if (!m_log.checkStillThere("it goes on in a new file"))
        m_log.pending().prepend(headerText());
    // Also the retry for a file that could not be created earlier; the pending text then still
    // begins with its header.
    if (!m_log.isOpen())
        openFile();
    m_log.write(sync);
}
