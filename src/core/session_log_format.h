#pragma once
#include <QByteArray>
#include <QString>
#include <QStringView>
#include <optional>

// The texts of a session log file: its name, its fields and comment values.
namespace session_log_format {

// "2026-12-15_14-03-22_<tail>.csv" in local time; a later copy (`copy` > 1) ends "_2.csv" etc.
[[nodiscard]] QString fileName(qint64 utcMs, const QString& tail, int copy = 1);
// A meter text made safe for a file name: letters, digits, '.', '-' and '_' stay, anything else
// becomes '_'; at most 64 characters; "meter" when nothing is left.
[[nodiscard]] QString namePart(const QString& text);
// One CSV field: quoted (with doubled quotes) only when it holds a comma, quote or line break.
void appendField(QByteArray& out, QStringView text);
// Milliseconds as seconds with three decimals: 1234 -> "1.234".
void appendSeconds(QByteArray& out, qint64 milliseconds);
// "2026-12-15T14:03:22" for the UTC second that holds `utcMs`.
[[nodiscard]] QByteArray utcSecondText(qint64 utcMs);
// ".456Z": the milliseconds of `utcMs` within its second.
void appendMillisecondsZ(QByteArray& out, qint64 utcMs);
// A meter text for a comment line: one line, no control characters, at most `limit` characters.
[[nodiscard]] QByteArray commentValue(const QString& text, qsizetype limit);

// A comment value as the writer times it: "beam A (at 2026-12-15T14:03:22.456Z)" is the value
// "beam A" with that time; a value without the suffix is itself, and a time that cannot be read
// is none.
struct TimedValue {
    QString value;
    std::optional<qint64> utcMs;
};
[[nodiscard]] TimedValue splitTime(const QString& text);
// Milliseconds since the epoch of a time_utc text ("2026-12-15T14:03:22.456Z"), or none.
[[nodiscard]] std::optional<qint64> readUtc(const QString& text);

} // namespace session_log_format
