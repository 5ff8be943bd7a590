/*
 * Checks how powers in milliwatts become texts, statistics, scale marks and button colours. The
 * plain functions fixedText, readDecimal and MathUtil::max are tested without a fixture; the tests
 * built on Statistics drive the record, by calling its methods directly or by feeding it PO and MO
 * lines. Full scales follow the reported model, and button colours come from the screen registered
 * for the current page, so both must be in place before the call under test. Larger sets of cases
 * are tables whose names become the test names.
 */
#include "data_fixture.h"
#include "decimal_text.h"
#include "math_util.h"

#include <cmath>
#include <limits>
#include <string>

namespace {
using Statistics = DataFixture;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// ---- Fixed-point texts --------------------------------------------------------------------

struct FixedCase {
    const char* name;
    double value;
    int decimals;
    // The value is multiplied by ten to this power before rounding; -3 turns milliwatts into
    // watts. So 0.5 with 3 decimals and shift -3 is 0.0005, which rounds to 0.001.
    int shift;
    const char* text;
};

class FixedText : public ::testing::TestWithParam<FixedCase> {};

// Halves are judged on the decimal digits, not on the stored binary value: 1.005 is held slightly
// below that figure and must still give 1.01.
TEST_P(FixedText, RoundsHalvesAwayFromZero) {
    const FixedCase& c = GetParam();
    EXPECT_EQ(fixedText(c.value, c.decimals, c.shift), QString::fromUtf8(c.text));
}

// The shift has to move the decimal point, not multiply the double: 5e306 shifted by 3 is 5e309,
// beyond the largest double, and must still print. Rounding can add a digit (9999.6 gives 10000),
// and a negative that rounds to zero loses its sign.
INSTANTIATE_TEST_SUITE_P(
    Values, FixedText,
    ::testing::Values(
        FixedCase{"Plain", 150, 2, 0, "150.00"}, FixedCase{"ExactBinaryHalf", 0.125, 2, 0, "0.13"},
        FixedCase{"NegativeHalf", -0.125, 2, 0, "-0.13"},
        FixedCase{"DecimalHalfWithoutExactBinaryForm", 1.005, 2, 0, "1.01"},
        FixedCase{"MilliwattHalfInWatts", 0.5, 3, -3, "0.001"},
        FixedCase{"WattHalfTwoDecimals", 2225, 2, -3, "2.23"},
        FixedCase{"JustBelowHalf", 2224.999, 2, -3, "2.22"},
        FixedCase{"CarryIntoNewDigit", 9999.6, 0, 0, "10000"},
        FixedCase{"ZeroScaledUp", 0.0, 1, 3, "0.0"},
        FixedCase{"SmallScaledUp", 0.0123, 1, 3, "12.3"},
        FixedCase{"CarryThroughPoint", 0.9996, 3, 0, "1.000"},
        FixedCase{"NoDecimals", 2.5, 0, 0, "3"}, FixedCase{"TinyIsZero", 1e-30, 2, 0, "0.00"},
        FixedCase{"NegativeZeroHasNoSign", -0.001, 2, 0, "0.00"},
        FixedCase{"NineDigitsStayFixed", 999999999.4, 1, 0, "999999999.4"},
        // Ten or more digits before the point take an exponent: no figure outgrows its place.
        FixedCase{"Large", 1e20, 1, 0, "1.0e20"},
        FixedCase{"HugeInWatts", 1e308, 2, -3, "1.00e305"},
        FixedCase{"HugeNegative", -1.5e300, 2, 0, "-1.50e300"},
        FixedCase{"ExponentAfterShiftUp", 5e306, 1, 3, "5.0e309"},
        FixedCase{"ShiftUp", 1.5, 0, 3, "1500"}, FixedCase{"Infinity", kInf, 2, 0, "inf"},
        FixedCase{"Huge", 1e300, 0, 0, "1e300"}),
    [](const auto& info) { return std::string(info.param.name); });

// The unit is added to the finished text without a space, also after "inf", so the rules for sign
// and rounding stay those of the number alone.
TEST(FixedTextUnit, FollowsTheNumber) {
    EXPECT_EQ(fixedText(2225, 2, -3, "W"), QStringLiteral("2.23W"));
    EXPECT_EQ(fixedText(-0.001, 2, 0, "mW"), QStringLiteral("0.00mW"));
    EXPECT_EQ(fixedText(kInf, 2, 0, "mW"), QStringLiteral("infmW"));
}

// ---- Reading decimals ---------------------------------------------------------------------

class ReadDecimal : public ::testing::TestWithParam<const char*> {};

// The fast path for plain decimals must read exactly what the general reader reads.
TEST_P(ReadDecimal, AgreesWithTheGeneralReader) {
    const QString text = QString::fromUtf8(GetParam());
    bool ok = false;
    // The library's reader supplies the expected result, so the table needs only texts. Its ok
    // flag decides whether readDecimal must return a value at all.
    const double expected = text.toDouble(&ok);
    const std::optional<double> read = readDecimal(text);
    ASSERT_EQ(read.has_value(), ok);
    if (ok) {
        // The sign is compared apart because -0.0 equals 0.0, so the value check alone would miss
        // a lost minus in "-0".
        EXPECT_EQ(std::signbit(*read), std::signbit(expected));
        // NaN never equals itself; for "nan" it is enough that a value was read and that its sign
        // agrees.
        if (!std::isnan(expected)) {
            EXPECT_EQ(*read, expected);
        }
    }
}

// Besides malformed texts, the list holds numbers that strain a digit-by-digit reader:
// 9007199254740993 is 2^53 + 1, the first whole number a double cannot hold, and the last text has
// far more digits than a double keeps. Both must round as the library rounds them.
INSTANTIATE_TEST_SUITE_P(
    Texts, ReadDecimal,
    ::testing::Values("12.50", "0.75", "-3.5", "-0", "007", "1.", ".5", "0.1", "2225",
                      "9007199254740993", "0.30000000000000004", "", "-", ".", "-.", "1.2.3", "1-2",
                      " 12.5", "12.5 ", "+5", "1e3", "1E-2", "inf", "nan", "12,5", "0x10",
                      "1234567890123456789012345678901234567890123456789012345678901234567890"));

// ---- Statistics texts ---------------------------------------------------------------------

struct TextCase {
    const char* name;
    double value;
    const char* text; // nullptr: no text
};

class StatisticsText : public Statistics, public ::testing::WithParamInterface<TextCase> {};

// Up to 200 mW the text is in mW with two decimals, up to 2000 mW in W with three, above that in W
// with two. Each limit belongs to the lower band: 200 gives 200.00mW, 200.001 gives 0.200W.
TEST_P(StatisticsText, UsesTheBandOfTheFullScales) {
    const TextCase& c = GetParam();
    const auto text = Data::statisticsText(c.value);
    // A NaN has no band, so the result must be empty and not a text such as "nan".
    if (c.text)
        EXPECT_EQ(text, std::optional<QString>(QString::fromUtf8(c.text)));
    else
        EXPECT_EQ(text, std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(Values, StatisticsText,
                         ::testing::Values(TextCase{"Milliwatts", 150, "150.00mW"},
                                           TextCase{"FullScale0IsMilliwatts", 200, "200.00mW"},
                                           TextCase{"AboveFullScale0", 200.001, "0.200W"},
                                           TextCase{"FullScale1ThreeDecimals", 2000, "2.000W"},
                                           TextCase{"HalfAwayFromZero", 1234.5, "1.235W"},
                                           TextCase{"AboveFullScale1", 2000.01, "2.00W"},
                                           TextCase{"Watts", 3000, "3.00W"},
                                           TextCase{"Negative", -5, "-5.00mW"},
                                           TextCase{"Huge", 1e308, "1.00e305W"},
                                           TextCase{"NotANumber", kNaN, nullptr}),
                         [](const auto& info) { return std::string(info.param.name); });

// statisticsText is called without an object, yet the reported model moves its limits: 400 mW
// stays in mW and 4000 mW keeps three decimals, twice the limits in the table above.
TEST_F(Statistics, TextsFollowTheReportedModel) {
    feedLine("MORZA-40H");
    EXPECT_EQ(Data::statisticsText(400), std::optional<QString>("400.00mW"));
    EXPECT_EQ(Data::statisticsText(4000), std::optional<QString>("4.000W"));
}

// ---- Mean, minimum, maximum ---------------------------------------------------------------

TEST_F(Statistics, MeanAndMaximumOfA20WattModel) {
    // The mean of 150 and 250 is exactly the full scale of range 0, which still reads in mW.
    QStringList means, maxima;
    // The means are 150, 400 / 2 = 200 and 3400 / 3 = 1133.3 mW. Each text picks its own band, so
    // after the second value the mean reads in mW while the maximum of 250 already reads in W.
    for (double v : {150.0, 250.0, 3000.0}) {
        data->updateAvg(v);
        means << data->avgPowerText;
        maxima << data->maxPowerText;
    }
    EXPECT_EQ(means, (QStringList{"150.00mW", "200.00mW", "1.133W"}));
    EXPECT_EQ(maxima, (QStringList{"150.00mW", "0.250W", "3.00W"}));
    EXPECT_EQ(data->minPowerText, QStringLiteral("150.00mW"));
    EXPECT_EQ(data->avgCount, 3);
    EXPECT_DOUBLE_EQ(data->sumPower, 3400);
}

// The half milliwatt above 200 is enough to change the unit: the band is chosen from the exact
// mean, not from a rounded one.
TEST_F(Statistics, AMeanAboveFullScaleZeroReadsInWatts) {
    data->updateAvg(150);
    data->updateAvg(251);
    EXPECT_EQ(data->avgPowerText, QStringLiteral("0.201W")); // 200.5 mW, half away from zero
}

TEST_F(Statistics, TheFirstValueSetsBothExtremes) {
    data->updateAvg(500);
    EXPECT_EQ(data->minPower, 500);
    EXPECT_EQ(data->maxPower, 500);
    EXPECT_EQ(data->minPowerText, QStringLiteral("0.500W"));
    EXPECT_EQ(data->maxPowerText, QStringLiteral("0.500W"));
    // A very low first value is a maximum too.
    data->resetStatistics();
    // The maximum has to start at minus infinity for this: starting from 0, a first value of -200
    // would never become the maximum.
    data->updateAvg(-200);
    EXPECT_EQ(data->maxPowerText, QStringLiteral("-200.00mW"));
    EXPECT_EQ(data->minPowerText, QStringLiteral("-200.00mW"));
}

TEST_F(Statistics, ResetStartsAfreshButKeepsTheTexts) {
    data->updateAvg(100);
    data->updateAvg(900);
    data->resetStatistics();
    // The empty state is an infinity on each side, so the first value after it replaces both. Code
    // that reads these fields must check avgCount or expect infinities.
    EXPECT_EQ(data->minPower, kInf);
    EXPECT_EQ(data->maxPower, -kInf);
    EXPECT_EQ(data->avgPower, 0.0);
    EXPECT_EQ(data->sumPower, 0.0);
    EXPECT_EQ(data->avgCount, 0);
    // The texts still describe the values before the reset, with a mean of (100 + 900) / 2 = 500
    // mW, until the next updateAvg writes them again.
    EXPECT_EQ(data->minPowerText, QStringLiteral("100.00mW"));
    EXPECT_EQ(data->maxPowerText, QStringLiteral("0.900W"));
    EXPECT_EQ(data->avgPowerText, QStringLiteral("0.500W"));

    // Had either old extreme survived the reset, 500 would not replace it and one of the texts
    // below would still show 100 or 900.
    data->updateAvg(500); // above the old minimum, below the old maximum
    EXPECT_EQ(data->minPowerText, QStringLiteral("0.500W"));
    EXPECT_EQ(data->maxPowerText, QStringLiteral("0.500W"));
    EXPECT_EQ(data->avgPowerText, QStringLiteral("0.500W"));
}

TEST_F(Statistics, PowerLinesFeedTheStatistics) {
    // Three lines in one notification: each must be split off and counted, which gives the same
    // texts as three direct updateAvg calls with these values.
    feed("PO150\r\nPO250\r\nPO3000\r\n");
    EXPECT_EQ(data->avgPowerText, QStringLiteral("1.133W"));
    EXPECT_EQ(data->minPowerText, QStringLiteral("150.00mW"));
    EXPECT_EQ(data->maxPowerText, QStringLiteral("3.00W"));
}

// ---- Scale marks --------------------------------------------------------------------------

struct MarkCase {
    const char* model;
    const char* range;
    const char* marks[5];
};

class PowerMark : public Statistics, public ::testing::WithParamInterface<MarkCase> {};

// The model must be reported before the marks are made, since it sets the full scale that is
// divided. For RZA-20H in range 1 that is 2 W, so the steps are 0.50 W.
TEST_P(PowerMark, MarksTheQuartersOfTheFullScale) {
    const MarkCase& c = GetParam();
    feedLine(QByteArray("MO") + c.model);
    data->updatePowerMark(QString::fromUtf8(c.range));
    const QStringList marks{data->powerMark0, data->powerMark1, data->powerMark2, data->powerMark3,
                            data->powerMark4};
    QStringList expected;
    for (const char* m : c.marks)
        expected << QString::fromUtf8(m);
    EXPECT_EQ(marks, expected);
}

// Each range code is ten times the one before: 100 mW, 1 W and 10 W for RZA-10H. Only the last
// mark carries the unit, with a space before W and none before mW; the number of decimals also
// depends on the range.
INSTANTIATE_TEST_SUITE_P(
    Models, PowerMark,
    ::testing::Values(MarkCase{"RZA-10H", "0", {"0", "25", "50", "75", "100mW"}},
                      MarkCase{"RZA-10H", "1", {"0", "0.25", "0.50", "0.75", "1.0 W"}},
                      MarkCase{"RZA-10H", "2", {"0", "2.5", "5.0", "7.5", "10.0 W"}},
                      MarkCase{"RZA-20H", "0", {"0", "50", "100", "150", "200mW"}},
                      MarkCase{"RZA-20H", "1", {"0", "0.50", "1.00", "1.50", "2.0 W"}},
                      MarkCase{"RZA-20H", "2", {"0", "5.0", "10.0", "15.0", "20.0 W"}},
                      MarkCase{"RZA-40H", "0", {"0", "100", "200", "300", "400mW"}},
                      MarkCase{"RZA-40H", "1", {"0", "1.00", "2.00", "3.00", "4.0 W"}},
                      MarkCase{"RZA-40H", "2", {"0", "10.0", "20.0", "30.0", "40.0 W"}}),
    [](const auto& info) {
        // Test names may not contain a hyphen, so only the part after it is used: "RZA-10H" with
        // range 0 becomes "10H_Range0".
        std::string model = info.param.model;
        return model.substr(4, 3) + "_Range" + info.param.range;
    });

// The marks of range 1 are set first, so that there is something to keep. No model was reported,
// and the full scale is then 2 W, with the third quarter at 1.50.
TEST_F(Statistics, OtherRangeCodesLeaveTheMarks) {
    data->updatePowerMark(QStringLiteral("1"));
    for (const char* code : {"3", "", "01", "x"})
        data->updatePowerMark(QString::fromUtf8(code));
    EXPECT_EQ(data->powerMark0, QStringLiteral("0"));
    EXPECT_EQ(data->powerMark3, QStringLiteral("1.50"));
    EXPECT_EQ(data->powerMark4, QStringLiteral("2.0 W"));
}

// ---- Range buttons ------------------------------------------------------------------------

constexpr std::uint32_t kPrimary = 0xFF00A0B0;
// Differs from both the highlight and the idle colour, so a button that was not painted can be
// told from one that was.
constexpr std::uint32_t kOld = 0xFF112233;

void paintAllButtons(std::uint32_t colour) {
    Global::meter().colorRangeBt0 = Global::meter().colorRangeBt1 = Global::meter().colorRangeBt2 =
        Global::meter().colorRangeBt3 = colour;
}

std::vector<std::uint32_t> buttons() {
    return {Global::meter().colorRangeBt0, Global::meter().colorRangeBt1,
            Global::meter().colorRangeBt2, Global::meter().colorRangeBt3};
}

class RangeButton : public Statistics, public ::testing::WithParamInterface<int> {};

// Each of the four buttons is written, not just the reported one: the rest must turn from the old
// colour to idle. The highlight is the primary colour of the live screen, which is why a screen is
// shown first.
TEST_P(RangeButton, HighlightsOnlyTheReportedRange) {
    const int range = GetParam();
    showScreen(ChartPageIndex).primary = kPrimary;
    paintAllButtons(kOld);
    data->rangeCode = QString::number(range);
    data->updateRangeButton();
    std::vector<std::uint32_t> expected(4, kRangeButtonIdleColor);
    expected[std::size_t(range)] = kPrimary;
    EXPECT_EQ(buttons(), expected);
}

INSTANTIATE_TEST_SUITE_P(Ranges, RangeButton, ::testing::Values(0, 1, 2, 3));

TEST_F(Statistics, RangeButtonsStayWithoutAKnownRangeOrALiveScreen) {
    paintAllButtons(kOld);
    showScreen().primary = kPrimary;
    // A live screen is present in this part, so it is the code alone that stops the update. The
    // valid codes are 0 to 3, and "4" lies just past them.
    for (const char* code : {"", "4", "x"}) {
        data->rangeCode = QString::fromUtf8(code);
        data->updateRangeButton();
    }
    EXPECT_EQ(buttons(), std::vector<std::uint32_t>(4, kOld));

    // Now the code is valid and the screen is missing: only the home page has one registered here.
    // Without a screen there is no primary colour to take, and the buttons must not be set to idle
    // either.
    data->rangeCode = QStringLiteral("2");
    Global::currentPageIndex = CalibratePageIndex; // no calibration screen built yet
    data->updateRangeButton();
    Global::currentPageIndex = 7;
    data->updateRangeButton();
    EXPECT_EQ(buttons(), std::vector<std::uint32_t>(4, kOld));
}

// ---- MathUtil.max -------------------------------------------------------------------------

struct MaxCase {
    const char* name;
    QList<double> list;
    double expected;
};

class MathMax : public ::testing::TestWithParam<MaxCase> {};

// The list is folded pair by pair, so a NaN at any place must make the result NaN, even with a
// larger number after it, as in 1, NaN, 5.
TEST_P(MathMax, FoldsWithThePairwiseMaximum) {
    const MaxCase& c = GetParam();
    const double result = MathUtil::max(c.list);
    // Tested first because an equality check against an expected NaN would always fail.
    if (std::isnan(c.expected)) {
        EXPECT_TRUE(std::isnan(result));
    } else {
        EXPECT_EQ(result, c.expected);
        // Equality cannot tell the two zeros apart, so the sign is checked too: the table expects
        // 0.0 without a minus, even from two negative zeros.
        EXPECT_EQ(std::signbit(result), std::signbit(c.expected));
    }
}

INSTANTIATE_TEST_SUITE_P(Lists, MathMax,
                         ::testing::Values(MaxCase{"Single", {-5}, -5},
                                           MaxCase{"Middle", {1, 3, 2}, 3},
                                           MaxCase{"NegativeInfinity", {-kInf, -1}, -1},
                                           MaxCase{"NegativeZeroFirst", {-0.0, 0.0}, 0.0},
                                           MaxCase{"BothNegativeZero", {-0.0, -0.0}, 0.0},
                                           MaxCase{"NaNFirst", {kNaN, 1}, kNaN},
                                           MaxCase{"NaNInside", {1, kNaN, 5}, kNaN}),
                         [](const auto& info) { return std::string(info.param.name); });
} // namespace
