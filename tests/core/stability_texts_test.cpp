// The stability figures as texts: powers in µW, mW or W by size, and "----" for what cannot be
// shown.
#include "l10n.h"
#include "stability_texts.h"

#include <gtest/gtest.h>
#include <limits>
#include <ostream>
#include <string>

namespace {

struct PowerCase {
    const char* name;
    double milliwatts;
    const char* text;
    friend void PrintTo(const PowerCase& c, std::ostream* os) { *os << c.name; }
};

class StabilityPowerText : public ::testing::TestWithParam<PowerCase> {};

TEST_P(StabilityPowerText, WritesThePowerInAFittingUnit) {
    EXPECT_EQ(stabilityPowerText(GetParam().milliwatts), QString::fromUtf8(GetParam().text));
}

constexpr double kInf = std::numeric_limits<double>::infinity();

INSTANTIATE_TEST_SUITE_P(Cases, StabilityPowerText,
                         ::testing::Values(PowerCase{"Zero", 0.0, "0.0µW"},
                                           PowerCase{"Microwatts", 0.0123, "12.3µW"},
                                           PowerCase{"JustUnderOneMilliwatt", 0.99994, "999.9µW"},
                                           PowerCase{"RoundsUpToOneMilliwatt", 0.99996, "1.00mW"},
                                           PowerCase{"Milliwatts", 143.325, "143.33mW"},
                                           PowerCase{"NegativeMilliwatts", -2.5, "-2.50mW"},
                                           PowerCase{"RoundsUpToOneWatt", 999.996, "1.000W"},
                                           PowerCase{"Watts", 26830.0, "26.830W"},
                                           PowerCase{"Infinite", kInf, "----"},
                                           PowerCase{"NotANumber", std::nan(""), "----"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(StabilityPowerTexts, AnAbsurdButFinitePowerFitsItsPlace) {
    // 306 digits before the point would push every other figure out of the table.
    EXPECT_EQ(stabilityPowerText(1e308), QStringLiteral("1.000e305W"));
    EXPECT_EQ(stabilityPowerText(-1e308), QStringLiteral("-1.000e305W"));
}

TEST(StabilityTexts, NoReadingShowsOnlyTheCount) {
    const StabilityTexts texts = stabilityTexts(StabilitySummary{});
    EXPECT_EQ(texts.count, "0");
    for (const QString& figure :
         {texts.mean, texts.deviation, texts.rsd, texts.peakToPeak, texts.minimum, texts.maximum})
        EXPECT_EQ(figure, "----");
}

TEST(StabilityTexts, EveryFigureOfASummary) {
    StabilitySummary summary;
    summary.count = 3;
    summary.mean = 250;
    summary.standardDeviation = 100;
    summary.rsdPercent = 40;
    summary.peakToPeak = 200;
    summary.minimum = 150;
    summary.maximum = 1350;
    const StabilityTexts texts = stabilityTexts(summary);
    EXPECT_EQ(texts.count, "3");
    EXPECT_EQ(texts.mean, "250.00mW");
    EXPECT_EQ(texts.deviation, "100.00mW");
    EXPECT_EQ(texts.rsd, "40.00%");
    EXPECT_EQ(texts.peakToPeak, "200.00mW");
    EXPECT_EQ(texts.minimum, "150.00mW");
    EXPECT_EQ(texts.maximum, "1.350W");
}

TEST(StabilityTexts, AnRsdOfAZeroMeanOrAnOverflowedSpreadIsNoFigure) {
    StabilitySummary summary;
    summary.count = 2;
    summary.standardDeviation = kInf;
    EXPECT_EQ(stabilityTexts(summary).rsd, "----");
    EXPECT_EQ(stabilityTexts(summary).deviation, "----");
    summary.rsdPercent = kInf;
    EXPECT_EQ(stabilityTexts(summary).rsd, "----");
}

TEST(StabilityWindowTexts, StepThroughTheWindowsInBothLanguages) {
    S::resetForTests();
    S::load(QStringLiteral("en"));
    EXPECT_EQ(stabilityWindowText(StabilityWindow::Seconds10), "10 s");
    EXPECT_EQ(stabilityWindowText(StabilityWindow::Seconds600), "10 min");
    S::load(QStringLiteral("zh"));
    EXPECT_EQ(stabilityWindowText(StabilityWindow::Seconds60), QStringLiteral("60 秒"));
    EXPECT_EQ(stabilityWindowText(StabilityWindow::Seconds600), QStringLiteral("10 分钟"));
    S::load(QStringLiteral("en"));

    StabilityWindow window = StabilityWindow::Seconds10;
    window = nextStabilityWindow(window);
    EXPECT_EQ(window, StabilityWindow::Seconds60);
    window = nextStabilityWindow(window);
    EXPECT_EQ(window, StabilityWindow::Seconds600);
    EXPECT_EQ(nextStabilityWindow(window), StabilityWindow::Seconds10);
}

} // namespace
