// The power alarms: crossing, hysteresis and notifications, alone and fed by the reply decoder.
#include "data_fixture.h"
#include "l10n.h"
#include "power_alarms.h"
#include "recording_notifier.h"

#include <string>
#include <vector>

namespace {

using FullScale = PowerAlarms::FullScale;

// One reading: the power in W and how full the range is.
struct Step {
    double watts;
    // Left at 0 in the threshold cases, where the full-scale alarm plays no part.
    double fraction = 0.0;
    // Given apart from the fraction because the two are judged separately: a fraction of 1.05
    // without this flag counts as near full, not over.
    bool overflow = false;
};

struct AlarmCase {
    const char* name;
    AlarmSettings settings;
    std::vector<Step> steps;
    // The complete list of messages in the order they are sent; a repeated or missing message
    // fails the case.
    std::vector<std::string> notifications;
    // This and the next two fields are the state after the last step only. What happens in between
    // shows through the notifications.
    bool low = false;
    bool high = false;
    FullScale fullScale = FullScale::Clear;
};

void PrintTo(const AlarmCase& c, std::ostream* os) {
    *os << c.name;
}

const AlarmSettings kHigh{std::nullopt, 1.5, false};      // clears below 1.47 W
const AlarmSettings kLow{0.1, std::nullopt, false};       // clears above 0.102 W
const AlarmSettings kTinyLow{0.001, std::nullopt, false}; // clears above 1.1 mW (smallest margin)
const AlarmSettings kNearFull{std::nullopt, std::nullopt, true}; // clears below 88.2 %
const AlarmSettings kAllOn{0.1, 1.5, true};

// The cases append the power to these texts as the alarms write it, so 0.095 W reads "95.00 mW"
// and 1.52 W reads "1.52 W".
const std::string kAboveHigh = "Power above the high alarm: ";
const std::string kBelowLow = "Power below the low alarm: ";
const std::string kNearFullText = "Power near the full scale of the range: ";
const std::string kOverflowText = "Power over the range (OverFlow): ";

class Hysteresis : public ::testing::TestWithParam<AlarmCase> {
protected:
    void SetUp() override { alarms.setNotifier(&notifier); }
    void TearDown() override { S::resetForTests(); }
    // Declared before the alarms, which are given its address: members are destroyed in reverse
    // order, so the notifier outlives them.
    RecordingNotifier notifier;
    PowerAlarms alarms;
};

// One PowerAlarms object takes all the steps of a case in order, because whether a reading
// notifies depends on the state that the earlier ones left behind.
TEST_P(Hysteresis, NotifiesOncePerCrossingAndClearsPastTheMargin) {
    const AlarmCase& c = GetParam();
    alarms.setSettings(c.settings);
    for (const Step& step : c.steps)
        alarms.update(step.watts, RangeLoad{step.fraction, step.overflow});
    EXPECT_EQ(notifier.messages(), c.notifications);
    EXPECT_EQ(alarms.lowActive(), c.low);
    EXPECT_EQ(alarms.highActive(), c.high);
    EXPECT_EQ(alarms.fullScale(), c.fullScale);
    EXPECT_EQ(alarms.anyActive(), c.low || c.high || c.fullScale != FullScale::Clear);
}

// The high line of 1.5 W has a margin of 2 %. In its noise case 1.51 raises the alarm, and 1.49,
// 1.48 and 1.475 all stay above 1.47, so 1.52 and 1.53 send nothing new. For the low line of 1 mW,
// 2 % would be just 0.02 mW; the smallest margin of 0.1 mW applies instead, and 1.05 and 1.09 mW
// do not clear it. The high line itself does not raise its alarm, but exactly 90 % does raise near
// full. An overflow that returns after falling back to near full is not told again.
INSTANTIATE_TEST_SUITE_P(
    Conditions, Hysteresis,
    ::testing::Values(
        AlarmCase{
            "HighCrossedUpward", kHigh, {{1.0}, {1.52}}, {kAboveHigh + "1.52 W"}, false, true},
        AlarmCase{"HighAtTheLineIsNotAbove", kHigh, {{1.5}}, {}},
        AlarmCase{"NoiseAroundTheHighLineNotifiesOnce",
                  kHigh,
                  {{1.49}, {1.51}, {1.49}, {1.52}, {1.48}, {1.51}, {1.475}, {1.53}},
                  {kAboveHigh + "1.51 W"},
                  false,
                  true},
        AlarmCase{"HighHoldsWithinTheMargin",
                  kHigh,
                  {{1.6}, {1.471}},
                  {kAboveHigh + "1.60 W"},
                  false,
                  true},
        AlarmCase{"HighClearsPastTheMargin", kHigh, {{1.6}, {1.469}}, {kAboveHigh + "1.60 W"}},
        AlarmCase{"HighNotifiesAgainAfterClearing",
                  kHigh,
                  {{1.6}, {1.4}, {1.55}},
                  {kAboveHigh + "1.60 W", kAboveHigh + "1.55 W"},
                  false,
                  true},
        AlarmCase{"LowCrossedDownward", kLow, {{0.2}, {0.095}}, {kBelowLow + "95.00 mW"}, true},
        AlarmCase{"NoiseAroundTheLowLineNotifiesOnce",
                  kLow,
                  {{0.101}, {0.099}, {0.1015}, {0.0995}, {0.1019}},
                  {kBelowLow + "99.00 mW"},
                  true},
        AlarmCase{"LowClearsPastTheMarginAndNotifiesAgain",
                  kLow,
                  {{0.05}, {0.103}, {0.09}},
                  {kBelowLow + "50.00 mW", kBelowLow + "90.00 mW"},
                  true},
        AlarmCase{"LowClearsQuietly", kLow, {{0.05}, {0.103}}, {kBelowLow + "50.00 mW"}},
        AlarmCase{"ATinyLowLineKeepsTheSmallestMargin",
                  kTinyLow,
                  {{0.0009}, {0.00105}, {0.00109}},
                  {kBelowLow + "0.90 mW"},
                  true},
        AlarmCase{"NearFullFromNinetyPercent",
                  kNearFull,
                  {{0.178, 0.89}, {0.18, 0.90}},
                  {kNearFullText + "180.00 mW"},
                  false,
                  false,
                  FullScale::Near},
        AlarmCase{"NoiseAroundNinetyPercentNotifiesOnce",
                  kNearFull,
                  {{1.8, 0.90}, {1.78, 0.89}, {1.82, 0.91}, {1.77, 0.885}, {1.81, 0.905}},
                  {kNearFullText + "1.80 W"},
                  false,
                  false,
                  FullScale::Near},
        AlarmCase{"NearFullClearsPastTheMargin",
                  kNearFull,
                  {{1.8, 0.90}, {1.76, 0.88}},
                  {kNearFullText + "1.80 W"}},
        AlarmCase{"OverflowNotifies",
                  kNearFull,
                  {{2.3, 1.15, true}},
                  {kOverflowText + "2.30 W"},
                  false,
                  false,
                  FullScale::Over},
        AlarmCase{"NearFullThenOverflowToldOnceEach",
                  kNearFull,
                  {{1.9, 0.95}, {2.3, 1.15, true}, {2.1, 1.05}, {2.25, 1.12, true}, {2.1, 1.05}},
                  {kNearFullText + "1.90 W", kOverflowText + "2.30 W"},
                  false,
                  false,
                  FullScale::Near},
        AlarmCase{"ARangeChangeMovesTheLine",
                  kNearFull,
                  {{1.9, 0.95}, {1.9, 0.095}, {19.0, 0.95}},
                  {kNearFullText + "1.90 W", kNearFullText + "19.00 W"},
                  false,
                  false,
                  FullScale::Near},
        AlarmCase{"AllAtOnce",
                  kAllOn,
                  {{1.9, 0.95}},
                  {kAboveHigh + "1.90 W", kNearFullText + "1.90 W"},
                  false,
                  true,
                  FullScale::Near},
        AlarmCase{
            "AlarmsOffGiveNothing", AlarmSettings{}, {{0.0}, {50.0, 2.5, true}, {0.001, 0.9}}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// At 1.9 W and 95 % the high and near-full alarms are both raised, which gives the two messages
// asserted first.
TEST(PowerAlarms, AChangedAlarmStartsAfreshAndTheOthersKeepTheirState) {
    RecordingNotifier notifier;
    PowerAlarms alarms;
    alarms.setNotifier(&notifier);
    alarms.setSettings(kAllOn);
    alarms.update(1.9, RangeLoad{0.95, false});
    ASSERT_EQ(notifier.documents.size(), 2);
    // Only the high line changes, from 1.5 to 1.6 W; the other two settings are repeated so that
    // their alarms count as unchanged.
    alarms.setSettings(AlarmSettings{0.1, 1.6, true});
    EXPECT_FALSE(alarms.highActive());
    EXPECT_EQ(alarms.fullScale(), FullScale::Near);
    // The same reading again is above the new high line and notifies, while near full was never
    // cleared and stays silent. That makes three messages, not four.
    alarms.update(1.9, RangeLoad{0.95, false});
    EXPECT_EQ(notifier.messages().back(), kAboveHigh + "1.90 W");
    EXPECT_EQ(notifier.documents.size(), 3);
    // Switching every alarm off must also clear the near-full and high states still active from
    // the last reading.
    alarms.setSettings(AlarmSettings{});
    EXPECT_FALSE(alarms.anyActive());
}

// Fed by the decoder: every power reply, in W, against the range the meter reported (the 20 W
// model: 200 mW, 2 W and 20 W).
class DecodedAlarms : public DataFixture {
protected:
    // GoogleTest calls only the most derived TearDown, so the fixture's own has to be called from
    // here.
    void TearDown() override {
        S::resetForTests();
        DataFixture::TearDown();
    }
    [[nodiscard]] std::vector<std::string> notifications() const {
        return program.notifier.messages();
    }
};

TEST_F(DecodedAlarms, EveryReadingIsComparedInWatts) {
    // Asserted because the readings below mean nothing if the settings are refused.
    ASSERT_TRUE(program.figures->setAlarmSettings(AlarmSettings{std::nullopt, 1.5, false}));
    feedLine("RA1");
    // Power replies are in mW and the settings in W: 1400 mW is 1.4 W, just under the line of 1.5
    // W, and the next reply, 1.52 W, is above it.
    feedLine("PO1400.00");
    feedLine("PO1520.00"); // not a display refresh at the medium rate: compared all the same
    EXPECT_EQ(notifications(), std::vector<std::string>{kAboveHigh + "1.52 W"});
    EXPECT_TRUE(program.figures->alarms().highActive());
}

TEST_F(DecodedAlarms, ARangeChangeMovesTheNearFullLine) {
    ASSERT_TRUE(program.figures->setAlarmSettings(kNearFull));
    feedLine("RA0");
    // 89.5 % of 200 mW, just short of the line.
    feedLine("PO179.00");
    EXPECT_EQ(program.figures->alarms().fullScale(), FullScale::Clear);
    feedLine("PO180.00"); // 90 % of 200 mW
    EXPECT_EQ(program.figures->alarms().fullScale(), FullScale::Near);
    feedLine("RA1");
    feedLine("PO180.00"); // 9 % of 2 W
    EXPECT_EQ(program.figures->alarms().fullScale(), FullScale::Clear);
    // 90 % of 2 W. It is told a second time because the 9 % reading before it had cleared the
    // alarm.
    feedLine("PO1800.00");
    EXPECT_EQ(program.figures->alarms().fullScale(), FullScale::Near);
    feedLine("PO2250.00"); // the readout shows OverFlow from 2.2 W
    EXPECT_EQ(program.figures->alarms().fullScale(), FullScale::Over);
    EXPECT_EQ(notifications(),
              (std::vector<std::string>{kNearFullText + "180.00 mW", kNearFullText + "1.80 W",
                                        kOverflowText + "2.25 W"}));
}

// 190 mW and 1900 mW are 95 % of the 200 mW and 2 W ranges and would be near full if those ranges
// were fixed. With automatic ranging a higher range follows, so the first to count is 18 W, 90 %
// of the top range.
TEST_F(DecodedAlarms, AutomaticRangingRunsFullOnlyInTheTopRange) {
    ASSERT_TRUE(program.figures->setAlarmSettings(kNearFull));
    feedLine("RA3");
    feedLine("PO190.00");
    feedLine("PO1900.00");
    EXPECT_EQ(program.figures->alarms().fullScale(), FullScale::Clear);
    feedLine("PO18000.00");
    EXPECT_EQ(program.figures->alarms().fullScale(), FullScale::Near);
}

// No range line is fed, so there is no full scale to compare with. The reading of 1.9 W still
// passes the high line of 1.5 W.
TEST_F(DecodedAlarms, WithoutARangeOnlyTheThresholdsCount) {
    ASSERT_TRUE(program.figures->setAlarmSettings(kAllOn));
    feedLine("PO1900.00");
    EXPECT_TRUE(program.figures->alarms().highActive());
    EXPECT_EQ(program.figures->alarms().fullScale(), FullScale::Clear);
}

// The same 1.9 W reading is fed twice, so holding is the only difference between being ignored and
// raising the alarm. Ending the run clears the alarm without a message, which leaves a single
// notification in total.
TEST_F(DecodedAlarms, HeldReadingsAreNoReadingsAndTheLinkGoingDownClearsQuietly) {
    ASSERT_TRUE(program.figures->setAlarmSettings(kHigh));
    feedLine("RA1");
    Global::meter().isHold = true;
    feedLine("PO1900.00");
    EXPECT_FALSE(program.figures->alarms().anyActive());
    Global::meter().isHold = false;
    feedLine("PO1900.00");
    EXPECT_TRUE(program.figures->alarms().highActive());
    data->endMeasurementRun();
    EXPECT_FALSE(program.figures->alarms().anyActive());
    EXPECT_EQ(notifications().size(), 1u);
}

// The readings are ones that would set off alarms if any were on: zero power, 99.5 % of the 200 mW
// range and 250 mW, which is over it. The empty store shows that the defaults are not written
// merely by running.
TEST_F(DecodedAlarms, NothingIsSavedOrNotifiedByDefault) {
    feedLine("RA0");
    for (const char* line : {"PO0.00", "PO199.00", "PO250.00", "PO1.00"})
        feedLine(line);
    EXPECT_EQ(program.figures->alarms().settings(), AlarmSettings{});
    EXPECT_FALSE(program.figures->alarms().anyActive());
    EXPECT_TRUE(notifications().empty());
    EXPECT_TRUE(store.isEmpty());
}

} // namespace
