// Stability figures: known sequences, the window's edges, reset, and precision over long runs.
#include "console_capture.h"
#include "stability_figures.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace {

// The figures of `values` by two passes in long double: the reference.
StabilitySummary twoPass(const std::vector<double>& values) {
    // The relative deviation is left unset, and expectClose() does not compare it.
    StabilitySummary s;
    s.count = qint64(values.size());
    // Returns before the division by the count and before front(), which is undefined on an empty
    // vector.
    if (values.empty())
        return s;
    long double sum = 0;
    for (double v : values)
        sum += v;
    // The mean is known before the second pass, so only small differences are squared and no large
    // sums have to cancel.
    const long double mean = sum / values.size();
    long double squares = 0;
    // Begins with the first value, not 0, which would win as the minimum of readings that are all
    // positive.
    s.minimum = s.maximum = values.front();
    for (double v : values) {
        squares += (v - mean) * (v - mean);
        s.minimum = std::min(s.minimum, v);
        s.maximum = std::max(s.maximum, v);
    }
    s.mean = double(mean);
    // Divides by n - 1, so a single reading is set to 0 instead of ending in 0/0.
    s.standardDeviation = values.size() > 1 ? double(std::sqrt(squares / (values.size() - 1))) : 0;
    s.peakToPeak = s.maximum - s.minimum;
    return s;
}

// Mean and deviation may differ by a relative error. Minimum, maximum and their difference must
// match exactly, because they come straight from readings and no sum rounds them.
void expectClose(const StabilitySummary& actual, const StabilitySummary& expected,
                 double relative) {
    const auto near = [relative](double a, double e) {
        // The floor keeps the bound above zero when 0 is expected: at 1e-9 it is 1e-309, so in
        // effect only 0 itself passes.
        return std::abs(a - e) <= relative * std::max(std::abs(e), 1e-300);
    };
    EXPECT_EQ(actual.count, expected.count);
    EXPECT_PRED2(near, actual.mean, expected.mean);
    EXPECT_PRED2(near, actual.standardDeviation, expected.standardDeviation)
        << "relative error " << (actual.standardDeviation / expected.standardDeviation - 1);
    EXPECT_EQ(actual.minimum, expected.minimum);
    EXPECT_EQ(actual.maximum, expected.maximum);
    EXPECT_EQ(actual.peakToPeak, expected.peakToPeak);
}

// ---- Known sequences ----------------------------------------------------------------------

struct KnownCase {
    const char* name;
    std::vector<double> values;
    // Filled by position in the table below: count, mean, standard deviation, RSD in percent, peak
    // to peak, minimum, maximum. A change to the field order in StabilitySummary would silently
    // shift these numbers.
    StabilitySummary expected;
};

// GoogleTest finds this by overload and prints the case's name instead of the bytes of the struct.
void PrintTo(const KnownCase& c, std::ostream* os) {
    *os << c.name;
}

class KnownSequence : public ::testing::TestWithParam<KnownCase> {};

void expectSummary(const StabilitySummary& s, const StabilitySummary& e) {
    EXPECT_EQ(s.count, e.count);
    EXPECT_NEAR(s.mean, e.mean, 1e-12);
    EXPECT_NEAR(s.standardDeviation, e.standardDeviation, 1e-12);
    // Both must have an RSD or neither, checked before the dereference below, since reading an
    // empty optional is undefined. ASSERT leaves this helper only; the calling test goes on.
    ASSERT_EQ(s.rsdPercent.has_value(), e.rsdPercent.has_value());
    if (e.rsdPercent) {
        EXPECT_NEAR(*s.rsdPercent, *e.rsdPercent, 1e-10);
    }
    EXPECT_EQ(s.peakToPeak, e.peakToPeak);
    EXPECT_EQ(s.minimum, e.minimum);
    EXPECT_EQ(s.maximum, e.maximum);
    EXPECT_FALSE(std::isnan(s.mean) || std::isnan(s.standardDeviation));
}

