#include "session_log_lines.h"
#include "logging.h"
#include "session_log_format.h"

#include <QDateTime>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>

namespace {
constexpr std::string_view kHeaderRow = "time_utc,elapsed_s,power_mW,range,wavelength_nm";
constexpr std::string_view kFactorColumns = ",power_raw_mW,correction_factor";
// A logging interval's rows: power_mW is the interval's mean; these four follow at the end.
constexpr std::string_view kIntervalColumns = ",power_min_mW,power_max_mW,power_sd_mW,count";
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr int kMaxFields = 11;

// A piece of the file as a short, printable text for a message.
QString shown(std::string_view text, qsizetype limit = 60) {
    QString out =
        QString::fromUtf8(text.data(), qsizetype(std::min<std::size_t>(text.size(), 400)));
    for (QChar& c : out) {
        if (!c.isPrint())
            c = QChar(0xFFFD);
    }
    if (out.size() > limit)
        out = out.left(limit) + QChar(0x2026);
    return QLatin1Char('"') + out + QLatin1Char('"');
}

enum class Number { Read, NotANumber, NotFinite };

// "nan", "inf" and figures beyond a double are numbers in the file but not values to show.
Number readNumber(std::string_view field, double& value) {
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
    if (field.empty() || end != field.data() + field.size())
        return Number::NotANumber;
    if (error == std::errc::result_out_of_range)
        return Number::NotFinite;
    if (error != std::errc())
        return Number::NotANumber;
    return std::isfinite(value) ? Number::Read : Number::NotFinite;
}

bool readInteger(std::string_view field, int& value) {
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
    if (error != std::errc())
        return false;
    std::string_view rest(end, std::size_t(field.data() + field.size() - end));
    // A whole number written with a point and zeros ("3.0") is that number: tools such as
    // pandas write a column so when one of its fields is empty. "3.5" is still no whole number.
    if (rest.size() >= 2 && rest.front() == '.' && rest.find_first_not_of('0', 1) == rest.npos)
        rest = {};
    return rest.empty();
}

// Splits at commas; returns the number of fields, or kMaxFields + 1 when there are more.
int splitFields(std::string_view text, std::array<std::string_view, kMaxFields>& fields) {
    int count = 0;
    for (;;) {
        const std::size_t comma = text.find(',');
        if (count == kMaxFields)
            return kMaxFields + 1;
        fields[std::size_t(count++)] = text.substr(0, comma);
        if (comma == std::string_view::npos)
            return count;
        text.remove_prefix(comma + 1);
    }
}

// One row's values, or why it is left out (`reason` not empty).
struct RowValues {
    double elapsedS = 0.0;
    double powerMw = 0.0;
    int range = -1;
    int wavelengthNm = 0;
    QString reason;
    SkipKind kind = SkipKind::Unreadable;
};

// A row that cannot be read says so first; one that reads but holds what no meter gives is
// named by what is wrong with it. `lastS`: the time of the row before (-inf for the first).
RowValues readRow(const std::array<std::string_view, kMaxFields>& fields, double lastS) {
    RowValues row;
    const auto refuse = [&](const char* what, std::size_t field, SkipKind kind) {
        row.reason = QLatin1String(what) + QLatin1Char(' ') + shown(fields[field]);
        row.kind = kind;
        return row;
    };
    const Number elapsed = readNumber(fields[1], row.elapsedS);
    const Number power = readNumber(fields[2], row.powerMw);
    if (fields[0].empty()) {
        row.reason = QStringLiteral("time_utc is empty");
        return row;
    }
    if (elapsed == Number::NotANumber)
        return refuse("elapsed_s is not a number:", 1, SkipKind::Unreadable);
    if (power == Number::NotANumber)
        return refuse("power_mW is not a number:", 2, SkipKind::Unreadable);
    if (!fields[3].empty() && !readInteger(fields[3], row.range))
        return refuse("range is not a whole number:", 3, SkipKind::Unreadable);
    if (!readInteger(fields[4], row.wavelengthNm))
        return refuse("wavelength_nm is not a whole number:", 4, SkipKind::Unreadable);
    if (elapsed != Number::Read || row.elapsedS < 0.0 || row.elapsedS > kMaxElapsedS)
        return refuse("elapsed_s is out of range:", 1, SkipKind::TimeOutOfRange);
    if (power != Number::Read || std::abs(row.powerMw) > kMaxPowerMw)
        return refuse("power_mW is out of range:", 2, SkipKind::PowerOutOfRange);
    if (row.elapsedS < lastS - kBackwardsToleranceS) {
        RowValues back = refuse("elapsed_s goes backwards:", 1, SkipKind::TimeBackwards);
        back.reason += QStringLiteral(" after %1").arg(lastS, 0, 'f', 3);
        return back;
    }
    return row;
}

// "value (at 2026-12-15T14:03:22.456Z)": what the writer adds to a later change.
QString withoutTime(const QString& value) {
    return session_log_format::splitTime(value).value;
}
} // namespace

