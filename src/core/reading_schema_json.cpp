// The schema's JSON object written straight into bytes, key for key and number for number as
// QJsonDocument writes json(reading) in its compact form.
#include "reading.h"
#include "reading_schema.h"

#include <QLocale>
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <optional>
#include <vector>

namespace reading_schema {

namespace {

// A key of the object: a field, or the unit (no field).
struct Key {
    std::string_view name;
    // Empty for the unit key, whose value comes from powerUnit() and not from the reading.
    std::optional<Field> field;
};

// The keys in the order a JSON object keeps them (sorted by name), made once from the table.
const std::vector<Key>& sortedKeys() {
    // Built at the first call and shared by all later ones. The names are views of the table's
    // string literals, so they stay valid for the whole program.
    static const std::vector<Key> keys = [] {
        std::vector<Key> all;
        for (const FieldInfo& info : kFields)
            all.push_back({info.name, info.field});
        all.push_back({kUnitKey, std::nullopt});
        // The order is by byte value, where capitals come before small letters: "power_mW"
        // precedes "power_max_mW" because 'W' is below 'a'. The unit key lands between "time_utc"
        // and "wavelength_nm".
        std::sort(all.begin(), all.end(),
                  [](const Key& a, const Key& b) { return a.name < b.name; });
        return all;
    }();
    return keys;
}

char hexDigit(unsigned value) {
    return char(value < 10 ? '0' + value : 'a' + (value - 10));
}

// A JSON string as QJsonDocument escapes it: quote, backslash and control characters.
void appendString(QByteArray& out, QByteArrayView utf8) {
    out += '"';
    for (const char c : utf8) {
        const auto u = static_cast<unsigned char>(c);
        // The test needs the unsigned value: where char is signed, a byte of 0x80 or above would
        // be negative and count as a control character. Such bytes pass unchanged, which keeps
        // multi-byte UTF-8 characters whole.
        if (u >= 0x20 && u != '"' && u != '\\') {
            out += c;
            continue;
        }
        out += '\\';
        switch (u) {
        case '"':
        case '\\':
            out += c;
            break;
        case '\b':
            out += 'b';
            break;
        case '\f':
            out += 'f';
            break;
        case '\n':
            out += 'n';
            break;
        case '\r':
            out += 'r';
            break;
        case '\t':
            out += 't';
            break;
        default:
            out += "u00";
            out += hexDigit(u >> 4);
            out += hexDigit(u & 0xF);
        }
    }
    out += '"';
}

void appendString(QByteArray& out, const QString& text) {
    appendString(out, QByteArrayView(text.toUtf8()));
}

void appendDouble(QByteArray& out, double value) {
    // JSON has no NaN or infinity, so both become null. A finite value gets the fewest digits that
    // read back as the same double.
    if (std::isfinite(value))
        out += QByteArray::number(value, 'g', QLocale::FloatingPointShortest);
    else
        out += "null";
}

void appendInteger(QByteArray& out, qint64 value) {
    // The longest qint64, -9223372036854775808, takes 20 characters, so the buffer always suffices
    // and the error needs no check.
    std::array<char, 24> digits{};
    const auto [end, error] = std::to_chars(digits.data(), digits.data() + digits.size(), value);
    out.append(digits.data(), qsizetype(end - digits.data()));
}

// The value json() gives the field, written.
void appendValue(QByteArray& out, const Reading& reading, Field field) {
    switch (field) {
    case Field::TimeUtc:
        out += '"';
        appendUtc(out, reading.utcMs);
        out += '"';
        return;
    case Field::ElapsedS:
        // The division is done in double to keep the milliseconds: 1234 gives 1.234.
        appendDouble(out, double(reading.elapsedMs) / 1000.0);
        return;
    case Field::PowerMw:
        appendDouble(out, reading.powerMw);
        return;
    case Field::Range:
        if (reading.rangeCode.isEmpty())
            out += "null";
        else
            appendString(out, reading.rangeCode);
        return;
    case Field::WavelengthNm:
        appendInteger(out, reading.wavelengthNm);
        return;
    case Field::PowerRawMw:
        appendDouble(out, reading.rawMw);
        return;
    case Field::CorrectionFactor:
        appendDouble(out, reading.correctionFactor);
        return;
    case Field::Run:
        appendInteger(out, qint64(reading.run));
        return;
    case Field::Sequence:
        appendInteger(out, qint64(reading.sequence));
        return;
    case Field::Count:
        appendInteger(out, reading.interval ? reading.interval->count : 0);
        return;
    // This and the next two cases read the interval without a check. The caller must make sure
    // there is one, as appendJson() does by skipping these fields on a plain reading.
    case Field::PowerMinMw:
        appendDouble(out, reading.interval->minMw);
        return;
    case Field::PowerMaxMw:
        appendDouble(out, reading.interval->maxMw);
        return;
    case Field::PowerSdMw:
        appendDouble(out, reading.interval->sdMw);
        return;
    }
}

} // namespace

std::string_view powerUnit() {
    for (const FieldInfo& info : kFields)
        if (info.field == Field::PowerMw)
            return info.unit;
    return {};
}

// Appends to what `out` already holds and does not clear it.
void appendJson(QByteArray& out, const Reading& reading, JsonUnit unit) {
    out += '{';
    bool first = true;
    for (const Key& key : sortedKeys()) {
        // A field is left out when it belongs to an interval and the reading has none; the unit
        // key is left out when the caller omits it.
        if (key.field ? (isIntervalField(*key.field) && !reading.interval)
                      : unit == JsonUnit::Omitted)
            continue;
        if (!first)
            out += ',';
        // Cleared only once a key is really written, so a skipped key leaves no stray comma.
        first = false;
        out += '"';
        // The names are written without escaping, so a name added to the table must hold no quote,
        // backslash or control character.
        out.append(key.name.data(), qsizetype(key.name.size()));
        out += "\":";
        if (key.field) {
            appendValue(out, reading, *key.field);
        } else {
            const std::string_view text = powerUnit();
            appendString(out, QByteArrayView(text.data(), qsizetype(text.size())));
        }
    }
    out += '}';
}

} // namespace reading_schema
