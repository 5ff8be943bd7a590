/*
 * Turns times, numbers and meter texts into the pieces a session log is made of, and reads timed
 * comment values back. The functions share no state: the append functions add to the caller's
 * buffer, the others return a new text or value. A full UTC time is utcSecondText followed by
 * appendMillisecondsZ for the same instant; splitTime cuts such a time out of a comment value and
 * hands it to readUtc.
 */
#include "session_log_format.h"

#include <QDateTime>
#include <QTimeZone>
#include <charconv>

namespace session_log_format {

QString fileName(qint64 utcMs, const QString& tail, int copy) {
    const QString stamp =
        QDateTime::fromMSecsSinceEpoch(utcMs).toLocalTime().toString(u"yyyy-MM-dd_HH-mm-ss");
    const QString suffix = copy > 1 ? QLatin1Char('_') + QString::number(copy) : QString();
    return stamp + QLatin1Char('_') + tail + suffix + QStringLiteral(".csv");
}

QString namePart(const QString& text) {
    QString part;
    for (const QChar c : text) {
        if (part.size() == 64)
            break;
        // Tested per UTF-16 unit, so a character outside the basic plane becomes two underscores.
        const bool safe = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') ||
                          (c >= u'0' && c <= u'9') || c == u'.' || c == u'-' || c == u'_';
        part += safe ? c : QLatin1Char('_');
    }
    // Only dots or underscores would make a hidden or meaningless name.
    if (part.isEmpty() || part.startsWith(QLatin1Char('.')) ||
        part.count(QLatin1Char('_')) == part.size())
        return QStringLiteral("meter");
    return part;
}

void appendField(QByteArray& out, QStringView text) {
    bool plain = true;
    for (const QChar c : text) {
        // Non-ASCII text also leaves the plain path: the one-byte copy below holds only values
        // under 0x80, while the quoted path encodes UTF-8.
        if (c == u',' || c == u'"' || c == u'\r' || c == u'\n' || c.unicode() >= 0x80) {
            plain = false;
            break;
        }
    }
    if (plain) {
        for (const QChar c : text)
            out += char(c.unicode());
        return;
    }
    out += '"';
    out += text.toUtf8().replace('"', "\"\"");
    out += '"';
}

void appendSeconds(QByteArray& out, qint64 milliseconds) {
    // The sign is written first because the division drops it for less than a second: -250 gives
    // "-0.250", though -250 / 1000 is 0.
    if (milliseconds < 0) {
        out += '-';
        milliseconds = -milliseconds;
    }
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, milliseconds / 1000).ptr;
    out.append(digits, end - digits);
    const int fraction = int(milliseconds % 1000);
    const char decimals[] = {'.', char('0' + fraction / 100), char('0' + fraction / 10 % 10),
                             char('0' + fraction % 10)};
    out.append(decimals, 4);
}

QByteArray utcSecondText(qint64 utcMs) {
    return QDateTime::fromMSecsSinceEpoch(utcMs, QTimeZone::utc())
        .toString(u"yyyy-MM-dd'T'HH:mm:ss")
        .toLatin1();
}

void appendMillisecondsZ(QByteArray& out, qint64 utcMs) {
    // Before 1970 the remainder is negative, so it is shifted into 0 to 999: -1 gives 999,
    // matching the second 23:59:59 from utcSecondText.
    const int ms = int(((utcMs % 1000) + 1000) % 1000);
    const char text[] = {'.', char('0' + ms / 100), char('0' + ms / 10 % 10), char('0' + ms % 10),
                         'Z'};
    out.append(text, 5);
}

QByteArray commentValue(const QString& text, qsizetype limit) {
    QString line = text.left(limit);
    for (QChar& c : line) {
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator ||
            c == QChar::ParagraphSeparator)
            c = QLatin1Char(' ');
    }
    if (text.size() > limit)
        line += QChar(0x2026);
    return line.trimmed().toUtf8();
}

TimedValue splitTime(const QString& text) {
    static const QLatin1String kAt(" (at ");
    // The last match counts, since the value itself may contain " (at ".
    const qsizetype at = text.lastIndexOf(kAt);
    if (at < 0 || !text.endsWith(QLatin1Char(')')))
        return {text, std::nullopt};
    const qsizetype from = at + kAt.size();
    // The length leaves out the closing bracket.
    return {text.left(at), readUtc(text.mid(from, text.size() - 1 - from))};
}

std::optional<qint64> readUtc(const QString& text) {
    const QDateTime time = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!time.isValid())
        return std::nullopt;
    return time.toMSecsSinceEpoch();
}

} // namespace session_log_format