bool SessionLogLines::line(std::string_view text, qint64 lineNumber) {
    if (lineNumber == 1 && text.substr(0, kByteOrderMark.size()) == kByteOrderMark)
        text.remove_prefix(kByteOrderMark.size());
    if (!text.empty() && text.back() == '\r')
        text.remove_suffix(1);
    if (text.empty())
        return true; // a blank line says nothing
    if (text.front() == '#') {
        comment(text.substr(1));
        return true;
    }
    if (m_columns == 0)
        return headerRow(text, lineNumber);
    row(text, lineNumber);
    return true;
}

bool SessionLogLines::tooLong(qint64 lineNumber, qsizetype limit) {
    const QString reason = QStringLiteral("the line is longer than %1 bytes").arg(limit);
    if (m_columns == 0) {
        notSessionLog(lineNumber, reason + QStringLiteral(" (no session log has such lines)"));
        return false;
    }
    bad(lineNumber, reason, SkipKind::Unreadable);
    return true;
}

void SessionLogLines::cutOff(std::string_view text, qint64 lineNumber) {
    if (m_columns == 0 || text.substr(0, 1) == "#") {
        line(text, lineNumber);
        return;
    }
    bad(lineNumber,
        QStringLiteral("the last line has no line end (the file was cut off there); "
                       "it was left out"),
        SkipKind::Unreadable);
}

void SessionLogLines::finish() {
    keepAhead(); // nothing after it says it was wrong
    m_marks.finish(m_out.header.startedUtcMs);
    if (m_droppedComments > 0)
        qCWarning(lcRecording) << "session log" << m_out.path << "has" << m_droppedComments
                               << "more comment lines than the" << kMaxComments << "kept";
    if (m_columns == 0 && !m_out.firstProblem)
        notSessionLog(0, m_out.header.comments.isEmpty() && m_droppedComments == 0
                             ? QStringLiteral("the file is empty")
                             : QStringLiteral("the file has no header row (only comment lines)"));
}

