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
        m_pending += "# energy_J: " + fixedText(m_energy->runJoules(), 6).toLatin1() + " (at ";
        appendTime(m_wallClock());
        m_pending += ")\n";
    }
    writePending(true);
    if (!m_pending.isEmpty())
        qCWarning(lcRecording) << "session log" << m_filePath << "ends with" << m_pending.size()
                               << "bytes that could not be written";
    m_runActive = false;
    m_file.reset();
    m_filePath.clear();
    m_nameTail.clear();
    m_namedAfterSerial = false;
    m_pending.clear();
    m_headerQueued = false;
    m_headerNotes.clear();
    m_withFactor = false;
    m_intervalMs = 0;
    m_unsynced = false;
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
        m_pending += headerText();
        m_headerQueued = true;
        ensureFile();
    }
    reading_schema::appendCsvRow(m_pending, reading, m_columns);
    m_wavelengthNm = reading.wavelengthNm;

    if (m_pending.size() >= kWriteThresholdBytes)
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
    if (m_file)
        renameForIdentity();
    scheduleFlush();
}

void SessionLog::flush() {
    writePending(true);
}

void SessionLog::addLinkNews(const LinkNews& news) {
    if (!m_runActive || !m_headerQueued)
        return; // nothing was recorded of the run yet
    m_pending += "# ";
    m_pending += linkNewsKey(news.kind);
    m_pending += ": ";
    if (news.kind == LinkNews::Kind::Attempt) {
        m_pending += QByteArray::number(news.attempt) + " (at ";
        appendTime(news.utcMs);
        m_pending += ')';
    } else {
        appendTime(news.utcMs);
    }
    m_pending += '\n';
    // The loss reaches the disk at once: the program may not see the link come back.
    if (news.kind == LinkNews::Kind::Lost)
        writePending(true);
    else
        scheduleFlush();
}

bool SessionLog::openRunFile() {
    if (!safe_file::makeOwnerOnlyPath(m_directory)) {
        if (!m_failing) // said once until the log works again
            qCWarning(lcRecording) << "could not create the session folder" << m_directory;
        report(false);
        return false;
    }
    const QString tail = nameTail(m_identity);
    for (int copy = 1; copy <= kMaxNameCopies; ++copy) {
        const QString path = QDir(m_directory).filePath(fmt::fileName(m_runStartUtc, tail, copy));
        // A new file only: an existing one (or a link planted at the name) is never written.
        safe_file::Opened opened = safe_file::open(path, QIODevice::WriteOnly | QIODevice::Append,
                                                   safe_file::Create::New, 0600);
        if (opened.file) {
            m_file = std::move(opened.file);
            m_filePath = QDir::toNativeSeparators(path);
            m_nameTail = tail;
            m_namedAfterSerial = !m_identity.serialNumber.isEmpty();
            qCInfo(lcRecording) << "session log:" << m_filePath;
            return true;
        }
        if (safe_file::kindOf(path) == safe_file::PathKind::Absent) {
            if (!m_failing)
                qCWarning(lcRecording)
                    << "could not create the session log" << path << ":" << opened.error;
            report(false);
            return false;
        }
    }
    if (!m_failing)
        qCWarning(lcRecording) << "no free session log name in" << m_directory;
    report(false);
    return false;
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
    const QString from = QDir::fromNativeSeparators(m_filePath);
    for (int copy = 1; copy <= kMaxNameCopies; ++copy) {
        const QString to = QDir(m_directory).filePath(fmt::fileName(m_runStartUtc, tail, copy));
        if (safe_file::kindOf(to) != safe_file::PathKind::Absent)
            continue;
        // The open file goes on under its new name (on Windows an open file keeps its old one).
        if (QFile::rename(from, to)) {
            m_filePath = QDir::toNativeSeparators(to);
            m_nameTail = tail;
            m_namedAfterSerial = !m_identity.serialNumber.isEmpty();
            qCInfo(lcRecording) << "session log renamed:" << m_filePath;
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
    m_pending += line;
    scheduleFlush();
}

void SessionLog::appendComment(const QByteArray& key, const QString& value, bool withTime) {
    m_pending += "# " + key + ": " + fmt::commentValue(value, kMaxCommentValue);
    if (withTime) {
        m_pending += " (at ";
        appendTime(m_wallClock());
        m_pending += ')';
    }
    m_pending += '\n';
}

void SessionLog::appendTime(qint64 utcMs) {
    reading_schema::appendUtc(m_pending, utcMs);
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
        if (!m_pending.isEmpty() && m_runActive)
            scheduleFlush();
    });
}

bool SessionLog::ensureFile() {
    if (m_file && safe_file::stillLinked(*m_file))
        return true;
    if (m_file) {
        // Deleted under us (or its folder was): writing on would fill a file nobody can find.
        qCWarning(lcRecording) << "session log" << m_filePath
                               << "was removed; the run goes on in a new file";
        m_file.reset();
        m_filePath.clear();
        m_pending.prepend(headerText());
    }
    return openRunFile();
}

void SessionLog::writePending(bool sync) {
    if (!m_runActive || !m_headerQueued)
        return;
    if (!ensureFile()) {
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
            qCWarning(lcRecording) << "could not write the session log" << m_filePath << ":"
                                   << m_file->errorString() << "- keeping the rows in memory";
        bound();
        report(false);
        return;
    }
    if (sync && m_unsynced) {
        if (!safe_file::syncToDisk(*m_file)) {
            if (!m_failing)
                qCWarning(lcRecording) << "could not sync the session log" << m_filePath;
            report(false);
            return;
        }
        m_unsynced = false;
    }
    report(true);
}

void SessionLog::bound() {
    if (m_pending.size() <= kMaxPendingBytes)
        return;
    // Whole rows from the front: the oldest unwritten readings go first.
    qsizetype cut = m_pending.indexOf('\n', m_pending.size() - kMaxPendingBytes - 1);
    cut = cut < 0 ? m_pending.size() : cut + 1;
    m_pending.remove(0, cut);
    if (m_droppedBytes == 0)
        qCWarning(lcRecording) << "the session log has been unwritable for too long; the oldest "
                                  "rows are dropped until it works again";
    m_droppedBytes += cut;
}

void SessionLog::report(bool ok) {
    if (ok && m_droppedBytes > 0) {
        qCWarning(lcRecording) << m_droppedBytes
                               << "bytes of the oldest rows were dropped while the session log "
                                  "was unwritable";
        m_droppedBytes = 0;
    }
    if (ok == !m_failing)
        return;
    m_failing = !ok;
    if (m_health)
        m_health->report(RecordingHealth::Writer::SessionLog, ok);
}
