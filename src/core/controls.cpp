/*
 * Carries out the user's actions on the meter, the readout and the run, so that the same checks
 * apply whichever interface calls. Settings sent to the meter are checked for their limits first
 * and for the link second, then go out through Commands and are noted in the run's record. Readout
 * and statistics actions change Data or ReadingFigures directly and need no link. Where the
 * screens must follow, selectOuterSetState comes last, after the state it is to show has changed.
 */
#include "controls.h"
#include "command_helpers.h"
#include "commands.h"
#include "global.h"
#include "reading_figures.h"
#include "screen_registry.h"
#include "settings_keys.h"
#include "stability_test.h"

namespace {
// Shared by the noteRun calls below, so that the actions they record stand under one key.
const QByteArray kCommand("command");
} // namespace

Controls::Result Controls::zero() {
    // setZero returns nothing, so the link state is read here, before the call, to tell the caller
    // how it went.
    const bool connected = Global::meter().isConnected;
    // Without a link this tells the user so.
    m_commands.setZero();
    if (!connected)
        return {Outcome::NotConnected, {}};
    m_data.noteRun(kCommand, QStringLiteral("zero"));
    return {Outcome::Done, Command::zero};
}

// A wrong value gives OutOfRange even without a link. The link is checked before sendString
// because that would notify the user, while this refusal is left to the caller. Range 1 sends SRA1
// and is noted as range=1; range 3 sends SRA3 and is noted as range=auto. Done means the command
// was handed over for writing, not that the meter has confirmed it.
Controls::Result Controls::setRange(int range) {
    if (range < 0 || range > 3)
        return {Outcome::OutOfRange, {}};
    if (!Global::meter().isConnected)
        return {Outcome::NotConnected, {}};
    const QString command = Command::setRange(range);
    m_commands.sendString(command);
    m_data.noteRun(kCommand, range == kAutomaticRange ? QStringLiteral("range=auto")
                                                      : QStringLiteral("range=%1").arg(range));
    return {Outcome::Done, command};
}

Controls::Result Controls::setWavelength(int nanometres) {
    if (nanometres < kFirstWavelengthNm || nanometres > kLastWavelengthNm)
        return {Outcome::OutOfRange, {}};
    if (!Global::meter().isConnected)
        return {Outcome::NotConnected, {}};
    const QString command = Command::setWavelength(nanometres);
    m_commands.sendString(command);
    // Asks the meter what it now uses: 532 sends SWA0532, then CWA 100 ms later. The query goes
    // out as the program's own, so its failure raises no notification of its own.
    m_commands.sendStringDelay(Command::queryWavelength, kWavelengthQueryDelayMs);
    m_data.noteRun(kCommand, QStringLiteral("wavelength_nm=%1").arg(nanometres));
    return {Outcome::Done, command};
}

Controls::Result Controls::setRefreshDivider(int divider) {
    if (divider < 1 || divider > 3)
        return {Outcome::OutOfRange, {}};
    // Counting restarts with the new divider, so readings counted under the old one do not shorten
    // the first interval.
    m_data.refreshCount = 0;
    m_data.refreshDivider = divider;
    m_data.initRefreshLabel();
    m_data.noteRun(kCommand, QStringLiteral("refresh_divider=%1").arg(divider));
    selectOuterSetState();
    // The default result is Done with an empty command, as nothing is sent to the meter.
    return {};
}

void Controls::cycleRefreshRate() {
    m_commands.setRefresh();
    // Read after setRefresh has stepped the divider, so the note names the new rate: from medium
    // (2) it says refresh_divider=1.
    m_data.noteRun(kCommand, QStringLiteral("refresh_divider=%1").arg(m_data.refreshDivider));
    selectOuterSetState();
}

void Controls::setHold(bool on) {
    Global::meter().isHold = on;
    m_data.noteRun(kCommand, on ? QStringLiteral("hold=on") : QStringLiteral("hold=off"));
    selectOuterSetState();
}

RunMark Controls::addMark(const QString& text) {
    RunMark mark = m_data.markRun(text);
    selectOuterSetState();
    return mark;
}

RunMark Controls::addNote(const QString& text) {
    // The key is the only difference from addMark, which leaves it to markRun's default.
    RunMark mark = m_data.markRun(text, QByteArrayLiteral("note"));
    selectOuterSetState();
    return mark;
}

void Controls::acknowledgeAlarms() {
    m_figures.alarms().acknowledge();
    selectOuterSetState();
}

bool Controls::showEnergy(bool on) {
    const bool saved = m_figures.setEnergyShown(on);
    // Redrawn even when saving failed, because the choice still holds for this run.
    selectOuterSetState();
    return saved;
}

