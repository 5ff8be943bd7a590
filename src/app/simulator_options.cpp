/*
 * Turns the command line's simulator switches into instrument options. The parser cannot take an
 * optional value, so the work runs in a fixed order: the meter count is first cut out of the raw
 * arguments and kept as typed, the parser then sees a plain switch, and the last step joins its
 * result with the kept count. Range checks wait for that last step, and a bad value throws
 * UsageError through refuse().
 */
#include "simulator_options.h"
#include "simulated_meter_bank.h"
#include "usage_error.h"

#include <QCommandLineParser>
#include <QRegularExpression>

namespace {
const QString kSimulate = QStringLiteral("--simulate");
const QString kSimulateWithCount = QStringLiteral("--simulate=");
// Everything after it is a word, not an option.
const QString kEndOfOptions = QStringLiteral("--");

// Digits alone count, so "-2" or "two" after --simulate stays a separate argument, while "0" or
// "99" is taken as a count and refused later by its range.
bool isWholeNumber(const QString& text) {
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    return digits.match(text).hasMatch();
}

int meterCount(const QString& text) {
    bool ok = false;
    const int count = text.toInt(&ok);
    // toInt also fails on an empty text (from "--simulate=") and on overflow, so both end here.
    if (!ok || count < 1 || count > SimulatedMeterBank::kMaxMeters)
        refuse(QStringLiteral("--simulate needs a number of meters from 1 to %1, not \"%2\".")
                   .arg(SimulatedMeterBank::kMaxMeters)
                   .arg(text));
    return count;
}

int readingRate(const QString& text) {
    bool ok = false;
    const int rate = text.toInt(&ok);
    if (!ok || rate < 1 || rate > SimulatorCommandLine::kMaxRate)
        refuse(QStringLiteral("--simulate-rate needs a whole number from 1 to %1, not \"%2\".")
                   .arg(SimulatorCommandLine::kMaxRate)
                   .arg(text));
    return rate;
}
} // namespace

// Only the rate names a value, so the parser takes the word after it; --simulate is a plain flag.
SimulatorCommandLine::SimulatorCommandLine()
    : m_simulate(QStringLiteral("simulate"),
                 QStringLiteral("Use the built-in simulated meter instead of the Bluetooth "
                                "adapter. --simulate N (or --simulate=N) starts N meters side by "
                                "side, 1 to %1.")
                     .arg(SimulatedMeterBank::kMaxMeters)),
      m_rate(QStringLiteral("simulate-rate"),
             QStringLiteral("Power readings per second of each built-in meter (1 to %1, default "
                            "10); with --simulate.")
                 .arg(kMaxRate),
             QStringLiteral("n")) {}

QStringList SimulatorCommandLine::withoutMeterCount(const QStringList& arguments) {
    QStringList out;
    bool options = true;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (i == 0 || !options) {
            out << argument;
            continue;
        }
        if (argument == kEndOfOptions) {
            options = false;
            out << argument;
        } else if (argument.startsWith(kSimulateWithCount)) {
            m_meterCount = argument.mid(kSimulateWithCount.size());
            out << kSimulate;
        } else if (argument == kSimulate && i + 1 < arguments.size() &&
                   isWholeNumber(arguments[i + 1])) {
            // Stepping past the number keeps it from the parser: "--simulate 3 x" becomes
            // "--simulate x" with "3" kept. A later count replaces an earlier one.
            m_meterCount = arguments[++i];
            out << kSimulate;
        } else {
            out << argument;
        }
    }
    return out;
}

void SimulatorCommandLine::addTo(QCommandLineParser& parser) const {
    parser.addOptions({m_simulate, m_rate});
}

void SimulatorCommandLine::read(const QCommandLineParser& parser,
                                Instrument::Options& options) const {
    // With "--simulate-rate --simulate 3" the parser takes "--simulate" as the rate, so the flag
    // is unset though a count was kept.
    options.simulate = parser.isSet(m_simulate);
    // A count whose --simulate the parser read as the value of the option before it.
    if (m_meterCount && !options.simulate)
        refuse(QStringLiteral("--simulate with a number of meters stands where the option "
                              "before it needs its value."));
    if (m_meterCount)
        options.simulatedMeters = meterCount(*m_meterCount);
    if (parser.isSet(m_rate)) {
        if (!options.simulate)
            refuse(QStringLiteral("--simulate-rate sets the built-in meter: add --simulate."));
        options.simulatedRate = readingRate(parser.value(m_rate));
    }
}
