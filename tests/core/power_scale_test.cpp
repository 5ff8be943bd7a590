// Where a chart places powers in the readout's unit, and the scale marks under the bar.
#include "power_scale.h"
#include "reading_scale.h"

#include <gtest/gtest.h>

namespace {

// Correction factor 1 and no reference, so a decibel position depends on the power alone.
PowerScale dbm() {
    return PowerScale::of({ReadoutUnit::Dbm, 1.0, std::nullopt});
}

TEST(PowerScale, ARelativeUnitWithoutAReferenceFallsBackToWatts) {
    EXPECT_EQ(PowerScale::of({ReadoutUnit::Percent, 1.0, std::nullopt}).unit, ReadoutUnit::Watt);
    // A reference of zero counts as none, since a ratio to it has no value.
    EXPECT_EQ(PowerScale::of({ReadoutUnit::Db, 1.0, 0.0}).unit, ReadoutUnit::Watt);
    EXPECT_EQ(PowerScale::of({ReadoutUnit::Db, 1.0, 2.0}).unit, ReadoutUnit::Db);
    // dBm needs no reference, and keeps none that could shift it.
    EXPECT_EQ(PowerScale::of({ReadoutUnit::Dbm, 1.0, 2.0}).referenceMw, std::nullopt);
}

// A power on an axis from lowMw to highMw, all in mW, and the fraction of the axis where it must
// sit: 0 at the bottom, 1 at the top.
struct Placement {
    const char* name;
    ReadoutUnit unit;
    double mw;
    double lowMw;
    double highMw;
    double fraction;
    friend void PrintTo(const Placement& c, std::ostream* out) { *out << c.name; }
};

class Placements : public ::testing::TestWithParam<Placement> {};

TEST_P(Placements, APowerSitsWhereItsUnitSaysAndReadsBack) {
    const Placement& c = GetParam();
    // The 5 mW reference keeps Percent and Db from falling back to watts. It does not move the
    // fraction, because it scales or shifts the power and both ends of the axis alike.
    const PowerScale scale = PowerScale::of({c.unit, 1.0, 5.0});
    EXPECT_NEAR(scale.fraction(c.mw, c.lowMw, c.highMw), c.fraction, 1e-12);
    // Powers at or below the bottom of a decibel axis share the fraction 0, so they cannot be read
    // back from it.
    if (c.mw > 0.0 && c.fraction > 0.0) {
        // The tolerance is relative to the power, so that small and large powers are checked
        // equally strictly.
        EXPECT_NEAR(scale.powerAt(c.fraction, c.lowMw, c.highMw), c.mw, c.mw * 1e-12);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Units, Placements,
    ::testing::Values(
        Placement{"watt_halfway", ReadoutUnit::Watt, 5.0, 0.0, 10.0, 0.5},
        Placement{"percent_is_linear_too", ReadoutUnit::Percent, 2.5, 0.0, 10.0, 0.25},
        // 1 mW on -30..10 dBm: 30 of 40 dB up.
        Placement{"dbm_by_decibels", ReadoutUnit::Dbm, 1.0, 1e-3, 10.0, 0.75},
        Placement{"db_like_dbm", ReadoutUnit::Db, 1.0, 1e-3, 10.0, 0.75},
        Placement{"dbm_zero_sits_at_the_bottom", ReadoutUnit::Dbm, 0.0, 1e-3, 10.0, 0.0},
        Placement{"dbm_below_the_axis_sits_at_the_bottom", ReadoutUnit::Dbm, 1e-6, 1e-3, 10.0,
                  0.0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PowerScale, ALogarithmicSpanReachesFortyDecibelsBelowItsTop) {
    // Zero has no logarithm, so this low end cannot be placed on a dBm axis. The top of 10 mW is
    // 10 dBm, and 40 dB below it is -30 dBm, or 1e-3 mW.
    double low = 0.0;
    double high = 10.0;
    // Both ends are passed by reference and corrected in place.
    dbm().fitSpan(low, high);
    EXPECT_DOUBLE_EQ(high, 10.0);
    EXPECT_DOUBLE_EQ(low, 1e-3);
    // A span that is sound on the scale stays; a linear scale keeps any span.
    low = 9.0;
    dbm().fitSpan(low, high);
    EXPECT_DOUBLE_EQ(low, 9.0);
    low = -2.0;
    // A default PowerScale is linear, so even a negative low end is left as it is.
    PowerScale{}.fitSpan(low, high);
    EXPECT_DOUBLE_EQ(low, -2.0);
}

struct MarksCase {
    const char* name;
    ReadoutChoice choice;
    // Goes together with fullScale in mW: band 0 with 200 is labelled in mW, band 1 with 2000 in
    // W.
    int band;
    int fullScale;
    // The marks stand at 0, 1/4, 1/2, 3/4 and all of the full scale; the unit is written on the
    // last one only.
    std::array<const char*, 5> marks;
    friend void PrintTo(const MarksCase& c, std::ostream* out) { *out << c.name; }
};

class Marks : public ::testing::TestWithParam<MarksCase> {};

TEST_P(Marks, TheScaleMarksSpeakTheReadoutsUnit) {
    const MarksCase& c = GetParam();
    const std::array<QString, 5> marks = scaleMarks(c.band, c.fullScale, c.choice);
    for (std::size_t i = 0; i < marks.size(); ++i)
        EXPECT_EQ(marks[i], QString::fromUtf8(c.marks[i])) << "mark " << i;
}

// In dBm the quarter mark of 200 mW is 50 mW, 10 * log10(50) = 17.0, and the mark at zero stays
// empty. With the factor 2.5 the 2000 mW end reads 5.00 W. Against a 5 mW reference the same end
// is 40000 %, written without decimals.
INSTANTIATE_TEST_SUITE_P(
    Units, Marks,
    ::testing::Values(
        MarksCase{"plain_as_the_meter", {}, 0, 200, {"0", "50", "100", "150", "200mW"}},
        MarksCase{"factor_in_watts",
                  {ReadoutUnit::Watt, 2.5, std::nullopt},
                  1,
                  2000,
                  {"0", "1.25", "2.50", "3.75", "5.00 W"}},
        MarksCase{"dbm_leaves_zero_without_a_number",
                  {ReadoutUnit::Dbm, 1.0, std::nullopt},
                  0,
                  200,
                  {"", "17.0", "20.0", "21.8", "23.0 dBm"}},
        MarksCase{"percent_of_the_reference",
                  {ReadoutUnit::Percent, 1.0, 100.0},
                  0,
                  200,
                  {"0.0", "50.0", "100.0", "150.0", "200.0 %"}},
        MarksCase{"percent_in_thousands_without_decimals",
                  {ReadoutUnit::Percent, 1.0, 5.0},
                  1,
                  2000,
                  {"0", "10000", "20000", "30000", "40000 %"}},
        MarksCase{"percent_without_reference_in_watts",
                  {ReadoutUnit::Percent, 1.0, std::nullopt},
                  0,
                  200,
                  {"0", "50", "100", "150", "200mW"}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
