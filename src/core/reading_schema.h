#pragma once
#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <string_view>

struct Reading;

// The one table of a reading's fields: the names, units and null rules that the session log,
// the headless CSV and JSONL, the HTTP API, its WebSocket stream and MQTT all use. A value not
// known yet is empty in CSV and null in JSON, never 0 or "".
namespace reading_schema {

enum class Field {
    TimeUtc,          // "2026-12-15T14:03:22.456Z"
    ElapsedS,         // seconds since the run started, three decimals
    PowerMw,          // the corrected power in mW: the meter's text when the factor is 1
    Range,            // the meter's range code, "0".."3"; unknown until the meter says it
    WavelengthNm,     // the wavelength the meter corrects for
    PowerRawMw,       // the meter's own reading in mW, as it sent it
    CorrectionFactor, // what the raw power is multiplied by
    Run,              // the run number
    Sequence,         // the reading's number within its run, from 1
    // A logging interval's row (power_mW is then the mean of its readings):
    PowerMinMw, // the lowest corrected power
    PowerMaxMw, // the highest
    PowerSdMw,  // the sample standard deviation; unknown for a single reading
    Count,      // how many readings the row stands for
};

struct FieldInfo {
    Field field;
    std::string_view name;
    std::string_view unit; // empty: no unit
};

inline constexpr FieldInfo kFields[] = {
    {Field::TimeUtc, "time_utc", ""},
    {Field::ElapsedS, "elapsed_s", "s"},
    {Field::PowerMw, "power_mW", "mW"},
    {Field::Range, "range", ""},
    {Field::WavelengthNm, "wavelength_nm", "nm"},
    {Field::PowerRawMw, "power_raw_mW", "mW"},
    {Field::CorrectionFactor, "correction_factor", ""},
    {Field::Run, "run", ""},
    {Field::Sequence, "sequence", ""},
    {Field::PowerMinMw, "power_min_mW", "mW"},
    {Field::PowerMaxMw, "power_max_mW", "mW"},
    {Field::PowerSdMw, "power_sd_mW", "mW"},
    {Field::Count, "count", ""},
};

// Where one output carries the readings of several meters, each row or object names its meter
// (its label, else its serial, else its address) under this name, ahead of the fields.
inline constexpr std::string_view kMeterName = "meter";
// A channel derived from two meters names itself under this name instead, and its value (in the
// channel's unit: none for a ratio, dB, or mW) is under kValueName beside kUnitKey.
inline constexpr std::string_view kChannelName = "channel";
inline constexpr std::string_view kValueName = "value";

// The session log's columns without a correction factor, and with one (the raw power and the
// factor at the end); the headless CSV always has the latter.
inline constexpr Field kPlainColumns[] = {Field::TimeUtc, Field::ElapsedS, Field::PowerMw,
                                          Field::Range, Field::WavelengthNm};
inline constexpr Field kCorrectedColumns[] = {
    Field::TimeUtc,      Field::ElapsedS,   Field::PowerMw,         Field::Range,
    Field::WavelengthNm, Field::PowerRawMw, Field::CorrectionFactor};

// The columns a logging interval's rows add at the end.
inline constexpr Field kIntervalColumns[] = {Field::PowerMinMw, Field::PowerMaxMw, Field::PowerSdMw,
                                             Field::Count};
[[nodiscard]] constexpr bool isIntervalField(Field field) {
    return field == Field::PowerMinMw || field == Field::PowerMaxMw || field == Field::PowerSdMw ||
           field == Field::Count;
}

// Significant digits of a corrected power (the meter sends at most a handful).
inline constexpr int kCorrectedDigits = 10;

[[nodiscard]] std::string_view name(Field field);
// "mW", "s", ...; empty for a field without a unit.
[[nodiscard]] std::string_view unit(Field field);
// The corrected power as its power_mW field reads back: the meter's value when the factor is 1,
// else the power to kCorrectedDigits digits. Figures that must equal the session log's use it.
[[nodiscard]] double loggedPowerMw(const Reading& reading);
// "time_utc,elapsed_s,...\n" for the given columns.
[[nodiscard]] QByteArray csvHeader(const QList<Field>& columns);
// The reading's row for the given columns, with its LF.
void appendCsvRow(QByteArray& out, const Reading& reading, const QList<Field>& columns);
// Every field of the table; those of a logging interval only on its rows.
[[nodiscard]] QJsonObject json(const Reading& reading);

// A JSON payload that names its unit once: every power field of the table is in this unit
// (the unit of power_mW), written as "unit":"mW" beside the fields.
inline constexpr std::string_view kUnitKey = "unit";
[[nodiscard]] std::string_view powerUnit();
// A derived channel's reading (derived_channel_recorder.h: powerMw holds its value): time_utc,
// elapsed_s, run, sequence, and the value with its unit (`unit` "" for a ratio).
[[nodiscard]] QJsonObject derivedJson(const Reading& reading, std::string_view unit);
enum class JsonUnit { Omitted, Named };
// The bytes QJsonDocument writes for json(reading) (compact, keys in order), with "unit" among
// the keys when named, written straight from the reading: the MQTT payload of every reading,
// where a document per reading would cost many times the rest of the reading's way.
void appendJson(QByteArray& out, const Reading& reading, JsonUnit unit);
// "2026-12-15T14:03:22.456Z".
[[nodiscard]] QByteArray utcText(qint64 utcMs);
void appendUtc(QByteArray& out, qint64 utcMs);

[[nodiscard]] QList<Field> plainColumns();
[[nodiscard]] QList<Field> correctedColumns();
// `columns` followed by the interval's columns.
[[nodiscard]] QList<Field> withIntervalColumns(QList<Field> columns);

} // namespace reading_schema
