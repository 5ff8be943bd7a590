// The user's actions, each one core call with its limits, its link check and what follows it,
// as the screens and the local API both use them.
#include "controls.h"
#include "data_fixture.h"
#include "l10n.h"
#include "readout_settings.h"
#include "settings_keys.h"

namespace {

// Calls the control layer as a screen would and follows each action to its effects: the commands
// sent, the notes given to the run's record, the saved settings and the screen rebuilds. A
// NoteWatch subscribed to the reading feed collects the notes during each test. The fixture starts
// with the link up, and tests that need it down clear the flag in Global themselves. Later steps,
// such as the second query after a wavelength change, appear only once the clock is advanced.
// Tests of saved choices restart the program on the same store, to see what a next start would
// read.
class ControlsTest : public DataFixture {
protected:
    void SetUp() override {
        DataFixture::SetUp();
        Global::meter().isConnected = true;
        // The returned handle has to be kept, since the subscription is held through it.
        watching = data->readings().subscribe(watch);
    }
    void TearDown() override {
        // Ends the subscription before the base fixture is torn down, while the feed it came from
        // is still there.
        watching.reset();
        DataFixture::TearDown();
    }
    // Bound once, to the object that exists when the fixture is built; a test that restarts the
    // program goes through program.controls afterwards.
    Controls& controls = *program.controls;
    NoteWatch watch;
    ReadingFeed::Subscription watching;
};

// One action with what is expected of it: connected is the outcome with the link up, sent lists
// all its commands in order, and note is the text after "command: " in the record. Refused actions
// leave the last two empty.
struct MeterAction {
    const char* name;
    std::function<Controls::Result(Controls&)> act;
    Controls::Outcome connected;
    QStringList sent;      // without a link nothing is sent
    const char* note = ""; // what the run's record is told when it was sent
};

class MeterActions : public ControlsTest, public ::testing::WithParamInterface<MeterAction> {};

// Each action runs with the link up and, if it is expected to succeed, once more with it down. The
// second run must return NotConnected and leave neither a command nor a note, so the record does
// not list changes that never reached the meter.
TEST_P(MeterActions, CheckTheirLimitsAndTheLink) {
    const MeterAction& a = GetParam();
    const Controls::Result result = a.act(controls);
    EXPECT_EQ(result.outcome, a.connected);
    // 200 ms is enough for the wavelength query that follows 100 ms after the change.
    clock.advance(200);
    EXPECT_EQ(program.sentCommands(), a.sent);
    // An action refused for its limits has sent nothing, so there is no command or note to
    // compare.
    if (a.connected != Controls::Outcome::Done)
        return;
    // The result names only the first command: for the wavelength that is SWA0532, not the CWA
    // that follows by itself.
    EXPECT_EQ(result.command, a.sent.value(0));
    EXPECT_EQ(watch.notes, QStringList{QStringLiteral("command: ") + QLatin1String(a.note)});

    // Clears what the first run left, so that the empty lists below speak for the second run
    // alone.
    program.written.clear();
    watch.notes.clear();
    Global::meter().isConnected = false;
    EXPECT_EQ(a.act(controls).outcome, Controls::Outcome::NotConnected);
    clock.advance(200);
    EXPECT_TRUE(program.sentCommands().isEmpty());
    EXPECT_TRUE(watch.notes.isEmpty()) << watch.notes.join(' ').toStdString();
}

// The limits are tried from both sides where it matters: 400 nm passes and 399 does not, so the
// lower bound is included, and 1065 is refused at the top. Wavelengths are padded to four digits,
// 532 becoming SWA0532. Range 3 is noted as auto and 4 is refused.
INSTANTIATE_TEST_SUITE_P(
    Actions, MeterActions,
    ::testing::Values(MeterAction{"Range",
                                  [](Controls& c) { return c.setRange(1); },
                                  Controls::Outcome::Done,
                                  {"SRA1"},
                                  "range=1"},
                      MeterAction{"AutomaticRange",
                                  [](Controls& c) { return c.setRange(3); },
                                  Controls::Outcome::Done,
                                  {"SRA3"},
                                  "range=auto"},
                      MeterAction{"RangeBeyond",
                                  [](Controls& c) { return c.setRange(4); },
                                  Controls::Outcome::OutOfRange,
                                  {}},
                      // The meter is asked for the wavelength again, 100 ms later.
                      MeterAction{"Wavelength",
                                  [](Controls& c) { return c.setWavelength(532); },
                                  Controls::Outcome::Done,
                                  {"SWA0532", "CWA"},
                                  "wavelength_nm=532"},
                      MeterAction{"LowestWavelength",
                                  [](Controls& c) { return c.setWavelength(400); },
                                  Controls::Outcome::Done,
                                  {"SWA0400", "CWA"},
                                  "wavelength_nm=400"},
                      MeterAction{"WavelengthBelow",
                                  [](Controls& c) { return c.setWavelength(399); },
                                  Controls::Outcome::OutOfRange,
                                  {}},
                      MeterAction{"WavelengthAbove",
                                  [](Controls& c) { return c.setWavelength(1065); },
                                  Controls::Outcome::OutOfRange,
                                  {}},
                      MeterAction{"Zero",
                                  [](Controls& c) { return c.zero(); },
                                  Controls::Outcome::Done,
                                  {"SZE"},
                                  "zero"}),
    [](const auto& info) { return std::string(info.param.name); });

// A headless run's --factor holds for that run only; the screens' choice is kept for the next
// start. Both, the Hold button and a mark reach the run's record.
TEST_F(ControlsTest, ChangesOfHowReadingsAreTakenAndMarksReachTheRecord) {
    ASSERT_TRUE(controls.setCorrectionFactor(2.5, Controls::Keep::ThisRun));
    EXPECT_EQ(data->readout().factor, 2.5);
    // The factor is in use, but the store still loads 1.0. Without the Keep argument, as in the
    // next call, the choice is saved too.
    EXPECT_EQ(readout_settings::load(store).factor, 1.0);
    ASSERT_TRUE(controls.setCorrectionFactor(0.5));
    EXPECT_EQ(readout_settings::load(store).factor, 0.5);
    // A factor of zero is refused, and the list of notes below has no entry for it.
    EXPECT_FALSE(controls.setCorrectionFactor(0.0));
    controls.setHold(true);
    controls.setHold(false);
    controls.addMark(QStringLiteral("beam A"));
    EXPECT_EQ(watch.notes,
              (QStringList{QStringLiteral("command: correction_factor=2.5"),
                           QStringLiteral("command: correction_factor=0.5"),
                           QStringLiteral("command: hold=on"), QStringLiteral("command: hold=off"),
                           QStringLiteral("mark: beam A")}));
}

TEST_F(ControlsTest, ZeroWithoutALinkTellsTheUser) {
    Global::meter().isConnected = false;
    EXPECT_EQ(controls.zero().outcome, Controls::Outcome::NotConnected);
    // The caller gets the outcome and the user gets one message; a second one for the same press
    // would fail here.
    EXPECT_EQ(program.notifier.messages(),
              std::vector<std::string>{S::current().faildSendData().toStdString()});
}

TEST_F(ControlsTest, TheRefreshRateNeedsNoLinkAndCyclesMediumFastSlow) {
    Global::meter().isConnected = false;
    ASSERT_TRUE(controls.setRefreshDivider(3).done());
    EXPECT_EQ(data->refreshDivider, 3);
    EXPECT_EQ(Global::meter().refreshLabel, S::current().refreshL());
    // A refused divider changes nothing: the 3 set before is still in use.
    EXPECT_EQ(controls.setRefreshDivider(0).outcome, Controls::Outcome::OutOfRange);
    EXPECT_EQ(data->refreshDivider, 3);
    controls.cycleRefreshRate(); // Slow -> Medium
    EXPECT_EQ(data->refreshDivider, 2);
    controls.cycleRefreshRate(); // Medium -> Fast
    EXPECT_EQ(data->refreshDivider, 1);
}

TEST_F(ControlsTest, RestoreDefaultsPutsBackColoursAlarmsReadoutWindowAndEnergyLine) {
    // The colour in use and the saved one are set separately, because the reset has to undo both.
    Global::powerChartColor = 0xFF112233;
    ASSERT_TRUE(data->setDisplayColor(settings::kChartColor, 0xFF112233));
    ASSERT_TRUE(program.figures->setAlarmSettings(AlarmSettings{0.5, std::nullopt, true}));
    ASSERT_TRUE(controls.setCorrectionFactor(2.0));
    ASSERT_TRUE(program.figures->setStabilityWindow(StabilityWindow::Seconds600));
    ASSERT_TRUE(controls.showEnergy(true));
    EXPECT_TRUE(controls.restoreDefaults());
    EXPECT_EQ(Global::powerChartColor, settings::kDefaultChartColor);
    // Defaults are restored by removing the entry, not by writing the default value, so the store
    // reads as if no choice had been made.
    EXPECT_EQ(store.read(settings::kChartColor), std::nullopt);
    EXPECT_EQ(program.figures->alarms().settings(), AlarmSettings{});
    EXPECT_EQ(data->readout(), ReadoutChoice{});
    EXPECT_EQ(program.figures->stability().windowLength(), StabilityWindow::Seconds60);
    EXPECT_FALSE(program.figures->energyShown());
    EXPECT_EQ(store.read(settings::kShowEnergy), std::nullopt);
}

// Off until switched on; the choice is saved for the next start and rebuilds the screen at once.
TEST_F(ControlsTest, ShowEnergyIsOffAtFirstAndSavedForTheNextStart) {
    FakeScreen& home = showScreen();
    EXPECT_FALSE(program.figures->energyShown());
    EXPECT_TRUE(controls.showEnergy(true));
    EXPECT_TRUE(program.figures->energyShown());
    EXPECT_EQ(store.read(settings::kShowEnergy), QStringLiteral("true"));
    EXPECT_EQ(home.rebuilds, 1);
    program.restart();
    EXPECT_TRUE(program.figures->energyShown());
    // Goes through the pointer, since the fixture's controls reference was bound before the
    // restart.
    EXPECT_TRUE(program.controls->showEnergy(false));
    program.restart();
    EXPECT_FALSE(program.figures->energyShown());
    // An unusable saved text is said on the console and leaves it off.
    store.write(settings::kShowEnergy, QStringLiteral("maybe"));
    program.restart();
    EXPECT_FALSE(program.figures->energyShown());
    EXPECT_TRUE(console.contains(QStringLiteral("showEnergy")));
}

// Reset energy: the energy since the reset starts again from zero, whether or not it is shown
// and with or without a link; the run's own goes on.
TEST_F(ControlsTest, ResetEnergyRestartsTheSumSinceTheResetOnly) {
    FakeScreen& home = showScreen();
    Global::meter().isConnected = false;
    feedLine("RA3");
    // Eleven readings enclose ten intervals of 0.1 s: 0.5 W for 1.0 s makes 0.5 J. The first
    // reading adds nothing, as no earlier one opens an interval.
    for (int i = 0; i <= 10; ++i) { // 500 mW for 1 s
        feedLine("PO500");
        clock.advance(100);
    }
    const EnergyMeter& energy = program.figures->energy();
    ASSERT_NEAR(energy.sinceResetJoules(), 0.5, 1e-9);
    // Taken just before the reset, so rebuilds that happened earlier do not count.
    const int rebuilds = home.rebuilds;
    controls.resetEnergy();
    EXPECT_EQ(energy.sinceResetJoules(), 0.0);
    EXPECT_NEAR(energy.runJoules(), 0.5, 1e-9);
    EXPECT_EQ(home.rebuilds, rebuilds + 1);
    // The loop left the clock 100 ms past its last reading. That interval is added only when this
    // reading closes it, after the reset, so both sums grow by 0.5 W × 0.1 s = 0.05 J.
    feedLine("PO500"); // 0.1 s more
    EXPECT_NEAR(energy.sinceResetJoules(), 0.05, 1e-9);
    EXPECT_NEAR(energy.runJoules(), 0.55, 1e-9);
}

// avgCount shows whether a reading was taken in: the one during Hold is dropped and not kept for
// later, so the count after release is 1 and not 2.
TEST_F(ControlsTest, HoldIgnoresPowerLinesUntilReleased) {
    feedLine("RA3");
    controls.setHold(true);
    feedLine("PO5");
    EXPECT_EQ(data->avgCount, 0);
    controls.setHold(false);
    feedLine("PO5");
    EXPECT_EQ(data->avgCount, 1);
}
} // namespace
