#pragma once
#include "instrument.h"

#include <QCommandLineOption>
#include <QStringList>
#include <optional>

class QCommandLineParser;

// The built-in meters' options: --simulate, --simulate N or --simulate=N (N meters side by side)
// and --simulate-rate.
class SimulatorCommandLine {
public:
    SimulatorCommandLine();

    // Takes the N of "--simulate N" and "--simulate=N" out of `arguments` (the program's name
    // first), leaving a plain --simulate: the parser knows no optional values. A word after
    // --simulate is its N only when it is a whole number; anything else stays what it is.
    [[nodiscard]] QStringList withoutMeterCount(const QStringList& arguments);

    void addTo(QCommandLineParser& parser) const;
    // Refuses (status exit_status::kUsage) a meter count outside 1..4, a bad rate, or a rate
    // without --simulate.
    void read(const QCommandLineParser& parser, Instrument::Options& options) const;

    static constexpr int kMaxRate = 1000;

private:
    QCommandLineOption m_simulate;
    QCommandLineOption m_rate;
    std::optional<QString> m_meterCount; // as typed
};
