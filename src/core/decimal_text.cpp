#include "decimal_text.h"

#include <charconv>
#include <cmath>
#include <string>

QString fixedText(double value, int decimals, int shift) {
    if (!std::isfinite(value))
        return QString::number(value);
    if (decimals < 0)
        decimals = 0;

    // Shortest round-trip form, for example "-1.005e+00".
    char buffer[64];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    const std::string text(buffer, result.ptr);
    const bool negative = text.front() == '-';
    const std::size_t exponentAt = text.find('e');
    std::string digits;
    for (std::size_t i = negative ? 1 : 0; i < exponentAt; ++i)
        if (text[i] != '.')
            digits += text[i];
    const int exponent = std::stoi(text.substr(exponentAt + 1));

    // value = 0.<digits> × 10^(exponent + 1); `kept` digits stay left of the rounding position.
    const long long kept = static_cast<long long>(exponent) + 1 + shift + decimals;
    std::string rounded;
    bool roundUp = false;
    if (kept >= 0) {
        const auto keep = static_cast<std::size_t>(kept);
        rounded = digits.substr(0, std::min(keep, digits.size()));
        rounded.resize(keep, '0');
        roundUp = keep < digits.size() && digits[keep] >= '5';
    }
    if (roundUp) {
        std::size_t i = rounded.size();
        for (; i > 0 && rounded[i - 1] == '9'; --i)
            rounded[i - 1] = '0';
        if (i == 0)
            rounded.insert(rounded.begin(), '1');
        else
            ++rounded[i - 1];
    }
    if (rounded.size() < static_cast<std::size_t>(decimals) + 1)
        rounded.insert(0, static_cast<std::size_t>(decimals) + 1 - rounded.size(), '0');

    const std::size_t integerDigits = rounded.size() - static_cast<std::size_t>(decimals);
    std::string out = rounded.substr(0, integerDigits);
    if (decimals > 0)
        out += '.' + rounded.substr(integerDigits);
    if (negative && rounded.find_first_not_of('0') != std::string::npos)
        out.insert(out.begin(), '-');
    return QString::fromLatin1(out.data(), static_cast<qsizetype>(out.size()));
}
