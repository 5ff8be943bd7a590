// The tuning view's model: each reading placed on the scale of its range, the peak hold, and
// how the measurement record feeds them.
#include "data_fixture.h"
#include "peak_hold.h"
#include "reading_scale.h"

#include <cmath>
#include <optional>
#include <vector>

namespace {

// --- Peak hold

// One step: a reading of `milliwatts` on range `band` with full scale `fullScale`, or a restart.
struct Step {
    double milliwatts = 0.0;
    int band = 0;
    // Steps that leave out band and scale share this one range, so only their values decide the
    // peak.
    int fullScale = 200;
    // When set, the test calls restart() on the hold and ignores the other fields.
    bool restart = false;
};

Step reading(double milliwatts, int band = 0, int fullScale = 200) {
    return {milliwatts, band, fullScale, false};
}
// The full scale of 0 is never divided by, because the test loop handles a restart before it would
// call scaled().
Step restart() {
    return {0.0, 0, 0, true};
}

struct PeakCase {
    const char* name;
    std::vector<Step> steps;
    // Empty when no peak is expected. It must be filled or empty together with peakScale, because
    // the test dereferences both once this one has a value.
    std::optional<double> peak;   // mW after the last step
    std::optional<int> peakScale; // full scale of the peak
};

void PrintTo(const PeakCase& c, std::ostream* os) {
    *os << c.name;
}

// Fills the reading by hand instead of through scaleReading(), so these cases test the peak hold
// without range codes or payloads. Text and unit keep their defaults, and a step of 42.5 mW on 200
// gets the fraction 0.2125.
ScaledReading scaled(const Step& step) {
    ScaledReading r;
    r.milliwatts = step.milliwatts;
    r.band = step.band;
    r.fullScale = step.fullScale;
    r.fraction = step.milliwatts / step.fullScale;
    // Over range starts at about 110 % of the full scale: 230 mW on the 200 mW scale is flagged,
    // and the table still expects it to become the peak.
    r.overflow = step.milliwatts >= step.fullScale * 1.1;
    return r;
}

class PeakHoldTable : public ::testing::TestWithParam<PeakCase> {};

TEST_P(PeakHoldTable, KeepsTheHighestReadingOfTheScaleSinceTheLastRestart) {
    PeakHold hold;
    // The last reading added. A restart leaves it alone, since the hold must go on reporting its
    // latest reading after one.
    std::optional<Step> last;
    for (const Step& step : GetParam().steps) {
        if (step.restart) {
            hold.restart();
            continue;
        }
        hold.add(scaled(step));
        last = step;
    }
    // These two are assertions, not expectations, because the checks below dereference the hold's
    // optionals and must not run when one is unexpectedly empty.
    ASSERT_EQ(hold.peak().has_value(), GetParam().peak.has_value());
    ASSERT_EQ(hold.latest().has_value(), last.has_value());
    if (last) {
        EXPECT_DOUBLE_EQ(hold.latest()->milliwatts, last->milliwatts);
    }
    if (!GetParam().peak)
        return;
    EXPECT_DOUBLE_EQ(hold.peak()->milliwatts, *GetParam().peak);
    EXPECT_EQ(hold.peak()->fullScale, *GetParam().peakScale);
    // The peak mark lies on the bar of the latest reading.
    EXPECT_EQ(hold.peak()->fullScale, hold.latest()->fullScale);
}

// A change of scale must drop the old peak whichever way the value moves: 1500 mW on 2000 followed
// by 150 mW on 200 leaves 150. The band alone does not identify a scale: 180 on 200 and 100 on 400
// are both band 0, yet the second starts a new peak. A restart falls back to the latest reading,
// so 10, 30, 20 and a restart leave 20, not an empty hold.
INSTANTIATE_TEST_SUITE_P(
    Steps, PeakHoldTable,
    ::testing::Values(
        PeakCase{"NothingBeforeTheFirstReading", {}, std::nullopt, std::nullopt},
        PeakCase{"RestartBeforeAnyReadingStaysEmpty", {restart()}, std::nullopt, std::nullopt},
        PeakCase{"TheFirstReadingIsThePeak", {reading(42.5)}, 42.5, 200},
        PeakCase{"RisesWithAHigherReading", {reading(10), reading(30)}, 30, 200},
        PeakCase{"StaysAfterALowerReading", {reading(10), reading(30), reading(20)}, 30, 200},
        PeakCase{"AnEqualReadingKeepsIt", {reading(30), reading(30), reading(5)}, 30, 200},
        PeakCase{"RestartStartsAtTheLatestReading",
                 {reading(10), reading(30), reading(20), restart()},
                 20,
                 200},
        PeakCase{"AfterARestartAHigherReadingRises",
                 {reading(10), reading(30), reading(20), restart(), reading(25), reading(22)},
                 25,
                 200},
        PeakCase{"AnotherRangeRestartsEvenWhenLower",
                 {reading(1500, 1, 2000), reading(150, 0, 200)},
                 150,
                 200},
        PeakCase{"AnotherRangeRestartsWhenHigher",
                 {reading(180, 0, 200), reading(500, 1, 2000), reading(300, 1, 2000)},
                 500,
                 2000},
        PeakCase{
            "AnotherModelsScaleRestarts", {reading(180, 0, 200), reading(100, 0, 400)}, 100, 400},
        PeakCase{
            "AReadingOverRangeIsThePeak", {reading(150), reading(230), reading(100)}, 230, 200},
        PeakCase{"ReadingsBelowZero", {reading(-0.5), reading(-0.2), reading(-0.9)}, -0.2, 200}),
    [](const ::testing::TestParamInfo<PeakCase>& info) { return std::string(info.param.name); });

// --- Readings on the scale of their range, as the home readout shows them

struct ScaleCase {
    const char* name;
    const char* rangeCode; // "" : no range reported
    const char* payload;
    // False when the reading cannot be placed on a scale; the test then returns early and the
    // fields below are not compared.
    bool placed;
    int band;
    int fullScale;
    const char* text;
    const char* unit;
    bool overflow;
};

void PrintTo(const ScaleCase& c, std::ostream* os) {
    *os << c.name;
}

// WithParamInterface only supplies the parameter; the test base class comes through DataFixture.
class ReadingScaleTable : public DataFixture, public ::testing::WithParamInterface<ScaleCase> {};

// Sends the same payload two ways, directly through scaleReading() and as meter lines through the
// fixture, then requires the home readout and the peak hold to agree with the direct result.
TEST_P(ReadingScaleTable, PlacesTheReadingAndAgreesWithTheHomeReadout) {
    const ScaleCase& c = GetParam();
    const double value = QByteArray(c.payload).toDouble();
    const std::optional<ScaledReading> r =
        scaleReading(value, QString::fromLatin1(c.payload), QString::fromLatin1(c.rangeCode));
    ASSERT_EQ(r.has_value(), c.placed);

    // With a divider of 1 the single reading fed below refreshes the readout, whose text is
    // compared further down.
    data->refreshDivider = 1;
    // An empty code sends no range line, which leaves the record without a range for the
    // NoRangeYet case.
    if (*c.rangeCode)
        feedLine(QByteArray("RA") + c.rangeCode);
    feedLine(QByteArray("PO") + c.payload);
    if (!c.placed) {
        EXPECT_FALSE(program.figures->peakHold().latest().has_value());
        return;
    }
    EXPECT_EQ(r->band, c.band);
    EXPECT_EQ(r->fullScale, c.fullScale);
    EXPECT_DOUBLE_EQ(r->fraction, value / c.fullScale);
    EXPECT_EQ(r->overflow, c.overflow);
    EXPECT_EQ(r->text, QString::fromLatin1(c.text));
    EXPECT_EQ(r->unit, QString::fromLatin1(c.unit));
    // The same readout as the home screen's, and the record hands it to the tuning view.
    EXPECT_EQ(Global::meter().powerDisplay, r->text);
    EXPECT_EQ(Global::meter().powerUnit, r->unit);
    if (!c.overflow) {
        EXPECT_DOUBLE_EQ(data->progressValue, r->fraction);
    }
    ASSERT_TRUE(program.figures->peakHold().latest().has_value());
    EXPECT_EQ(program.figures->peakHold().latest()->text, r->text);
    EXPECT_EQ(program.figures->peakHold().latest()->fullScale, r->fullScale);
}

// Under range code 3 the reading itself picks the band: 219.99 stays in band 0, 220.5 goes to band
// 1 and 2500 to band 2. The watt texts are rounded, with three decimals on the 2000 scale (12.5 mW
// gives 0.013) and two on the 20000 scale (2225 mW gives 2.23).
INSTANTIATE_TEST_SUITE_P(
    Readings, ReadingScaleTable,
    ::testing::Values(
        ScaleCase{"Range0InMilliwatts", "0", "150.25", true, 0, 200, "150.25", "mW", false},
        ScaleCase{"Range0At220StillShows", "0", "220", true, 0, 200, "220", "mW", false},
        ScaleCase{"Range0OverRange", "0", "230.00", true, 0, 200, "OverFlow", "-", true},
        ScaleCase{"Range1InWatts", "1", "1500", true, 1, 2000, "1.500", "W", false},
        ScaleCase{"Range1SmallReading", "1", "12.5", true, 1, 2000, "0.013", "W", false},
        ScaleCase{"Range2InWatts", "2", "2225", true, 2, 20000, "2.23", "W", false},
        ScaleCase{"AutoLowBand", "3", "219.99", true, 0, 200, "219.99", "mW", false},
        ScaleCase{"AutoMiddleBand", "3", "220.5", true, 1, 2000, "0.221", "W", false},
        ScaleCase{"AutoTopBand", "3", "2500", true, 2, 20000, "2.50", "W", false},
        ScaleCase{"AutoOverRange", "3", "25000", true, 2, 20000, "OverFlow", "-", true},
        ScaleCase{"NoRangeYet", "", "100.00", false, 0, 0, "", "", false},
        ScaleCase{"UnknownRangeCode", "7", "100.00", false, 0, 0, "", "", false}),
    [](const ::testing::TestParamInfo<ScaleCase>& info) { return std::string(info.param.name); });

// --- The measurement record feeds the tuning view

class TuningFeed : public DataFixture {
protected:
    // The range must be known before any test feeds a reading, since a reading without a range
    // never reaches the peak hold.
    void SetUp() override {
        DataFixture::SetUp();
        feedLine("RA0");
        endFrame();
    }
    // Dereferences the peak unchecked, so call it only after a reading has been fed.
    [[nodiscard]] double peak() const { return program.figures->peakHold().peak()->milliwatts; }
};

TEST_F(TuningFeed, EveryReadingReachesTheShowingScreenNotOnlyThoseTheReadoutShows) {
    FakeScreen& tuning = showScreen(TuningPageIndex);
    // The premise of the test: only with a divider above 1 are there readings that the readout
    // skips.
    ASSERT_EQ(data->refreshDivider, 2);
    const int rebuilds = tuning.rebuilds;
    feed("PO100.00\r\nPO120.00\r\nPO110.00\r\n");
    // The first at once, the latest at the end of the frame (a rebuild, since the readout
    // changed too); the peak saw all three.
    EXPECT_EQ(tuning.newReadings, 1);
    endFrame();
    EXPECT_EQ(tuning.newReadings, 1);
    EXPECT_EQ(tuning.rebuilds, rebuilds + 1);
    EXPECT_EQ(program.figures->peakHold().latest()->text, QStringLiteral("110.00"));
    EXPECT_DOUBLE_EQ(peak(), 120.0);
    // Lines that are no reading do not count.
    clock.advance(100);
    feed("TP25.3\r\nPOabc\r\n");
    endFrame();
    EXPECT_EQ(tuning.newReadings, 1);
}

// The 95 mW reading shows that the peak really fell to 90: had 180 survived the clear, 95 could
// not become the peak.
TEST_F(TuningFeed, ClearRestartsThePeakAtTheLatestReading) {
    feed("PO180.00\r\nPO90.00\r\n");
    program.controls->clearStatistics();
    EXPECT_DOUBLE_EQ(peak(), 90.0);
    feedLine("PO95.00");
    EXPECT_DOUBLE_EQ(peak(), 95.0);
}

// Here the next reading is lower, so the reading at which the peak restarted has to stand as the
// peak itself.
TEST_F(TuningFeed, ResetPeakRestartsItAtTheLatestReading) {
    feed("PO180.00\r\nPO90.00\r\n");
    program.figures->restartPeak();
    EXPECT_DOUBLE_EQ(peak(), 90.0);
    feedLine("PO60.00");
    EXPECT_DOUBLE_EQ(peak(), 90.0);
}

// The old peak of 180 mW is higher than the new reading, so a result of 150 proves that the scale
// change dropped it.
TEST_F(TuningFeed, ARangeChangeRestartsThePeakOnTheNewScale) {
    feed("PO180.00\r\nPO150.00\r\n");
    feedLine("RA1");
    feedLine("PO150.00");
    EXPECT_DOUBLE_EQ(peak(), 150.0);
    EXPECT_EQ(program.figures->peakHold().peak()->fullScale, 2000);
    EXPECT_EQ(program.figures->peakHold().peak()->text, QStringLiteral("0.150"));
}

// 199 mW would beat the peak of 50, so both the count of new readings and the peak show that the
// held one was ignored.
TEST_F(TuningFeed, ReadingsWhileHoldingAreNoReadings) {
    FakeScreen& tuning = showScreen(TuningPageIndex);
    feedLine("PO50.00");
    Global::meter().isHold = true;
    feedLine("PO199.00");
    EXPECT_EQ(tuning.newReadings, 1);
    EXPECT_DOUBLE_EQ(peak(), 50.0);
}

} // namespace
