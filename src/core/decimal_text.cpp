#include "decimal_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace {
// Longest shortest-form significand of a double: 17 digits.
constexpr int kMaxSignificantDigits = 17;
// Room for the widest finite double (309 integer digits) with a few decimals and a unit; only
// absurd numbers of decimals take the slow path through QString.
constexpr int kMaxTextLength = 352;
// Beyond this many digits before the point a number is written with an exponent: no meter reads
// a billion watts, and a 300-digit figure would push everything else off its slot.
constexpr int kMaxIntegerDigits = 9;

// A finite double's shortest round-trip decimal form: ±0.<digits> × 10^(exponent + 1).
struct ShortestForm {
    bool negative = false;
    char digits[kMaxSignificantDigits + 1];
    int digitCount = 0;
    int exponent = 0;
};

ShortestForm shortestForm(double value) {
    // For example "-1.005e+00". Every reading and statistic passes through here, so the work
    // stays in stack buffers.
    char scientific[32];
    const auto converted = std::to_chars(scientific, scientific + sizeof scientific, value,
                                         std::chars_format::scientific);
    const char* const end = converted.ptr;
    const char* c = scientific;
    ShortestForm form;
    form.negative = *c == '-';
    if (form.negative)
        ++c;
    for (; *c != 'e'; ++c)
        if (*c != '.')
            form.digits[form.digitCount++] = *c;
    ++c; // 'e'
    const bool negativeExponent = *c == '-';
    if (*c == '-' || *c == '+')
        ++c;
    for (; c < end; ++c)
        form.exponent = form.exponent * 10 + (*c - '0');
    if (negativeExponent)
        form.exponent = -form.exponent;
    return form;
}

// Writes the form's first `kept` digits, rounded half away from zero and padded with zeros to at
// least decimals + 1 digits, to `all`; returns how many there are.
int roundedDigits(const ShortestForm& form, long long kept, int decimals,
                  char (&all)[kMaxTextLength]) {
    // The kept digits, padded with zeros, with a leading slot for a carry.
    char rounded[kMaxTextLength];
    int roundedCount = 0;
    rounded[roundedCount++] = '0';
    for (long long i = 0; i < kept; ++i)
        rounded[roundedCount++] = i < form.digitCount ? form.digits[i] : '0';
    if (kept >= 0 && kept < form.digitCount && form.digits[kept] >= '5') {
        int i = roundedCount;
        for (; rounded[i - 1] == '9'; --i)
            rounded[i - 1] = '0';
        ++rounded[i - 1];
    }
    // Drop leading zeros (the carry slot when unused, and the digit of a zero value, which the
    // shortest form writes as "0e+00") down to one digit before the point, then pad with zeros
    // to at least that: "5" with two decimals is "0.05".
    const char* first = rounded;
    const char* const end = rounded + roundedCount;
    while (end - first > decimals + 1 && *first == '0')
        ++first;
    const int count = static_cast<int>(end - first);
    const int padding = std::max(0, decimals + 1 - count);
    std::memset(all, '0', static_cast<std::size_t>(padding));
    std::memcpy(all + padding, first, static_cast<std::size_t>(count));
    return padding + count;
}

// The sign (none for zero), the digits with the point before the last `decimals`, and the unit.
QString joinedText(bool negative, const char* all, int total, int decimals, std::string_view unit) {
    char out[kMaxTextLength];
    int length = 0;
    if (negative && std::any_of(all, all + total, [](char c) { return c != '0'; }))
        out[length++] = '-';
    const int integerDigits = total - decimals;
    std::memcpy(out + length, all, static_cast<std::size_t>(integerDigits));
    length += integerDigits;
    if (decimals > 0) {
        out[length++] = '.';
        std::memcpy(out + length, all + integerDigits, static_cast<std::size_t>(decimals));
        length += decimals;
    }
    if (!unit.empty()) { // an empty view may have no data at all
        std::memcpy(out + length, unit.data(), unit.size());
        length += static_cast<int>(unit.size());
    }
    return QString::fromLatin1(out, length);
}

// "1.00e305" for 1e308 mW in W with two decimals: the significand rounded to `decimals` digits
// after its point, the exponent moved by `shift`.
QString exponentText(double value, int decimals, int shift, std::string_view unit) {
    char scientific[48];
    const auto converted = std::to_chars(scientific, scientific + sizeof scientific, value,
                                         std::chars_format::scientific, decimals);
    const std::string_view text(scientific, static_cast<std::size_t>(converted.ptr - scientific));
    const std::size_t e = text.find('e');
    int exponent = 0;
    std::from_chars(text.data() + e + 1 + (text[e + 1] == '+' ? 1 : 0), text.data() + text.size(),
                    exponent);
    QString result = QString::fromLatin1(text.data(), qsizetype(e));
    result += QLatin1Char('e') + QString::number(exponent + shift);
    return result + QLatin1String(unit.data(), qsizetype(unit.size()));
}
} // namespace

QString fixedText(double value, int decimals, int shift, std::string_view unit) {
    if (!std::isfinite(value))
        return QString::number(value) + QLatin1String(unit.data(), qsizetype(unit.size()));
    if (decimals < 0)
        decimals = 0;

    const ShortestForm form = shortestForm(value);
    if (form.exponent + 1 + shift > kMaxIntegerDigits)
        return exponentText(value, decimals, shift, unit);
    // `kept` digits stay left of the rounding position.
    const long long kept = static_cast<long long>(form.exponent) + 1 + shift + decimals;
    const long long width = std::max<long long>(kept, 0) + 1; // room for a carry
    if (width + decimals + 3 + static_cast<long long>(unit.size()) > kMaxTextLength)
        return QString::number(value * std::pow(10.0, shift), 'f', decimals) +
               QLatin1String(unit.data(), qsizetype(unit.size()));

    char all[kMaxTextLength];
    const int total = roundedDigits(form, kept, decimals, all);
    return joinedText(form.negative, all, total, decimals, unit);
}

std::optional<double> readDecimal(QStringView text) {
    // Plain decimals: an optional minus sign, digits and at most one point.
    char plain[64];
    bool isPlain = !text.isEmpty() && text.size() <= qsizetype(sizeof plain);
    for (qsizetype i = 0; isPlain && i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        isPlain = (c >= u'0' && c <= u'9') || c == u'.' || (c == u'-' && i == 0);
        plain[i] = static_cast<char>(c);
    }
    if (isPlain) {
        double value = 0.0;
        const char* const end = plain + text.size();
        const auto [ptr, error] = std::from_chars(plain, end, value);
        if (error == std::errc() && ptr == end)
            return value;
        // Out of range or malformed ("-", "1.2.3"): the general reader decides.
    }
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}
