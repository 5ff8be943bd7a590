#pragma once
#include <QString>
#include <QtGlobal>
#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

struct Reading;
struct ReadingPair;

// What a channel derived from two meters A and B shows, from their corrected powers.
enum class DerivedKind {
    Ratio,      // A / B, unitless
    RatioDb,    // 10 · log10(A / B), dB
    Difference, // A − B, mW
    Sum,        // A + B, mW
};

// Why a pair gave no value. A derived channel never shows inf or NaN: such a pair is counted.
enum class NoValue {
    None,
    InvalidReading,     // either meter was over range or its power not a finite number
    DivisorNotPositive, // a ratio with B <= 0
    RatioNotPositive,   // dB of A / B <= 0 (A <= 0)
    NotFinite,          // the result itself overflowed
};

struct DerivedValue {
    std::optional<double> value;
    NoValue noValue = NoValue::None;
};

// One derived channel: turns the pairs of two meters' readings into its values and counts the
// pairs that gave none.
class DerivedChannel {
public:
    explicit DerivedChannel(DerivedKind kind) : m_kind(kind) {}

    [[nodiscard]] static DerivedValue compute(DerivedKind kind, const Reading& a, const Reading& b);
    // "A/B", "A/B dB", "A−B", "A+B": symbols, the same in every language.
    [[nodiscard]] static QString label(DerivedKind kind);
    // "", "dB", "mW" (the schema's unit of a power).
    [[nodiscard]] static std::string_view unit(DerivedKind kind);

    // The pair's value, counted.
    DerivedValue take(const ReadingPair& pair);

    [[nodiscard]] DerivedKind kind() const { return m_kind; }
    [[nodiscard]] QString label() const { return label(m_kind); }
    [[nodiscard]] std::string_view unit() const { return unit(m_kind); }
    [[nodiscard]] quint64 values() const { return m_values; }
    [[nodiscard]] quint64 noValues(NoValue why) const { return m_noValues[std::size_t(why)]; }
    [[nodiscard]] quint64 noValues() const;

private:
    static constexpr std::size_t kReasons = std::size_t(NoValue::NotFinite) + 1;
    DerivedKind m_kind;
    quint64 m_values = 0;
    std::array<quint64, kReasons> m_noValues{};
};
