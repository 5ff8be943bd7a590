// A channel derived from two meters' paired readings: its value, unit and label, and the pairs
// that give no value (never inf or NaN).
#include "derived_channel.h"
#include "reading.h"
#include "reading_pairer.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <optional>
#include <ostream>

namespace {

// Fed in as powers to check that a reading which is not finite is refused before any arithmetic.
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// One pair of powers in mW and what the channel must make of it: either a value with
// NoValue::None, or no value and the reason.
struct ValueCase {
    const char* name;
    DerivedKind kind;
    double aMw;
    double bMw;
    bool aOverRange;
    bool bOverRange;
    std::optional<double> value;
    NoValue noValue;
};
// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of the
// struct's bytes.
void PrintTo(const ValueCase& c, std::ostream* os) {
    *os << c.name;
}

class DerivedValues : public ::testing::TestWithParam<ValueCase> {};

// Each case gets a fresh channel and takes one pair, so exactly one of the two totals must become
// 1 and the other stay 0.
TEST_P(DerivedValues, ComputesOrSaysWhyNot) {
    const ValueCase& c = GetParam();
    ReadingPair pair;
    pair.a.powerMw = c.aMw;
    pair.a.overRange = c.aOverRange;
    pair.b.powerMw = c.bMw;
    pair.b.overRange = c.bOverRange;
    DerivedChannel channel(c.kind);
    const DerivedValue got = channel.take(pair);
    EXPECT_EQ(got.noValue, c.noValue);
    // This has to be an ASSERT: the branch below dereferences got.value, which would be undefined
    // behaviour if only the expected side had a value.
    ASSERT_EQ(got.value.has_value(), c.value.has_value());
    if (c.value) {
        EXPECT_TRUE(std::isfinite(*got.value));
        // The tolerance is relative, since the expected values run from -0.0005 to 6160; for 6160
        // it allows about 6e-9.
        EXPECT_NEAR(*got.value, *c.value, std::abs(*c.value) * 1e-12);
        EXPECT_EQ(channel.values(), 1u);
        EXPECT_EQ(channel.noValues(), 0u);
    } else {
        EXPECT_EQ(channel.values(), 0u);
        EXPECT_EQ(channel.noValues(), 1u);
        // The total alone would not show that the pair was counted under the right reason.
        EXPECT_EQ(channel.noValues(c.noValue), 1u);
    }
}

using K = DerivedKind;
using N = NoValue;
// NotFinite is for finite powers whose result overflows: 1e308 / 1e-308 would be 1e616, beyond a
// double's range of about 1.8e308. In dB the same powers give 10·(308 + 308) = 6160, which works
// only if the logarithm is not taken of the finished quotient. A power that is itself infinite or
// NaN is an InvalidReading, and so is an over-range one, even where the numbers alone would give a
// value, as 5 + 3 would. For dB, a B of zero or less is DivisorNotPositive, while an A of zero or
// less over a positive B is RatioNotPositive.
INSTANTIATE_TEST_SUITE_P(
    Cases, DerivedValues,
    ::testing::Values(
        ValueCase{"ratio", K::Ratio, 2.0, 4.0, false, false, 0.5, N::None},
        // A meter's zero offset can make A slightly negative: the ratio says so.
        ValueCase{"ratio_a_negative", K::Ratio, -0.002, 4.0, false, false, -0.0005, N::None},
        ValueCase{"ratio_b_zero", K::Ratio, 2.0, 0.0, false, false, std::nullopt,
                  N::DivisorNotPositive},
        ValueCase{"ratio_b_negative", K::Ratio, 2.0, -1.0, false, false, std::nullopt,
                  N::DivisorNotPositive},
        ValueCase{"ratio_overflows", K::Ratio, 1e308, 1e-308, false, false, std::nullopt,
                  N::NotFinite},
        ValueCase{"db_ten", K::RatioDb, 10.0, 1.0, false, false, 10.0, N::None},
        ValueCase{"db_minus_ten", K::RatioDb, 1.0, 10.0, false, false, -10.0, N::None},
        ValueCase{"db_double", K::RatioDb, 2.0, 1.0, false, false, 3.0102999566398120, N::None},
        // The quotient would overflow; its logarithm does not.
        ValueCase{"db_far_apart", K::RatioDb, 1e308, 1e-308, false, false, 6160.0, N::None},
        ValueCase{"db_b_zero", K::RatioDb, 2.0, 0.0, false, false, std::nullopt,
                  N::DivisorNotPositive},
        ValueCase{"db_a_zero", K::RatioDb, 0.0, 2.0, false, false, std::nullopt,
                  N::RatioNotPositive},
        ValueCase{"db_a_negative", K::RatioDb, -1.0, 2.0, false, false, std::nullopt,
                  N::RatioNotPositive},
        ValueCase{"difference", K::Difference, 5.0, 3.0, false, false, 2.0, N::None},
        ValueCase{"difference_negative", K::Difference, 3.0, 5.0, false, false, -2.0, N::None},
        ValueCase{"difference_b_zero", K::Difference, 3.0, 0.0, false, false, 3.0, N::None},
        ValueCase{"sum", K::Sum, 5.0, 3.0, false, false, 8.0, N::None},
        ValueCase{"sum_overflows", K::Sum, 1e308, 1e308, false, false, std::nullopt, N::NotFinite},
        ValueCase{"a_over_range", K::Sum, 5.0, 3.0, true, false, std::nullopt, N::InvalidReading},
        ValueCase{"b_over_range", K::Ratio, 5.0, 3.0, false, true, std::nullopt, N::InvalidReading},
        ValueCase{"a_not_a_number", K::Difference, kNaN, 3.0, false, false, std::nullopt,
                  N::InvalidReading},
        ValueCase{"b_infinite", K::RatioDb, 5.0, kInf, false, false, std::nullopt,
                  N::InvalidReading}),
    [](const ::testing::TestParamInfo<ValueCase>& info) { return std::string(info.param.name); });

TEST(DerivedChannel, NamesItsKindAndUnit) {
    EXPECT_EQ(DerivedChannel::label(K::Ratio), QStringLiteral("A/B"));
    EXPECT_EQ(DerivedChannel::label(K::RatioDb), QStringLiteral("A/B dB"));
    // The label uses the minus sign U+2212, so a plain hyphen would not match. It is built from
    // the code point, with A put before it and B after.
    EXPECT_EQ(DerivedChannel::label(K::Difference), QString(QChar(0x2212)).prepend('A') + 'B');
    EXPECT_EQ(DerivedChannel::label(K::Sum), QStringLiteral("A+B"));
    // A ratio of two powers has no unit, so the text is empty rather than a placeholder.
    EXPECT_EQ(DerivedChannel::unit(K::Ratio), "");
    EXPECT_EQ(DerivedChannel::unit(K::RatioDb), "dB");
    EXPECT_EQ(DerivedChannel::unit(K::Difference), "mW");
    EXPECT_EQ(DerivedChannel::unit(K::Sum), "mW");
    // The members without an argument must answer for the kind the channel was built with, just as
    // the calls that are given a kind do.
    const DerivedChannel channel(K::RatioDb);
    EXPECT_EQ(channel.label(), QStringLiteral("A/B dB"));
    EXPECT_EQ(channel.unit(), "dB");
}

// One channel takes five pairs with A at 1 mW. B at 1 and 2 gives the values 1 and 0.5, and B at 0
// and -1 gives two DivisorNotPositive.
TEST(DerivedChannel, CountsEachReasonApart) {
    DerivedChannel channel(K::Ratio);
    ReadingPair pair;
    pair.a.powerMw = 1.0;
    for (const double bMw : {1.0, 0.0, -1.0, 2.0}) {
        pair.b.powerMw = bMw;
        (void)channel.take(pair);
    }
    // B still holds 2 mW from the loop's last turn, a good divisor, so the over-range flag alone
    // makes this fifth pair an InvalidReading.
    pair.b.overRange = true;
    (void)channel.take(pair);
    EXPECT_EQ(channel.values(), 2u);
    EXPECT_EQ(channel.noValues(N::DivisorNotPositive), 2u);
    EXPECT_EQ(channel.noValues(N::InvalidReading), 1u);
    // Without a reason the count is the sum over the reasons, 2 + 1 = 3, which with the 2 values
    // accounts for the five pairs.
    EXPECT_EQ(channel.noValues(), 3u);
}

} // namespace