void Controls::resetEnergy() {
    m_figures.energy().resetSinceMark();
    selectOuterSetState();
}

void Controls::clearStatistics() {
    // The extremes restart empty rather than at 10000 / -100 mW, so that a laser above 10 W
    // still gets a minimum after Clear.
    m_data.resetStatistics();
    m_figures.reset();
    selectOuterSetState();
}

void Controls::clearStatisticsAndChart() {
    // Said in the run that ends here.
    m_data.noteRun(kCommand, QStringLiteral("clear"));
    m_data.resetStatistics();
    m_figures.reset();
    m_data.clearChartData();
    selectOuterSetState();
}

void Controls::setReadoutUnit(ReadoutUnit unit) {
    m_data.setReadoutUnit(unit);
}

bool Controls::setCorrectionFactor(double factor, Keep keep) {
    if (!m_data.setCorrectionFactor(factor, keep == Keep::Saved))
        return false;
    // Noted only once the factor is accepted. Ten significant digits keep 1.2345678 whole, where
    // the default of six would record 1.23457.
    m_data.noteRun(kCommand, QStringLiteral("correction_factor=%1").arg(factor, 0, 'g', 10));
    return true;
}

bool Controls::setLoggingInterval(double seconds, Keep keep) {
    return m_data.setLoggingInterval(seconds, keep == Keep::Saved);
}

bool Controls::setTrigger(const TriggerSettings& trigger, Keep keep) {
    const bool done = m_data.setTrigger(trigger, keep == Keep::Saved);
    if (done)
        selectOuterSetState(); // the window shows the trigger's state
    return done;
}

bool Controls::setChangesOnly(double percent, Keep keep) {
    const bool done = m_data.setChangesOnly(percent, keep == Keep::Saved);
    if (done)
        selectOuterSetState();
    return done;
}

Data::ReferenceResult Controls::setReference() {
    return m_data.setReferenceFromReading();
}

Controls::Result Controls::setAveraging(const AveragingWindow& window) {
    // Compared before setAveraging replaces the current window; afterwards the two would be equal
    // and no change would be noted. Setting the same window again succeeds without a note.
    const bool changes = window != m_data.averaging();
    if (!m_data.setAveraging(window))
        return {Outcome::OutOfRange, {}};
    // The log keeps every reading; the note says what the readout showed from here on.
    if (changes)
        m_data.noteRun(kCommand, QStringLiteral("averaging=") + averagingText(window));
    selectOuterSetState();
    return {};
}

bool Controls::restoreDefaults() {
    Global::powerDigitalColor = settings::kDefaultDigitalColor;
    Global::powerProgressColor = settings::kDefaultProgressColor;
    Global::powerChartColor = settings::kDefaultChartColor;
    // A failure is remembered rather than returned, so the remaining defaults are still restored.
    // For the same reason removeSavedKey stands left of the && below: with `ok` first, a failure
    // here would skip it.
    bool ok = m_figures.setAlarmSettings({});
    m_figures.restoreDefaultDisplay();
    // W/mW, factor 1 and no reference, and none of them saved.
    m_data.restoreReadoutDefaults();
    // The saved language goes too, but the language in use stays until the next start.
    ok = m_data.removeSavedKey() && ok;
    selectOuterSetState();
    return ok;
}

Controls::Result Controls::startStabilityTest(const StabilityTestSettings& settings) {
    // OutOfRange also covers a missing test object and a test already running, so a second start
    // cannot disturb the first.
    if (!m_stabilityTest || !settings.valid() || m_stabilityTest->running())
        return {Outcome::OutOfRange, {}};
    if (!Global::meter().isConnected)
        return {Outcome::NotConnected, {}};
    StabilityTestMeter meter;
    meter.identity = m_data.meterIdentity();
    // The index counts nanometres from 400: index 132 means 532 nm.
    meter.wavelengthNm = Global::meter().waveLengthIndex + kFirstWavelengthNm;
    meter.rangeCode = m_data.rangeCode;
    meter.correctionFactor = m_data.readout().factor;
    m_stabilityTest->start(settings, meter);
    m_data.noteRun(kCommand, QStringLiteral("stability_test=start warm_up_s=%1 duration_s=%2 "
                                            "interval_s=%3")
                                 .arg(settings.warmUpS)
                                 .arg(settings.durationS)
                                 .arg(settings.intervalS));
    return {};
}

void Controls::stopStabilityTest() {
    // Without a running test nothing happens, so repeated calls leave no stray stop notes in the
    // record.
    if (m_stabilityTest && m_stabilityTest->running()) {
        m_data.noteRun(kCommand, QStringLiteral("stability_test=stop"));
        m_stabilityTest->stop();
    }
}
