// The readout units: a power in mW as the user reads it in W/mW, dBm, dB or %, the correction
// factor's validation and the saved readout choice.
#include "console_capture.h"
#include "memory_store.h"
#include "readout_settings.h"
#include "readout_units.h"
#include "settings_keys.h"

#include <gtest/gtest.h>
#include <limits>

namespace {
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// The limits in mW where the display changes: up to 200 in mW with two decimals, up to 2000 in W
// with three, above that in W with two.
constexpr WattBands k20WattBands{200, 2000};

// ---- Conversions --------------------------------------------------------------------------

struct ConversionCase {
    const char* name;
    double milliwatts;
    ReadoutUnit unit;
    // In mW, like the power; empty when no reference is set.
    std::optional<double> reference;
    const char* number;
    const char* unitLabel;
    // A friend defined inside the type is found by googletest through the argument, so a failure
    // shows the case name.
    friend void PrintTo(const ConversionCase& c, std::ostream* out) { *out << c.name; }
};

class Conversion : public ::testing::TestWithParam<ConversionCase> {};

TEST_P(Conversion, GivesTheNumberAndUnitShown) {
    const ConversionCase& c = GetParam();
    const ReadoutText shown = readout::text(c.milliwatts, c.unit, c.reference, k20WattBands);
    EXPECT_EQ(shown.number, QString::fromLatin1(c.number));
    EXPECT_EQ(shown.unit, QString::fromLatin1(c.unitLabel));
    // A number the unit cannot give is never written as one.
    for (const char* word : {"inf", "nan"})
        EXPECT_FALSE(shown.number.contains(QLatin1String(word), Qt::CaseInsensitive));
}

// In dBm the number is 10 * log10 of the power in mW: 0.5 gives -3.01. In dB the power is first
// divided by the reference: 800 against 80 is ten times, so 10.00. Zero and negative powers have
// no logarithm and give dashes, but a percentage of them is a real number: -0.4 of 80 is -0.50 %.
// 1e300 against 1e-300 exceeds the largest double and gives dashes too.
INSTANTIATE_TEST_SUITE_P(
    Units, Conversion,
    ::testing::Values(
        ConversionCase{"MilliwattsUpToFullScale0", 150, ReadoutUnit::Watt, {}, "150.00", "mW"},
        ConversionCase{"FullScale0StaysInMilliwatts", 200, ReadoutUnit::Watt, {}, "200.00", "mW"},
        ConversionCase{
            "WattsWithThreeDecimalsUpToFullScale1", 250, ReadoutUnit::Watt, {}, "0.250", "W"},
        ConversionCase{"WattsWithTwoDecimalsAbove", 30000, ReadoutUnit::Watt, {}, "30.00", "W"},
        ConversionCase{"ZeroMilliwatts", 0, ReadoutUnit::Watt, {}, "0.00", "mW"},
        ConversionCase{"NegativeMilliwatts", -0.02, ReadoutUnit::Watt, {}, "-0.02", "mW"},
        ConversionCase{"OneMilliwattIsZeroDbm", 1, ReadoutUnit::Dbm, {}, "0.00", "dBm"},
        ConversionCase{"TenWattsIsFortyDbm", 10000, ReadoutUnit::Dbm, {}, "40.00", "dBm"},
        ConversionCase{"HalfAMilliwatt", 0.5, ReadoutUnit::Dbm, {}, "-3.01", "dBm"},
        ConversionCase{"OneNanowatt", 1e-6, ReadoutUnit::Dbm, {}, "-60.00", "dBm"},
        ConversionCase{"TinyPower", 1e-300, ReadoutUnit::Dbm, {}, "-3000.00", "dBm"},
        ConversionCase{"SmallestDouble",
                       std::numeric_limits<double>::denorm_min(),
                       ReadoutUnit::Dbm,
                       {},
                       "-3233.06",
                       "dBm"},
        ConversionCase{"ZeroHasNoDbm", 0, ReadoutUnit::Dbm, {}, "----", "dBm"},
        ConversionCase{"NegativeHasNoDbm", -0.02, ReadoutUnit::Dbm, {}, "----", "dBm"},
        ConversionCase{"InfinityHasNoDbm", kInf, ReadoutUnit::Dbm, {}, "----", "dBm"},
        ConversionCase{"NaNHasNoDbm", kNaN, ReadoutUnit::Dbm, {}, "----", "dBm"},
        ConversionCase{"DbAtTheReference", 80, ReadoutUnit::Db, 80.0, "0.00", "dB"},
        ConversionCase{"DbAtHalfTheReference", 40, ReadoutUnit::Db, 80.0, "-3.01", "dB"},
        ConversionCase{"DbAtTenTimesTheReference", 800, ReadoutUnit::Db, 80.0, "10.00", "dB"},
        ConversionCase{"DbWithoutReference", 40, ReadoutUnit::Db, {}, "----", "dB"},
        ConversionCase{"DbOfZeroPower", 0, ReadoutUnit::Db, 80.0, "----", "dB"},
        ConversionCase{"DbAgainstAZeroReference", 40, ReadoutUnit::Db, 0.0, "----", "dB"},
        ConversionCase{"PercentOfTheReference", 40, ReadoutUnit::Percent, 80.0, "50.00", "%"},
        ConversionCase{"PercentAboveTheReference", 100, ReadoutUnit::Percent, 80.0, "125.00", "%"},
        ConversionCase{"PercentOfZeroPower", 0, ReadoutUnit::Percent, 80.0, "0.00", "%"},
        ConversionCase{"PercentOfNegativePower", -0.4, ReadoutUnit::Percent, 80.0, "-0.50", "%"},
        ConversionCase{"PercentWithoutReference", 40, ReadoutUnit::Percent, {}, "----", "%"},
        ConversionCase{"PercentOfAZeroReference", 40, ReadoutUnit::Percent, 0.0, "----", "%"},
        ConversionCase{"PercentOfANegativeReference", 40, ReadoutUnit::Percent, -5.0, "----", "%"},
        ConversionCase{"PercentBeyondTheDoubles", 1e300, ReadoutUnit::Percent, 1e-300, "----",
                       "%"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ReadoutUnitKeys, EveryUnitReadsBackFromItsSavedText) {
    // Goes through the list of units itself, so a unit added there is checked without a change
    // here.
    for (const ReadoutUnit unit : kReadoutUnits)
        EXPECT_EQ(readout::unitFromKey(readout::unitKey(unit)), unit);
    // The saved text is matched by case, so "dbm" is not taken for dBm.
    EXPECT_EQ(readout::unitFromKey(u"dbm"), std::nullopt);
    EXPECT_EQ(readout::unitButtonLabel(ReadoutUnit::Watt), QStringLiteral("W/mW"));
}

// ---- The correction factor ----------------------------------------------------------------

struct FactorCase {
    const char* text;
    // Empty when the text must be refused.
    std::optional<double> factor;
    // The quotes make leading and trailing spaces visible in a failure message.
    friend void PrintTo(const FactorCase& c, std::ostream* out) { *out << '"' << c.text << '"'; }
};

class FactorText : public ::testing::TestWithParam<FactorCase> {};

TEST_P(FactorText, IsAFiniteMultiplierWithinTheBounds) {
    const FactorCase& c = GetParam();
    // Compared exactly, so parsing has to give the same double as the literal in the table.
    EXPECT_EQ(readout::parseFactor(QString::fromLatin1(c.text)), c.factor) << c.text;
}

// Both bounds belong to the allowed range: 0.000001 and 1000000 pass, while 0.0000009 and 1000001
// just miss it. Spaces around the number are ignored. A decimal comma is refused, so "2,5" is not
// read as 2 or 25.
INSTANTIATE_TEST_SUITE_P(Texts, FactorText,
                         ::testing::Values(FactorCase{"1", 1.0}, FactorCase{"2.5", 2.5},
                                           FactorCase{" 0.5 ", 0.5}, FactorCase{"2e-3", 0.002},
                                           FactorCase{"0.000001", 1e-6}, FactorCase{"1000000", 1e6},
                                           FactorCase{"0.0000009", {}}, FactorCase{"1000001", {}},
                                           FactorCase{"0", {}}, FactorCase{"-2", {}},
                                           FactorCase{"inf", {}}, FactorCase{"nan", {}},
                                           FactorCase{"", {}}, FactorCase{"2,5", {}},
                                           FactorCase{"x2", {}}));

// ---- The saved choice ---------------------------------------------------------------------

struct SavedCase {
    const char* name;
    // The texts as they stand in the store. An empty optional means that the key is absent, which
    // gives the default without a warning.
    std::optional<QString> unit, factor, reference;
    ReadoutChoice expected;
    const char* warning; // a part of the console line; nullptr: none
    friend void PrintTo(const SavedCase& c, std::ostream* out) { *out << c.name; }
};

class SavedReadout : public ::testing::TestWithParam<SavedCase> {};

TEST_P(SavedReadout, GivesTheChoiceOrThatPartsDefaultWithOneConsoleLine) {
    const SavedCase& c = GetParam();
    MemoryStore store;
    if (c.unit)
        store.write(settings::kReadoutUnit, *c.unit);
    if (c.factor)
        store.write(settings::kCorrectionFactor, *c.factor);
    if (c.reference)
        store.write(settings::kReadoutReference, *c.reference);
    // Started after the store is filled, so it captures the lines from loading.
    ConsoleCapture console;
    EXPECT_EQ(readout_settings::load(store), c.expected);
    if (c.warning) {
        // Has to stop the test on failure, because the first line is read below.
        ASSERT_EQ(console.lines.size(), 1) << console.lines.join('\n').toStdString();
        EXPECT_TRUE(console.contains(QString::fromLatin1(c.warning)));
        // The line must also be logged under the settings category, so that it can be found and
        // filtered there.
        EXPECT_TRUE(console.lines[0].startsWith(QStringLiteral("korva.settings")));
    } else {
        EXPECT_TRUE(console.lines.isEmpty());
    }
}

// Each part falls back by itself: with the unit "kW" and the factor "2" the unit becomes watts and
// the factor 2 is kept, while "dBm" with the factor "0" keeps dBm and takes the factor 1. Percent
// without a reference is kept as the choice. References that are zero, negative, infinite or not a
// number are dropped.
INSTANTIATE_TEST_SUITE_P(
    Store, SavedReadout,
    ::testing::Values(
        SavedCase{"NothingSaved", {}, {}, {}, {}, nullptr},
        SavedCase{"EverythingSaved", "dB", "0.01", "12.5", {ReadoutUnit::Db, 0.01, 12.5}, nullptr},
        SavedCase{"Percent", "%", {}, {}, {ReadoutUnit::Percent, 1.0, {}}, nullptr},
        SavedCase{"UnknownUnit", "kW", "2", {}, {ReadoutUnit::Watt, 2.0, {}}, "saved readoutUnit"},
        SavedCase{
            "ZeroFactor", "dBm", "0", {}, {ReadoutUnit::Dbm, 1.0, {}}, "saved correctionFactor"},
        SavedCase{"NaNFactor", {}, "nan", {}, {}, "saved correctionFactor"},
        SavedCase{"HugeFactor", {}, "1e300", {}, {}, "saved correctionFactor"},
        SavedCase{"EmptyFactor", {}, "", {}, {}, "saved correctionFactor"},
        SavedCase{"NegativeReference",
                  "%",
                  {},
                  "-3",
                  {ReadoutUnit::Percent, 1.0, {}},
                  "saved readoutReference"},
        SavedCase{"ZeroReference", {}, {}, "0", {}, "saved readoutReference"},
        SavedCase{"InfiniteReference", {}, {}, "inf", {}, "saved readoutReference"},
        SavedCase{"TextReference", {}, {}, "lots", {}, "saved readoutReference"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SavedReadoutRoundTrip, WhatIsSavedReadsBackExactly) {
    MemoryStore store;
    ASSERT_TRUE(readout_settings::saveUnit(store, ReadoutUnit::Percent));
    ASSERT_TRUE(readout_settings::saveFactor(store, 0.1));
    // One third has no exact decimal form. Saved with too few digits it would read back as a
    // neighbouring double and fail the comparison below.
    ASSERT_TRUE(readout_settings::saveReference(store, 1.0 / 3.0));
    EXPECT_EQ(readout_settings::load(store), (ReadoutChoice{ReadoutUnit::Percent, 0.1, 1.0 / 3.0}));
    ASSERT_TRUE(readout_settings::saveReference(store, std::nullopt));
    // Saving no reference removes the key itself, so a later load finds nothing to warn about.
    EXPECT_EQ(store.read(settings::kReadoutReference), std::nullopt);
    ASSERT_TRUE(readout_settings::remove(store));
    // The unit and the factor were still saved at this point, so an empty store shows that remove
    // takes out both.
    EXPECT_TRUE(store.isEmpty());
}

} // namespace