TEST_P(KnownSequence, RunAndWindowGiveTheFigures) {
    const KnownCase& c = GetParam();
    StabilityFigures figures;
    qint64 t = 0;
    // Readings are 100 ms apart and a case has at most eight, so they span under a second and none
    // leaves even the shortest window. Run and window must therefore agree.
    for (double v : c.values)
        figures.add(t += 100, v);
    expectSummary(figures.run(), c.expected);
    expectSummary(figures.window(), c.expected);
}

// Sample deviation (n - 1); RSD over |mean|.
const double kStd8 = std::sqrt(32.0 / 7); // 2 4 4 4 5 5 7 9: squared deviations sum to 32
const double kStd4 = std::sqrt(5.0 / 3);  // 1 2 3 4: squared deviations sum to 5

// The RSD has no value when the mean is 0, as for -1 and 1. For -10 and -12 the mean is -11 and
// the squared deviations sum to 2, so the deviation is sqrt(2) and the RSD is sqrt(2) / 11, about
// 12.86 %, not a negative figure.
INSTANTIATE_TEST_SUITE_P(
    Cases, KnownSequence,
    ::testing::Values(
        KnownCase{"NoReading", {}, {0, 0, 0, std::nullopt, 0, 0, 0}},
        KnownCase{"OneReading", {5}, {1, 5, 0, 0.0, 0, 5, 5}},
        KnownCase{"OneZeroReadingHasNoRsd", {0}, {1, 0, 0, std::nullopt, 0, 0, 0}},
        KnownCase{"Textbook", {2, 4, 4, 4, 5, 5, 7, 9}, {8, 5, kStd8, kStd8 / 5 * 100, 7, 2, 9}},
        KnownCase{"Ramp", {1, 2, 3, 4}, {4, 2.5, kStd4, kStd4 / 2.5 * 100, 3, 1, 4}},
        KnownCase{"MeanZeroHasNoRsd", {-1, 1}, {2, 0, std::sqrt(2.0), std::nullopt, 2, -1, 1}},
        KnownCase{"NegativeMeanUsesItsSize",
                  {-10, -12},
                  {2, -11, std::sqrt(2.0), std::sqrt(2.0) / 11 * 100, 2, -12, -10}},
        KnownCase{"Constant", {150, 150, 150}, {3, 150, 0, 0.0, 0, 150, 150}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StabilityFigures, ANonFiniteReadingIsDroppedWithAConsoleLine) {
    ConsoleCapture console;
    StabilityFigures figures;
    figures.add(0, 10);
    // A NaN that got into a running sum would make each later figure NaN, so it has to be dropped
    // before it is added or counted.
    figures.add(1, std::numeric_limits<double>::quiet_NaN());
    figures.add(2, std::numeric_limits<double>::infinity());
    EXPECT_EQ(figures.run().count, 1);
    EXPECT_EQ(figures.window().count, 1);
    EXPECT_EQ(console.count(QStringLiteral("korva.statistics: stability figures")), 2);
}

// ---- The window's edges -------------------------------------------------------------------

class WindowEdges : public ::testing::TestWithParam<StabilityWindow> {};

TEST_P(WindowEdges, AReadingLeavesExactlyWhenItIsAWindowOld) {
    // The enum's value is the length in seconds: Seconds10 gives w = 10,000 ms.
    const qint64 w = qint64(GetParam()) * 1000;
    StabilityFigures figures;
    figures.setWindow(GetParam());
    figures.add(0, 100);
    figures.add(w - 1, 200);
    EXPECT_EQ(figures.window().count, 2); // 0 is still younger than the window at w - 1
    figures.add(w, 300);                  // 0 is now a whole window old
    const StabilitySummary s = figures.window();
    // With w = 10,000 the readings at 9,999 and 10,000 remain, with mean (200 + 300) / 2 = 250.
    // The run below still has all three and its minimum of 100.
    EXPECT_EQ(s.count, 2);
    EXPECT_EQ(s.mean, 250);
    EXPECT_EQ(s.minimum, 200);
    EXPECT_EQ(s.maximum, 300);
    EXPECT_EQ(figures.run().count, 3);
    EXPECT_EQ(figures.run().minimum, 100);

    // Time passes without a reading. At 19,999 the reading from 9,999 is exactly a window old and
    // leaves, while the one from 10,000 has 1 ms left.
    figures.advanceTo(2 * w - 1);
    EXPECT_EQ(figures.window().count, 1);
    EXPECT_EQ(figures.window().mean, 300);
    figures.advanceTo(2 * w);
    EXPECT_EQ(figures.window().count, 0);
    EXPECT_EQ(figures.window().mean, 0);
    EXPECT_FALSE(figures.window().rsdPercent);
    EXPECT_EQ(figures.run().count, 3);
}

INSTANTIATE_TEST_SUITE_P(Lengths, WindowEdges,
                         ::testing::Values(StabilityWindow::Seconds10, StabilityWindow::Seconds60,
                                           StabilityWindow::Seconds600),
                         [](const auto& info) {
                             return "Seconds" + std::to_string(int(info.param));
                         });

// Against the readings kept by hand: irregular gaps, repeated times, ties and excursions.
TEST(StabilityFigures, WindowMatchesTheReadingsItHolds) {
    StabilityFigures figures;
    figures.setWindow(StabilityWindow::Seconds10);
    struct Kept {
        qint64 t;
        double v;
    };
    std::vector<Kept> kept;
    // A fixed seed gives the same sequence in each run, so a failure at some index can be
    // repeated.
    quint32 seed = 12345;
    // Unsigned arithmetic wraps at 32 bits by definition, which this generator relies on.
    const auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    qint64 t = 0;
    for (int i = 0; i < 20000; ++i) {
        const quint32 r = next();
        // About one step in seven repeats the last time, a few jump 4 s so that many readings
        // leave at once, and the rest are under 300 ms.
        t += (r % 7 == 0) ? 0 : (r % 97 == 0) ? 4000 : qint64(r % 300);
        double v = 1000 + double(next() % 21) * 0.25; // ties are common
        if (next() % 500 == 0)
            v = 1e7; // an excursion that later leaves the window
        figures.add(t, v);
        kept.push_back({t, v});
        // The same edge as in WindowEdges: a reading exactly 10,000 ms old is out.
        std::erase_if(kept, [t](const Kept& k) { return k.t <= t - 10000; });
        // The reference goes over all kept readings again, so it is worked out only at every 97th
        // step.
        if (i % 97 == 0) {
            std::vector<double> values;
            for (const Kept& k : kept)
                values.push_back(k.v);
            SCOPED_TRACE(i);
            expectClose(figures.window(), twoPass(values), 1e-9);
        }
    }
}

TEST(StabilityFigures, ASwitchOfWindowShowsTheKeptReadingsAtOnce) {
    StabilityFigures figures;
    figures.setWindow(StabilityWindow::Seconds600);
    for (qint64 s = 0; s < 100; ++s)
        figures.add(s * 1000, double(s));
    EXPECT_EQ(figures.window().count, 100);
    figures.setWindow(StabilityWindow::Seconds10);
    // The newest reading is at 99 s, so the one at 89 s is exactly 10 s old and already out.
    EXPECT_EQ(figures.window().count, 10); // 90..99
    EXPECT_EQ(figures.window().minimum, 90);
    EXPECT_EQ(figures.windowLength(), StabilityWindow::Seconds10);
    // A longer window brings back readings that the shorter one had hidden, so a switch must not
    // delete them. At 99 s a 60 s window reaches back to the reading at 40 s.
    figures.setWindow(StabilityWindow::Seconds60);
    std::vector<double> kept;
    for (int v = 40; v <= 99; ++v)
        kept.push_back(v);
    expectClose(figures.window(), twoPass(kept), 1e-12);
    figures.add(100'000, 100);
    EXPECT_EQ(figures.window().count, 60); // 41..100
    EXPECT_EQ(figures.window().minimum, 41);
    EXPECT_EQ(figures.run().count, 101);
}

TEST(StabilityFigures, TheLastTenMinutesAreKeptWhicheverWindowShows) {
    // Ten readings a second for 700 s, watched through the 60 s window; a spike at 200 s.
    StabilityFigures figures;
    // Makes 7,000 readings, the last at 699,900 ms.
    for (qint64 ms = 0; ms < 700'000; ms += 100)
        figures.add(ms, ms == 200'000 ? 25'000.0 : 1.0);
    EXPECT_EQ(figures.window().count, 600);
    EXPECT_EQ(figures.window().maximum, 1.0);

    figures.setWindow(StabilityWindow::Seconds600);
    // Covers 100,000 to 699,900 ms, which is 6,000 readings and includes the spike that the
    // shorter window no longer showed.
    EXPECT_EQ(figures.window().count, 6000);
    EXPECT_EQ(figures.window().maximum, 25'000.0);
    EXPECT_FALSE(figures.windowFilling());
    figures.setWindow(StabilityWindow::Seconds10);
    EXPECT_EQ(figures.window().count, 100);
    figures.setWindow(StabilityWindow::Seconds600);
    EXPECT_EQ(figures.window().count, 6000);
    // Nothing older than ten minutes comes back.
    figures.advanceTo(1'400'000);
    // Switching down and up again must not revive old readings: the newest is now 700,100 ms old,
    // past the longest window.
    figures.setWindow(StabilityWindow::Seconds60);
    figures.setWindow(StabilityWindow::Seconds600);
    EXPECT_EQ(figures.window().count, 0);
}

TEST(StabilityFigures, AWindowLongerThanTheReadingsSoFarIsFilling) {
    StabilityFigures figures;
    EXPECT_FALSE(figures.windowFilling());
    figures.add(0, 1.0);
    figures.add(30'000, 1.0);
    EXPECT_TRUE(figures.windowFilling());
    // Exactly one window length after the first reading counts as full.
    figures.add(60'000, 1.0);
    EXPECT_FALSE(figures.windowFilling());
    figures.setWindow(StabilityWindow::Seconds600);
    EXPECT_TRUE(figures.windowFilling());
    // Filling is measured from the run's first reading, not from the oldest one held. The reading
    // at 0 has just left and the oldest held is from 30,000 ms, only 570 s ago, yet the window
    // counts as full.
    figures.advanceTo(600'000);
    EXPECT_FALSE(figures.windowFilling());
    figures.reset();
    EXPECT_FALSE(figures.windowFilling());
}

TEST(StabilityFigures, ResetForgetsRunAndWindowButKeepsTheLength) {
    StabilityFigures figures;
    figures.setWindow(StabilityWindow::Seconds10);
    figures.add(0, 5);
    figures.add(10, 7);
    figures.reset();
    expectSummary(figures.run(), {});
    expectSummary(figures.window(), {});
    EXPECT_EQ(figures.windowLength(), StabilityWindow::Seconds10);
    figures.add(20, 3);
    EXPECT_EQ(figures.run().minimum, 3);
    // The 7 from before the reset would still show here if the old maximum had been kept.
    EXPECT_EQ(figures.run().maximum, 3);
    EXPECT_EQ(figures.window().count, 1);
}

TEST(StabilityFigures, TheWindowKeepsAtMostItsCapAndSaysSoOnce) {
    ConsoleCapture console;
    StabilityFigures figures;
    const qint64 total = qint64(StabilityFigures::kMaxWindowReadings) + 5;
    for (qint64 i = 0; i < total; ++i)
        figures.add(i / 100, double(i)); // 100 readings per ms: all inside 60 s
    EXPECT_EQ(figures.window().count, qint64(StabilityFigures::kMaxWindowReadings));
    // The values count up from 0, so a minimum of 5 shows that the five oldest, 0 to 4, gave way
    // to the newest.
    EXPECT_EQ(figures.window().minimum, 5);
    EXPECT_EQ(figures.run().count, total);
    EXPECT_EQ(console.count(QStringLiteral("stability window holds its most readings")), 1);
}

// ---- Precision ----------------------------------------------------------------------------

TEST(StabilityFigures, TenMillionReadingsOnAHighLevelKeepTheirDeviation) {
    StabilityFigures figures;
    figures.setWindow(StabilityWindow::Seconds600);
    constexpr qint64 kReadings = 10'000'000;
    constexpr qint64 kWindow = 600'000; // 1000 readings/s for 600 s
    std::vector<double> all;
    all.reserve(kReadings);
    quint32 seed = 7;
    for (qint64 i = 0; i < kReadings; ++i) {
        seed = seed * 1664525u + 1013904223u;
        // The upper 24 bits of the seed give a fraction from 0 up to 1, so v stays within 1e-3 of
        // 1e6. A plain sum of squares would reach about 1e19, where neighbouring doubles lie 2,048
        // apart, while the squared deviations of all readings add up to only about 3.3.
        const double v = 1e6 + (double(seed >> 8) / double(1u << 24) - 0.5) * 2e-3;
        figures.add(i, v);
        all.push_back(v);
    }
    expectClose(figures.run(), twoPass(all), 1e-9);
    // One reading per millisecond makes the window exactly the last 600,000 values, so the cap on
    // kept readings must not be below that.
    const std::vector<double> last(all.end() - kWindow, all.end());
    expectClose(figures.window(), twoPass(last), 1e-9);
}

// A large level leaving the window must not leave its rounding in the deviation of a small one,
// also shortly after it left (before a whole window of readings has gone since).
TEST(StabilityFigures, AHighLevelLeavingTheWindowLeavesNoRounding) {
    StabilityFigures figures;
    figures.setWindow(StabilityWindow::Seconds10);
    std::vector<double> all;
    quint32 seed = 99;
    for (qint64 t = 0; t < 15'050; ++t) {
        seed = seed * 1664525u + 1013904223u;
        const double noise = double(seed >> 8) / double(1u << 24) * 1e-3;
        // The high level ends at 4,999 ms and its last reading leaves the window at 14,999, only
        // 50 ms before the end. Its squares are near 1e18, so any rounding they leave behind would
        // swamp the spread of the 1e-3 noise that remains.
        const double v = t < 5000 ? 1e9 + noise * 1e6 : 1.0 + noise;
        figures.add(t, v);
        all.push_back(v);
    }
    const std::vector<double> last(all.end() - 10'000, all.end());
    expectClose(figures.window(), twoPass(last), 1e-9);
}

} // namespace

namespace {
// Readings near both ends of the doubles: the sums move to a larger unit, so every figure
// stays finite and right (the spread beyond the doubles reads as the largest one).
TEST(StabilityFigures, ReadingsNearTheEndsOfTheDoublesKeepFiniteFigures) {
    StabilityFigures figures;
    figures.add(0, 1.0);
    figures.add(1, 1e308);
    // The square of this reading is beyond the doubles, and so is its distance of 2e308 from the
    // one before. That distance is reported as the largest double instead of infinity.
    figures.add(2, -1e308);
    figures.add(3, 1.0);
    for (const StabilitySummary& s : {figures.run(), figures.window()}) {
        EXPECT_EQ(s.count, 4);
        EXPECT_NEAR(s.mean, 0.5, 1e292); // 1e308 cancels; what is left is far below its ulp
        // Deviations of ±1e308 from a mean near 0: sqrt(2e616 / 3).
        EXPECT_NEAR(s.standardDeviation / (std::sqrt(2.0 / 3.0) * 1e308), 1.0, 1e-12);
        EXPECT_EQ(s.peakToPeak, std::numeric_limits<double>::max());
    }
    // Small readings after the huge ones left the window are exact again.
    figures.add(100000, 2.0);
    figures.add(100001, 4.0);
    EXPECT_EQ(figures.window().count, 2);
    EXPECT_DOUBLE_EQ(figures.window().mean, 3.0);
    // Deviations of 1 on each side of 3 give squares that sum to 2, divided by n - 1 = 1. Anything
    // left over from the sums at 1e308 would show here.
    EXPECT_DOUBLE_EQ(figures.window().standardDeviation, std::sqrt(2.0));
}
} // namespace
