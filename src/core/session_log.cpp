#include "session_log.h"
#include "decimal_text.h"
#include "energy_meter.h"
#include "logging.h"
#include "reading.h"
#include "reading_schema.h"
#include "recording_health.h"
#include "safe_file.h"
#include "session_log_format.h"
#include "timers.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

namespace fmt = session_log_format;

namespace {
constexpr int kMaxNameCopies = 1000;
// Readers that take the first five columns by position keep working on the files with a
// correction factor: its two columns come last.
const QList<reading_schema::Field> kPlainColumns = reading_schema::plainColumns();
const QList<reading_schema::Field> kFactorColumns = reading_schema::correctedColumns();

// The identity fields as they are named in the file.
struct IdentityField {
    const char* key;
    QString MeterIdentity::*member;
};
constexpr IdentityField kIdentityFields[] = {
    {"meter_model", &MeterIdentity::model},
    {"serial_number", &MeterIdentity::serialNumber},
    {"hardware_version", &MeterIdentity::hwVersion},
    {"firmware_version", &MeterIdentity::fwVersion},
};

// The serial, or until the meter tells it the address it was reached at (then the model).
QString nameTail(const MeterIdentity& identity) {
    for (const QString* name : {&identity.serialNumber, &identity.address, &identity.model})
        if (!name->isEmpty())
            return fmt::namePart(*name);
    return fmt::namePart(QString());
}

const char* linkNewsKey(LinkNews::Kind kind) {
    switch (kind) {
    case LinkNews::Kind::Lost:
        return "link_lost";
    case LinkNews::Kind::Attempt:
        return "reconnect_attempt";
    case LinkNews::Kind::Back:
        return "link_back";
    }
    return "link";
}
} // namespace

SessionLog::SessionLog(Timers& timers, QString programVersion, QString directory)
    : m_timers(timers), m_programVersion(std::move(programVersion)),
      m_directory(std::move(directory)),
      m_wallClock([] { return QDateTime::currentMSecsSinceEpoch(); }) {}

SessionLog::~SessionLog() {
    endRun();
}

void SessionLog::startRun(const MeterIdentity& identity, int wavelengthNm) {
    endRun();
    m_runActive = true;
    m_runStartUtc = m_wallClock();
    m_identity = identity;
    m_wavelengthNm = wavelengthNm;
}

void SessionLog::endRun() {
    if (!m_runActive)
        return;
    // A run without a reading has no file to close.
    if (m_headerQueued && m_energy) {
        // Microjoules: a milliwatt for a millisecond.
        m_log.pending() +=
            "# energy_J: " + fixedText(m_energy->runJoules(), 6).toLatin1() + " (at ";
        appendTime(m_wallClock());
        m_log.pending() += ")\n";
    }
    writePending(true);
    m_runActive = false;
    m_log.close();
    m_nameTail.clear();
    m_namedAfterSerial = false;
    m_headerQueued = false;
    m_headerNotes.clear();
    m_withFactor = false;
    m_intervalMs = 0;
}

void SessionLog::addReading(const Reading& reading) {
    const bool corrected = reading.correctionFactor != 1.0;
    const qint64 intervalMs = reading.interval ? reading.interval->intervalMs : 0;
    if (!m_runActive || (m_headerQueued && corrected && !m_withFactor) ||
        (m_headerQueued && intervalMs != m_intervalMs))
        startRun(m_identity, reading.wavelengthNm);
    if (!m_headerQueued) {
        // The run's file starts with its first reading; a failure to make it is tried again
        // at every flush, the header waiting in front of the rows.
        m_wavelengthNm = reading.wavelengthNm;
        m_withFactor = corrected;
        m_intervalMs = intervalMs;
        m_columns = m_withFactor ? kFactorColumns : kPlainColumns;
        if (m_intervalMs > 0)
            m_columns = reading_schema::withIntervalColumns(m_columns);
        m_log.pending() += headerText();
        m_headerQueued = true;
        ensureFile();
    }
    reading_schema::appendCsvRow(m_log.pending(), reading, m_columns);
    m_wavelengthNm = reading.wavelengthNm;

    if (m_log.pending().size() >= kWriteThresholdBytes)
        writePending(false);
    scheduleFlush();
}

void SessionLog::setIdentity(const MeterIdentity& told) {
    // After a reconnection the meter tells its identity again piece by piece: a field it has not
    // repeated yet is not a change.
    MeterIdentity identity = told;
    for (const IdentityField& field : kIdentityFields)
        if ((identity.*field.member).isEmpty())
            identity.*field.member = m_identity.*field.member;
    if (identity.address.isEmpty())
        identity.address = m_identity.address;
    if (identity == m_identity)
        return;
    const MeterIdentity before = m_identity;
    m_identity = identity;
    if (!m_runActive || !m_headerQueued)
        return; // the header of the run's file will say it
    recordIdentityChanges(before);
    if (m_log.isOpen())
        renameForIdentity();
    scheduleFlush();
}

void SessionLog::flush() {
    writePending(true);
}

