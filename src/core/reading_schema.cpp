/*
 * Turns a reading into the forms the program gives out: a CSV header and rows, and JSON objects.
 * Column lists say which fields a CSV row has and in what order, while kFields supplies the names
 * for both forms, so a field is called the same everywhere. One switch writes a field as CSV text
 * and a second gives it as a JSON value; a new field needs a case in both. What a reading lacks
 * becomes an empty CSV field or a JSON null, apart from the interval keys, which a single
 * reading's object leaves out.
 */
#include "reading_schema.h"
#include "reading.h"
#include "readout_units.h"
#include "session_log_format.h"

#include <QJsonValue>
#include <cmath>
#include <limits>
#include <optional>

namespace fmt = session_log_format;

namespace reading_schema {

// Searches kFields from the start; a field that is not in the table gives an empty view.
std::string_view name(Field field) {
    for (const FieldInfo& info : kFields)
        if (info.field == field)
            return info.name;
    return {};
}

std::string_view unit(Field field) {
    for (const FieldInfo& info : kFields)
        if (info.field == field)
            return info.unit;
    return {};
}

// Sends a corrected power through the same 'g' format and digit count as the CSV field and reads
// it back, so the result equals what a reader of the log would parse. The format here and in
// appendField must change together. With a factor of exactly 1.0 the power is returned as it is,
// since the row then carries the meter's own text.
double loggedPowerMw(const Reading& reading) {
    if (reading.correctionFactor == 1.0)
        return reading.powerMw;
    return QByteArray::number(reading.powerMw, 'g', kCorrectedDigits).toDouble();
}

QList<Field> plainColumns() {
    return QList<Field>(std::begin(kPlainColumns), std::end(kPlainColumns));
}

QList<Field> correctedColumns() {
    return QList<Field>(std::begin(kCorrectedColumns), std::end(kCorrectedColumns));
}

// The list is taken by value, so the caller's own list stays unchanged; the interval columns go
// last and the earlier ones keep their positions.
QList<Field> withIntervalColumns(QList<Field> columns) {
    columns.append(QList<Field>(std::begin(kIntervalColumns), std::end(kIntervalColumns)));
    return columns;
}

// Rows line up with this header only when appendCsvRow gets the same column list.
QByteArray csvHeader(const QList<Field>& columns) {
    QByteArray header;
    for (const Field field : columns) {
        if (!header.isEmpty())
            header += ',';
        const std::string_view text = name(field);
        header.append(text.data(), qsizetype(text.size()));
    }
    return header + '\n';
}

void appendUtc(QByteArray& out, qint64 utcMs) {
    // Readings come many a second: the date and time up to the second are made once per second
    // (per thread, as the outputs may write on threads of their own).
    thread_local qint64 cachedSecond = std::numeric_limits<qint64>::min();
    thread_local QByteArray cachedText;
    // Rounds down before 1970 as well: -1 ms gives second -1, where plain division would give 0
    // and pair the wrong second with the milliseconds. -1000 ms also gives -1, the start of that
    // second.
    const qint64 second = utcMs >= 0 ? utcMs / 1000 : (utcMs - 999) / 1000;
    // The starting value of cachedSecond lies far outside anything a division by 1000 can give, so
    // the first call on each thread always fills the text.
    if (second != cachedSecond) {
        cachedSecond = second;
        cachedText = fmt::utcSecondText(second * 1000);
    }
    out += cachedText;
    fmt::appendMillisecondsZ(out, utcMs);
}

QByteArray utcText(qint64 utcMs) {
    QByteArray text;
    appendUtc(text, utcMs);
    return text;
}

namespace {

// An interval's figure; nullopt on a row of a single reading or where it is unknown.
std::optional<double> intervalFigure(const Reading& reading, Field field) {
    if (!reading.interval)
        return std::nullopt;
    const IntervalFigures& figures = *reading.interval;
    double value = 0.0;
    switch (field) {
    case Field::PowerMinMw:
        value = figures.minMw;
        break;
    case Field::PowerMaxMw:
        value = figures.maxMw;
        break;
    case Field::PowerSdMw:
        value = figures.sdMw;
        break;
    default:
        return std::nullopt;
    }
    // A figure that is NaN or infinite counts as unknown: the CSV field stays empty and the JSON
    // value is null, as JSON has no way to write such numbers.
    if (!std::isfinite(value))
        return std::nullopt;
    return value;
}

void appendField(QByteArray& out, const Reading& reading, Field field) {
    switch (field) {
    case Field::TimeUtc:
        appendUtc(out, reading.utcMs);
        break;
    case Field::ElapsedS:
        fmt::appendSeconds(out, reading.elapsedMs);
        break;
    case Field::PowerMw:
        // An uncorrected power keeps the meter's own characters: "12.50" stays so, where
        // formatting the number with 'g' would drop the trailing zero. A corrected power has no
        // such text and is formatted from the number.
        if (reading.correctionFactor == 1.0)
            fmt::appendField(out, reading.payload);
        else
            out += QByteArray::number(reading.powerMw, 'g', kCorrectedDigits);
        break;
    case Field::Range:
        fmt::appendField(out, reading.rangeCode);
        break;
    case Field::WavelengthNm:
        out += QByteArray::number(reading.wavelengthNm);
        break;
    case Field::PowerRawMw:
        fmt::appendField(out, reading.payload);
        break;
    case Field::CorrectionFactor:
        out += readout::numberText(reading.correctionFactor).toLatin1();
        break;
    case Field::Run:
        out += QByteArray::number(reading.run);
        break;
    case Field::Sequence:
        out += QByteArray::number(reading.sequence);
        break;
    case Field::Count:
        // Without an interval nothing is written, yet appendCsvRow still puts the commas around
        // the field, so later columns do not shift.
        if (reading.interval)
            out += QByteArray::number(reading.interval->count);
        break;
    case Field::PowerMinMw:
    case Field::PowerMaxMw:
    case Field::PowerSdMw:
        if (const std::optional<double> value = intervalFigure(reading, field))
            out += QByteArray::number(*value, 'g', kCorrectedDigits);
        break;
    }
}

QJsonValue jsonValue(const Reading& reading, Field field) {
    switch (field) {
    case Field::TimeUtc:
        return QString::fromLatin1(utcText(reading.utcMs));
    case Field::ElapsedS:
        return double(reading.elapsedMs) / 1000.0;
    case Field::PowerMw:
        // The number goes out unrounded here, while the CSV limits a corrected power to
        // kCorrectedDigits.
        return reading.powerMw;
    case Field::Range:
        // An empty range code becomes null, so that a reader can tell "not reported" from a real
        // code.
        return reading.rangeCode.isEmpty() ? QJsonValue(QJsonValue::Null)
                                           : QJsonValue(reading.rangeCode);
    case Field::WavelengthNm:
        return reading.wavelengthNm;
    case Field::PowerRawMw:
        return reading.rawMw;
    case Field::CorrectionFactor:
        return reading.correctionFactor;
    case Field::Run:
        // QJsonValue has a constructor for qint64 but none for quint64; the cast selects the
        // integer form, here and for the sequence.
        return qint64(reading.run);
    case Field::Sequence:
        return qint64(reading.sequence);
    case Field::Count:
        return reading.interval ? QJsonValue(reading.interval->count) : QJsonValue();
    case Field::PowerMinMw:
    case Field::PowerMaxMw:
    case Field::PowerSdMw:
        // An unknown figure leaves the switch and ends in the null below.
        if (const std::optional<double> value = intervalFigure(reading, field))
            return *value;
        break;
    }
    return QJsonValue(QJsonValue::Null);
}
} // namespace

// Appends to whatever `out` already holds, so one buffer can collect many rows. That is why a flag
// tracks the first field: testing `out` for emptiness, as csvHeader does with its own buffer,
// would put a comma before the first field of every later row.
void appendCsvRow(QByteArray& out, const Reading& reading, const QList<Field>& columns) {
    bool first = true;
    for (const Field field : columns) {
        if (!first)
            out += ',';
        first = false;
        appendField(out, reading, field);
    }
    out += '\n';
}

QJsonObject json(const Reading& reading) {
    QJsonObject object;
    // An interval row keeps all its interval keys even when a figure is unknown (null); on a
    // single reading the keys are absent.
    for (const FieldInfo& info : kFields)
        if (reading.interval || !isIntervalField(info.field))
            object.insert(QLatin1String(info.name.data(), qsizetype(info.name.size())),
                          jsonValue(reading, info.field));
    return object;
}

QJsonObject derivedJson(const Reading& reading, std::string_view unit) {
    QJsonObject object;
    for (const Field field : {Field::TimeUtc, Field::ElapsedS, Field::Run, Field::Sequence}) {
        const std::string_view key = name(field);
        object.insert(QLatin1String(key.data(), qsizetype(key.size())), jsonValue(reading, field));
    }
    // The derived value travels in powerMw whatever its unit is, so the unit passed in must go out
    // beside it; the power, range and correction keys are left out.
    object.insert(QLatin1String(kValueName.data(), qsizetype(kValueName.size())), reading.powerMw);
    object.insert(QLatin1String(kUnitKey.data(), qsizetype(kUnitKey.size())),
                  QString::fromLatin1(unit.data(), qsizetype(unit.size())));
    return object;
}

} // namespace reading_schema