void SessionLogLines::comment(std::string_view text) {
    if (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    // The rows after a lost link or a hold are not joined to those before it: no reading was
    // written in between.
    if (text.substr(0, 10) == "link_lost:" || text.substr(0, 14) == "command: hold=") {
        keepAhead(); // the segment starts after it
        m_out.series.startSegment();
        m_pauses.breakBefore();
    }
    if (m_out.header.comments.size() >= kMaxComments) {
        ++m_droppedComments;
        return;
    }
    const QString line = QString::fromUtf8(text.data(), qsizetype(text.size()));
    m_out.header.comments.append(line);
    const std::size_t colon = text.find(": ");
    if (colon == std::string_view::npos)
        return;
    const std::string_view key = text.substr(0, colon);
    const QString value = line.mid(qsizetype(colon) + 2).trimmed();
    headerValue(key, value);
    if (key == "mark" || key == "note") {
        const PowerSeries& series = m_out.series;
        m_marks.comment(value, series.isEmpty()
                                   ? std::nullopt
                                   : std::optional(series.elapsedAt(series.size() - 1)));
    }
}

void SessionLogLines::headerValue(std::string_view key, const QString& value) {
    SessionLogHeader& header = m_out.header;
    MeterIdentity& identity = header.identity;
    const auto first = [&value](QString& field) {
        if (field.isEmpty())
            field = withoutTime(value);
    };
    if (key == "program_version")
        first(header.programVersion);
    else if (key == "started_utc" && header.startedUtcMs == 0)
        header.startedUtcMs = QDateTime::fromString(value, Qt::ISODateWithMs).toMSecsSinceEpoch();
    else if (key == "meter_model")
        first(identity.model);
    else if (key == "serial_number")
        first(identity.serialNumber);
    else if (key == "hardware_version")
        first(identity.hwVersion);
    else if (key == "firmware_version")
        first(identity.fwVersion);
    else if (key == "wavelength_nm" && header.wavelengthNm == 0)
        header.wavelengthNm = withoutTime(value).toInt();
}

bool SessionLogLines::headerRow(std::string_view text, qint64 lineNumber) {
    std::string_view rest = text.substr(0, kHeaderRow.size()) == kHeaderRow
                                ? text.substr(kHeaderRow.size())
                                : std::string_view("-");
    int extra = 0;
    if (rest.size() >= kIntervalColumns.size() &&
        rest.substr(rest.size() - kIntervalColumns.size()) == kIntervalColumns) {
        rest.remove_suffix(kIntervalColumns.size());
        extra = 4;
    }
    if (rest.empty()) {
        m_columns = 5 + extra;
    } else if (rest == kFactorColumns) {
        m_columns = 7 + extra;
        m_out.header.withFactor = true;
    } else {
        notSessionLog(lineNumber,
                      QStringLiteral("not a session log: the header row should be \"%1\" but "
                                     "is %2")
                          .arg(QLatin1String(kHeaderRow.data(), qsizetype(kHeaderRow.size())),
                               shown(text, 120)));
        return false;
    }
    m_out.usable = true;
    return true;
}

void SessionLogLines::row(std::string_view text, qint64 lineNumber) {
    std::array<std::string_view, kMaxFields> fields;
    const int count = splitFields(text, fields);
    if (count != m_columns) {
        bad(lineNumber,
            count > kMaxFields
                ? QStringLiteral("more fields than the header row's %1").arg(m_columns)
                : QStringLiteral("%1 fields where the header row has %2").arg(count).arg(m_columns),
            SkipKind::Unreadable);
        return;
    }
    const PowerSeries& series = m_out.series;
    const bool first = series.isEmpty();
    const double keptS =
        first ? -std::numeric_limits<double>::infinity() : series.elapsedAt(series.size() - 1);
    RowValues row = readRow(fields, m_ahead ? m_ahead->elapsedS : keptS);
    if (m_ahead && row.kind == SkipKind::TimeBackwards && !row.reason.isEmpty() &&
        leaveOutAhead(row.elapsedS))
        row.reason.clear();
    if (!row.reason.isEmpty()) {
        bad(lineNumber, row.reason, row.kind);
        return;
    }
    keepAhead();
    const qint64 bytes = qint64(text.size()) + 1;
    if (first) {
        noteFirstRowTime(fields[0], row.elapsedS);
        double factor = 1.0;
        if (m_out.header.withFactor && readNumber(fields[6], factor) == Number::Read)
            m_out.header.correctionFactor = factor;
    } else {
        const double lastS = series.elapsedAt(series.size() - 1);
        // Within the tolerance an earlier time is the same time.
        row.elapsedS = std::max(row.elapsedS, lastS);
        if (row.elapsedS - lastS > aheadStep()) {
            m_ahead = AheadRow{row.elapsedS, row.powerMw, row.range,       row.wavelengthNm,
                               lineNumber,   bytes,       shown(fields[1])};
            return;
        }
    }
    if (first || m_marks.waiting())
        m_marks.row(row.elapsedS, fields[0]);
    keep(row.elapsedS, row.powerMw, row.range, row.wavelengthNm, bytes);
}

double SessionLogLines::aheadStep() const {
    // Far longer than the usual interval, as a pause is; before any interval is known, any step.
    return std::max(kBackwardsToleranceS,
                    ReadingPauses::kPauseIntervals * m_pauses.usualInterval());
}

void SessionLogLines::keep(double elapsedS, double powerMw, int range, int wavelengthNm,
                           qint64 bytes) {
    if (m_pauses.pauseBefore(elapsedS))
        m_out.series.startSegment();
    m_rowBytes += bytes;
    m_out.series.append(elapsedS, powerMw, range, wavelengthNm);
}

void SessionLogLines::keepAhead() {
    if (!m_ahead)
        return;
    const AheadRow ahead = std::move(*m_ahead);
    m_ahead.reset();
    keep(ahead.elapsedS, ahead.powerMw, ahead.range, ahead.wavelengthNm, ahead.bytes);
}

bool SessionLogLines::leaveOutAhead(double nextS) {
    const PowerSeries& series = m_out.series;
    const double keptS = series.elapsedAt(series.size() - 1);
    // The next row goes on from the last row kept when it is not earlier than that row and much
    // nearer to it than the held row is: a pause after the held row would put it further on,
    // a clock set back before the last row kept.
    if (nextS < keptS - kBackwardsToleranceS ||
        !(m_ahead->elapsedS - keptS > ReadingPauses::kPauseIntervals * (nextS - keptS)))
        return false;
    const AheadRow ahead = std::move(*m_ahead);
    m_ahead.reset();
    bad(ahead.lineNumber,
        QStringLiteral("elapsed_s jumps ahead: %1 after %2, and the next row goes on at %3")
            .arg(ahead.shownElapsed, QString::number(keptS, 'f', 3),
                 QString::number(nextS, 'f', 3)),
        SkipKind::TimeJumpsAhead);
    return true;
}

void SessionLogLines::noteFirstRowTime(std::string_view timeUtc, double elapsedS) {
    // A file cut before its "started_utc" line still tells the start through its first row.
    if (m_out.header.startedUtcMs != 0)
        return;
    const QDateTime time = QDateTime::fromString(
        QString::fromLatin1(timeUtc.data(), qsizetype(timeUtc.size())), Qt::ISODateWithMs);
    if (time.isValid())
        m_out.header.startedUtcMs =
            time.toMSecsSinceEpoch() - qint64(std::llround(elapsedS * 1000));
}

void SessionLogLines::bad(qint64 lineNumber, const QString& reason, SkipKind kind) {
    ++m_out.badRows;
    ++m_out.skipped[std::size_t(kind)];
    // A held row is found wrong only after later lines: the problem is the earliest line.
    if (!m_out.firstProblem || lineNumber < m_out.firstProblem->lineNumber)
        m_out.firstProblem = SessionLogProblem{lineNumber, reason};
}

void SessionLogLines::notSessionLog(qint64 lineNumber, const QString& reason) {
    m_out.usable = false;
    m_out.series.clear();
    m_out.marks.clear();
    m_out.firstProblem = SessionLogProblem{lineNumber, reason};
}