void SessionLog::addLinkNews(const LinkNews& news) {
    if (!m_runActive || !m_headerQueued)
        return; // nothing was recorded of the run yet
    m_log.pending() += "# ";
    m_log.pending() += linkNewsKey(news.kind);
    m_log.pending() += ": ";
    if (news.kind == LinkNews::Kind::Attempt) {
        m_log.pending() += QByteArray::number(news.attempt) + " (at ";
        appendTime(news.utcMs);
        m_log.pending() += ')';
    } else {
        appendTime(news.utcMs);
    }
    m_log.pending() += '\n';
    // The loss reaches the disk at once: the program may not see the link come back.
    if (news.kind == LinkNews::Kind::Lost)
        writePending(true);
    else
        scheduleFlush();
}

bool SessionLog::openRunFile() {
    const QString tail = nameTail(m_identity);
    if (!m_log.create(
            m_directory, [&](int copy) { return fmt::fileName(m_runStartUtc, tail, copy); },
            kMaxNameCopies))
        return false;
    m_nameTail = tail;
    m_namedAfterSerial = !m_identity.serialNumber.isEmpty();
    return true;
}

QByteArray SessionLog::headerText() const {
    QByteArray text =
        "# KORVA Laser Power Meter session log\n# program_version: " + m_programVersion.toUtf8() +
        "\n# started_utc: ";
    text += fmt::utcSecondText(m_runStartUtc);
    fmt::appendMillisecondsZ(text, m_runStartUtc);
    text += '\n';
    for (const IdentityField& field : kIdentityFields) {
        const QString& value = m_identity.*field.member;
        if (!value.isEmpty())
            text += "# " + QByteArray(field.key) + ": " +
                    fmt::commentValue(value, kMaxCommentValue) + '\n';
    }
    text += "# wavelength_nm: " + QByteArray::number(m_wavelengthNm) + '\n';
    if (m_intervalMs > 0)
        text +=
            "# logging_interval_s: " + QByteArray::number(double(m_intervalMs) / 1000.0, 'g', 10) +
            '\n';
    text += m_headerNotes;
    return text + reading_schema::csvHeader(m_columns);
}

void SessionLog::recordIdentityChanges(const MeterIdentity& before) {
    for (const IdentityField& field : kIdentityFields) {
        if (before.*field.member != m_identity.*field.member)
            appendComment(field.key, m_identity.*field.member, true);
    }
}

void SessionLog::renameForIdentity() {
    // The name follows the serial once it is known (the queries answer a few seconds after the
    // first readings); a file named after a serial keeps its name.
    const QString tail = nameTail(m_identity);
    if (tail == m_nameTail || m_namedAfterSerial)
        return;
    const QString from = QDir::fromNativeSeparators(m_log.path());
    for (int copy = 1; copy <= kMaxNameCopies; ++copy) {
        const QString to = QDir(m_directory).filePath(fmt::fileName(m_runStartUtc, tail, copy));
        if (safe_file::kindOf(to) != safe_file::PathKind::Absent)
            continue;
        // The open file goes on under its new name (on Windows an open file keeps its old one).
        if (QFile::rename(from, to)) {
            m_log.renamed(to);
            m_nameTail = tail;
            m_namedAfterSerial = !m_identity.serialNumber.isEmpty();
            qCInfo(lcRecording) << "session log renamed:" << m_log.path();
        }
        return;
    }
}

void SessionLog::addRunNote(const RunNote& note) {
    QByteArray line = "# " + note.key + ": " + fmt::commentValue(note.value, kMaxCommentValue);
    line += " (at ";
    reading_schema::appendUtc(line, note.utcMs);
    line += ")\n";
    if (!m_runActive || !m_headerQueued) {
        // Bounded: a client may send commands for hours before the meter's first reading.
        if (m_headerNotes.size() + line.size() <= kMaxHeaderNotesBytes)
            m_headerNotes += line;
        else
            qCWarning(lcRecording).noquote() << "session log: too many notes before the first "
                                                "reading; this one is left out:"
                                             << QString::fromUtf8(line.trimmed());
        return;
    }
    m_log.pending() += line;
    scheduleFlush();
}

void SessionLog::appendComment(const QByteArray& key, const QString& value, bool withTime) {
    m_log.pending() += "# " + key + ": " + fmt::commentValue(value, kMaxCommentValue);
    if (withTime) {
        m_log.pending() += " (at ";
        appendTime(m_wallClock());
        m_log.pending() += ')';
    }
    m_log.pending() += '\n';
}

void SessionLog::appendTime(qint64 utcMs) {
    reading_schema::appendUtc(m_log.pending(), utcMs);
}

void SessionLog::scheduleFlush() {
    if (m_flushScheduled)
        return;
    m_flushScheduled = true;
    m_timers.singleShot(kFlushIntervalMs, [this, alive = std::weak_ptr<bool>(m_alive)] {
        if (alive.expired())
            return;
        m_flushScheduled = false;
        writePending(true);
        // Rows that could not be written are tried again a second later.
        if (!m_log.pending().isEmpty() && m_runActive)
            scheduleFlush();
    });
}

bool SessionLog::ensureFile() {
    if (!m_log.checkStillThere("the run goes on in a new file"))
        m_log.pending().prepend(headerText());
    return m_log.isOpen() || openRunFile();
}

void SessionLog::writePending(bool sync) {
    if (!m_runActive || !m_headerQueued)
        return;
    ensureFile();
    m_log.write(sync);
}
