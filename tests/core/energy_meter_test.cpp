// The energy delivered: the corrected power integrated over the readings' times, with the
// stretches where nothing was measured left out.
#include "data_fixture.h"
#include "energy_meter.h"
#include "energy_text.h"
#include "reading.h"
#include "reading_figures.h"
#include "session_log.h"

#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <string>

namespace {

// Readings every `stepMs` from `fromMs` to `toMs` (both included) of power(t in s).
void feed(EnergyMeter& meter, qint64 fromMs, qint64 toMs, qint64 stepMs,
          const std::function<double(double)>& power) {
    for (qint64 ms = fromMs; ms <= toMs; ms += stepMs) {
        Reading reading;
        reading.run = 1;
        reading.elapsedMs = ms;
        reading.powerMw = power(double(ms) / 1000.0);
        meter.onReading(reading);
    }
}

struct EnergyCase {
    const char* name;
    // Feeds the meter; what it should have integrated, in joules.
    std::function<void(EnergyMeter&)> run;
    double joules;
    friend void PrintTo(const EnergyCase& c, std::ostream* out) { *out << c.name; }
};

class Energy : public ::testing::TestWithParam<EnergyCase> {};

TEST_P(Energy, IntegratesWhatWasMeasuredAndNothingElse) {
    EnergyMeter meter;
    meter.onRunStarted(1, {}, 633);
    GetParam().run(meter);
    EXPECT_NEAR(meter.runJoules(), GetParam().joules, std::abs(GetParam().joules) * 1e-9);
    EXPECT_NEAR(meter.sinceResetJoules(), GetParam().joules, std::abs(GetParam().joules) * 1e-9);
}

const auto constant = [](double) { return 500.0; };   // 0.5 W
const auto ramp = [](double t) { return 100.0 * t; }; // 0 .. 1 W over 10 s

INSTANTIATE_TEST_SUITE_P(
    Profiles, Energy,
    ::testing::Values(
        // 0.5 W for 10 s (the first to the last reading).
        EnergyCase{"constant", [](EnergyMeter& m) { feed(m, 0, 10'000, 100, constant); }, 5.0},
        // A linear ramp is exact under the trapezoidal rule: 1/2 × 1 W × 10 s.
        EnergyCase{"ramp", [](EnergyMeter& m) { feed(m, 0, 10'000, 100, ramp); }, 5.0},
        // 30 s without readings between two 5 s stretches: only the stretches count.
        EnergyCase{"gap_not_bridged",
                   [](EnergyMeter& m) {
                       feed(m, 0, 5'000, 100, constant);
                       feed(m, 35'000, 40'000, 100, constant);
                   },
                   5.0},
        EnergyCase{"lost_link_not_bridged",
                   [](EnergyMeter& m) {
                       feed(m, 0, 5'000, 100, constant);
                       m.onLinkNews({LinkNews::Kind::Lost, 0, 0});
                       m.onLinkNews({LinkNews::Kind::Back, 0, 0});
                       feed(m, 5'300, 10'300, 100, constant);
                   },
                   5.0},
        EnergyCase{"hold_not_bridged",
                   [](EnergyMeter& m) {
                       feed(m, 0, 5'000, 100, constant);
                       m.onRunNote({"command", QStringLiteral("hold=on"), 0});
                       m.onRunNote({"command", QStringLiteral("hold=off"), 0});
                       feed(m, 5'200, 10'200, 100, constant);
                   },
                   5.0},
        // Readings that arrive together add nothing; a late reading within the usual
        // intervals is bridged.
        EnergyCase{"same_time_and_a_late_reading",
                   [](EnergyMeter& m) {
                       feed(m, 0, 2'000, 100, constant);
                       feed(m, 2'000, 2'000, 100, constant);
                       feed(m, 2'300, 5'000, 100, constant);
                   },
                   2.5},
        EnergyCase{"a_single_reading", [](EnergyMeter& m) { feed(m, 0, 0, 100, constant); }, 0.0},
        EnergyCase{"not_a_number_is_skipped",
                   [](EnergyMeter& m) {
                       feed(m, 0, 1'000, 100, constant);
                       feed(m, 1'100, 1'100, 100, [](double) { return std::nan(""); });
                       feed(m, 1'200, 2'000, 100, constant);
                   },
                   0.9}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EnergySince, AResetCountsFromThenAndANewRunStartsItsOwnSum) {
    EnergyMeter meter;
    meter.onRunStarted(1, {}, 633);
    feed(meter, 0, 4'000, 100, constant); // 2 J
    meter.resetSinceMark();
    feed(meter, 4'100, 6'100, 100, constant); // 1 J more, after 0.05 J across the reset
    EXPECT_NEAR(meter.runJoules(), 3.05, 1e-9);
    EXPECT_NEAR(meter.sinceResetJoules(), 1.05, 1e-9);
    meter.onRunEnded();
    meter.onRunStarted(2, {}, 633);
    feed(meter, 0, 2'000, 100, constant); // elapsed time starts again: 1 J
    EXPECT_NEAR(meter.runJoules(), 1.0, 1e-9);
    EXPECT_NEAR(meter.sinceResetJoules(), 2.05, 1e-9);
}

// ---- As the screens write it -----------------------------------------------------------------

struct EnergyTextCase {
    double joules;
    const char* text;
};

void PrintTo(const EnergyTextCase& c, std::ostream* out) {
    *out << c.joules << " J";
}

class EnergyTexts : public ::testing::TestWithParam<EnergyTextCase> {};

TEST_P(EnergyTexts, TakeTheUnitTheSizeAsksFor) {
    EXPECT_EQ(energyText(GetParam().joules).toStdString(), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, EnergyTexts,
    ::testing::Values(EnergyTextCase{0.0, "0.00 mJ"}, EnergyTextCase{0.000004, "0.00 mJ"},
                      // A little below zero after Zero rounds to no sign.
                      EnergyTextCase{-0.000004, "0.00 mJ"}, EnergyTextCase{-0.0125, "-12.50 mJ"},
                      EnergyTextCase{0.35025, "350.25 mJ"}, EnergyTextCase{0.99999, "999.99 mJ"},
                      // Rounded to 1000.00 mJ: the next unit.
                      EnergyTextCase{0.999996, "1.000 J"}, EnergyTextCase{1.0, "1.000 J"},
                      EnergyTextCase{12.3454, "12.345 J"}, EnergyTextCase{999.9994, "999.999 J"},
                      EnergyTextCase{999.9996, "1.000 kJ"}, EnergyTextCase{-1500.0, "-1.500 kJ"},
                      // A 40 W laser for a week stays in kJ.
                      EnergyTextCase{24'192'000.0, "24192.000 kJ"},
                      EnergyTextCase{std::numeric_limits<double>::infinity(), "----"},
                      EnergyTextCase{std::nan(""), "----"}));

} // namespace

// ---- Through the program: every accepted reading reaches the energy -------------------------

namespace {

using EnergyOfTheRun = DataFixture;

TEST_F(EnergyOfTheRun, TheFiguresIntegrateTheCorrectedReadings) {
    feedLine("RA3");
    ASSERT_TRUE(data->setCorrectionFactor(2));
    // 250 mW read, 500 mW corrected, every 100 ms for 2 s.
    for (int i = 0; i <= 20; ++i) {
        feedLine("PO250");
        clock.advance(100);
    }
    EXPECT_NEAR(program.core->figures().energy().runJoules(), 1.0, 1e-9);
}

} // namespace
