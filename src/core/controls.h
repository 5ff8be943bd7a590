#pragma once
#include "data_process.h"
#include "global.h"
#include "readout_units.h"
#include "run_marks.h"

#include <QString>

class Commands;
class ReadingFigures;
class StabilityTest;
struct StabilityTestSettings;

// Every action a user takes on the meter and the readout, each once with its checks (limits,
// link state) and what follows it (the re-query after a wavelength, the readout after Zero):
// the screens, the local API, the command line and any later interface call these. What changes
// how the readings are taken is told to the run's record as a "command" note with its time.
class Controls {
public:
    static constexpr int kFirstWavelengthNm = 400;
    static constexpr int kLastWavelengthNm = 1064;
    // The wavelength the program assumes until the meter reports its own.
    static constexpr int kDefaultWavelengthNm = kFirstWavelengthNm + Global::kStartWaveLengthIndex;
    // The meter is asked for its wavelength this long after it was set.
    static constexpr int kWavelengthQueryDelayMs = 100;

    enum class Outcome { Done, NotConnected, OutOfRange };
    struct Result {
        Outcome outcome = Outcome::Done;
        QString command; // the command sent to the meter, if any
        [[nodiscard]] bool done() const { return outcome == Outcome::Done; }
    };

    Controls(Data& data, ReadingFigures& figures, Commands& commands)
        : m_data(data), m_figures(figures), m_commands(commands) {}

    // Zero: the meter takes the present reading as zero; the readout shows "---" a moment
    // later. Without a link the user is told (a notification) and nothing is sent.
    Result zero();
    static constexpr int kAutomaticRange = 3;
    // Range 0, 1, 2 or 3 (automatic). Without a link nothing is sent, silently.
    Result setRange(int range);
    // The wavelength the meter corrects for, kFirstWavelengthNm..kLastWavelengthNm; the meter
    // is asked for it again kWavelengthQueryDelayMs later. Without a link nothing is sent.
    Result setWavelength(int nanometres);
    // The readout's refresh: every reading (1, fast), every 2nd (medium) or 3rd (slow).
    Result setRefreshDivider(int divider);
    // The refresh button: Medium -> Fast -> Slow -> Medium.
    void cycleRefreshRate();
    // Hold: while on, power lines are ignored completely.
    void setHold(bool on);
    // The statistics, the stability figures and the tuning peak start afresh (the home
    // screen's Clear).
    void clearStatistics();
    // The statistics, the figures and the chart start afresh, and with them a new run (the
    // chart's Clear).
    void clearStatisticsAndChart();

    void setReadoutUnit(ReadoutUnit unit);
    // Saved: the factor stays for the next start; ThisRun: it is not saved (a headless run's
    // --factor).
    enum class Keep { Saved, ThisRun };
    // False when `factor` is no valid factor (nothing changes then).
    bool setCorrectionFactor(double factor, Keep keep = Keep::Saved);
    // The session log and the outputs carry every reading (0) or one row per `seconds` (1 s to
    // 1 h) with the interval's mean, extremes, deviation and count, from the next run on. False
    // when `seconds` is neither (nothing changes then).
    bool setLoggingInterval(double seconds, Keep keep = Keep::Saved);
    // Triggered logging (triggered_rows.h): armed with a threshold above 0, the session log and
    // the outputs get only the runs that rise above it, each in a file of its own; 0 is off.
    // Applies at once. False when a value is out of its limits (nothing changes then).
    bool setTrigger(const TriggerSettings& trigger, Keep keep = Keep::Saved);
    // "Changes only": the session log and the outputs get a row only when the power changed by
    // more than `percent` (0: off, every row). False when out of its limits.
    bool setChangesOnly(double percent, Keep keep = Keep::Saved);
    // A mark at this moment of the run: the window's Mark, the API's mark and the command line's
    // --note. `text` is made fit for the session log's line (run_marks::cleanText; a caller
    // that can refuse a text checks run_marks::textProblem first); empty makes an untitled mark,
    // numbered. The session log gets "# mark: TEXT (at time)" and the charts redraw with it.
    RunMark addMark(const QString& text = {});
    // The command line's --note: a mark whose session log line keeps its "# note:" key, which
    // scripts reading the log may look for.
    RunMark addNote(const QString& text);
    // The user has seen the alarms that crossed their lines: the latched badge goes.
    void acknowledgeAlarms();
    // Show energy: the home and tuning screens show the delivered energy, or not; saved. False
    // when the store refused (the choice holds for this run).
    bool showEnergy(bool on);
    // Reset energy: the energy since the reset counts from zero again; the run's goes on.
    void resetEnergy();
    Data::ReferenceResult setReference();
    // The readout's averaging (reading_average.h): off, the last 1..1000 readings or the last
    // 0.1..3600 s; saved for the next start. A window outside those limits changes nothing and
    // gives OutOfRange (and a console line with the limits).
    Result setAveraging(const AveragingWindow& window);
    [[nodiscard]] const AveragingWindow& averaging() const { return m_data.averaging(); }
    // The guided stability test the controls start and stop (none: they do nothing).
    void setStabilityTest(StabilityTest* test) { m_stabilityTest = test; }
    // Starts it with the meter's identity, wavelength, range and factor frozen into it, and
    // notes it in the run's record. NotConnected without a link, OutOfRange for settings out
    // of their limits or while a test runs.
    Result startStabilityTest(const StabilityTestSettings& settings);
    // Ends the running test early (its report says so).
    void stopStabilityTest();
    // Restore Default: the display colours, alarms, readout choice, stability window and energy
    // line return to their defaults and their saved values go; the language in use stays until
    // the next start. False when the store refused to remove something (a console line says
    // what).
    bool restoreDefaults();

private:
    Data& m_data;
    ReadingFigures& m_figures;
    Commands& m_commands;
    StabilityTest* m_stabilityTest = nullptr;
};
