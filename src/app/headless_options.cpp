/*
 * Turns the command line of a headless run into a HeadlessOptions, or refuses it with a message
 * naming the option at fault. The constructor sets up the options, addTo() registers them, and
 * once the parser has parsed, headless() tells whether the run is headless and read() converts the
 * values. The free functions check one value each, and read() calls them for options that were
 * given, so an option left out keeps its default in HeadlessOptions. The checks count on refuse()
 * not returning: the code after it uses the value as good.
 */
#include "headless_options.h"
#include "controls.h"
#include "interval_rows.h"
#include "readout_units.h"
#include "run_marks.h"
#include "usage_error.h"

#include "meter_set.h"
#include <QCommandLineParser>
#include <QCoreApplication>

#include <QLoggingCategory>
#include <QRegularExpression>
#include <cmath>

namespace {

QString validAddress(const QString& text) {
    // Five pairs of hex digits, each with its colon, then a sixth without one. Static, so the
    // pattern is compiled once however many addresses are checked.
    static const QRegularExpression kPattern(
        QStringLiteral("^([0-9A-Fa-f]{2}:){5}[0-9A-Fa-f]{2}$"));
    if (!kPattern.match(text).hasMatch())
        refuse(QStringLiteral("--address needs a Bluetooth address like C0:FF:EE:00:00:01, not "
                              "\"%1\".")
                   .arg(text));
    // One spelling for both cases of the hex digits, so that read() finds c0:ff:ee:00:00:01 and
    // C0:FF:EE:00:00:01 to be the same meter.
    return text.toUpper();
}

int durationMs(const QString& text) {
    bool ok = false;
    const double seconds = text.toDouble(&ok);
    if (!ok || !std::isfinite(seconds) || seconds <= 0 ||
        seconds > HeadlessCommandLine::kMaxDurationS)
        refuse(QStringLiteral("--duration needs seconds above 0 and at most %1, not \"%2\".")
                   .arg(HeadlessCommandLine::kMaxDurationS)
                   .arg(text));
    return int(std::llround(seconds * 1000.0));
}

qint64 count(const QString& text) {
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    // ok is false for text such as 2.5 or 1e6 and for a number beyond 64 bits, so these are
    // refused rather than cut down to some count.
    if (!ok || value < 1 || value > HeadlessCommandLine::kMaxCount)
        refuse(QStringLiteral("--count needs a whole number from 1 to %1, not \"%2\".")
                   .arg(HeadlessCommandLine::kMaxCount)
                   .arg(text));
    return value;
}
int wavelength(const QString& text) {
    bool ok = false;
    const int nanometres = text.toInt(&ok);
    // Both limits are themselves allowed, and the message takes them from the same constants as
    // the test.
    if (!ok || nanometres < Controls::kFirstWavelengthNm ||
        nanometres > Controls::kLastWavelengthNm)
        refuse(QStringLiteral("--wavelength needs whole nanometres from %1 to %2, not \"%3\".")
                   .arg(Controls::kFirstWavelengthNm)
                   .arg(Controls::kLastWavelengthNm)
                   .arg(text));
    return nanometres;
}

int range(const QString& text) {
    // The word has to match exactly: "AUTO" goes on to toInt(), fails there and is refused.
    if (text == QLatin1String("auto"))
        return Controls::kAutomaticRange;
    bool ok = false;
    const int value = text.toInt(&ok);
    // The automatic range is also the largest number accepted, so --range 3 and --range auto give
    // the same result.
    if (!ok || value < 0 || value > Controls::kAutomaticRange)
        refuse(
            QStringLiteral("--range needs auto, 0, 1, 2 or 3 (3 is auto), not \"%1\".").arg(text));
    return value;
}

double factor(const QString& text) {
    const std::optional<double> value = readout::parseFactor(text);
    if (!value)
        refuse(QStringLiteral("--factor needs a number from %1 to %2, not \"%3\".")
                   .arg(readout::kMinFactor)
                   .arg(readout::kMaxFactor)
                   .arg(text));
    // Valid because refuse() has already left the function when parseFactor() gave nothing;
    // reading an empty optional would be undefined.
    return *value;
}

double logInterval(const QString& text) {
    bool ok = false;
    const double seconds = text.toDouble(&ok);
    if (!ok || !IntervalRows::isInterval(seconds))
        refuse(QStringLiteral("--log-interval needs 0 (every reading) or seconds from 1 to 3600, "
                              "not \"%1\".")
                   .arg(text));
    return seconds;
}

QString note(const QString& text) {
    // A mark's text, by the rules of the window's and the API's marks.
    const QString trimmed = text.trimmed();
    // Tested after trimming, so a text of spaces counts as empty, and spaces around the note do
    // not count towards its length.
    if (trimmed.isEmpty() || !run_marks::textProblem(trimmed).isEmpty())
        refuse(QStringLiteral("--note needs a text of 1 to %1 characters on one line.")
                   .arg(run_marks::kMaxTextLength));
    return trimmed;
}
} // namespace

// A value name as third argument is what makes QCommandLineOption expect a value. --headless,
// --reconnect and --zero have none: they are flags, for which isSet() is the whole answer.
HeadlessCommandLine::HeadlessCommandLine()
    : m_headless(QStringLiteral("headless"),
                 QStringLiteral("Run without a window (no display needed): connect, record the "
                                "session log and print one line per reading on standard output "
                                "until --duration, --count, SIGINT or SIGTERM ends the run.")),
      m_format(QStringLiteral("format"),
               QStringLiteral("With --headless: csv (the session log's columns with a header "
                              "line, the default) or jsonl (one JSON object per line)."),
               QStringLiteral("csv|jsonl")),
      m_duration(QStringLiteral("duration"),
                 QStringLiteral("With --headless: end the run this many seconds after the meter "
                                "connected."),
                 QStringLiteral("seconds")),
      m_count(QStringLiteral("count"),
              QStringLiteral("With --headless: end the run after this many readings."),
              QStringLiteral("n")),
      m_address(QStringLiteral("address"),
                QStringLiteral("With --headless: connect to the meter at this Bluetooth address "
                               "instead of scanning for one. Given up to four times, the run "
                               "reads every meter named, each with its own session log, and "
                               "the output gains a meter column."),
                QStringLiteral("XX:XX:XX:XX:XX:XX")),
      m_reconnect(QStringLiteral("reconnect"),
                  QStringLiteral("With --headless: connect again after the link to the meter is "
                                 "lost (waits of 1, 2, 4, 8, 16, then 30 s), as the setting "
                                 "\"Reconnect automatically\" does; the setting is not "
                                 "changed.")),
      m_wavelength(QStringLiteral("wavelength"),
                   QStringLiteral("With --headless: set the meter's wavelength (%1 to %2 nm) as it "
                                  "connects, and again after each reconnection.")
                       .arg(Controls::kFirstWavelengthNm)
                       .arg(Controls::kLastWavelengthNm),
                   QStringLiteral("nm")),
      m_range(QStringLiteral("range"),
              QStringLiteral("With --headless: set the meter's range as it connects (auto or 3: "
                             "automatic; 0, 1, 2: the model's ranges from the smallest), and again "
                             "after each reconnection."),
              QStringLiteral("auto|0|1|2|3")),
      m_zero(QStringLiteral("zero"),
             QStringLiteral("With --headless: zero the meter once it first connects (no laser on "
                            "the sensor!).")),
      m_factor(QStringLiteral("factor"),
               QStringLiteral("With --headless: a correction factor for this run (the saved one "
                              "stays); power_mW is the corrected power."),
               QStringLiteral("F")),
      m_logInterval(QStringLiteral("log-interval"),
                    QStringLiteral("With --headless: one line and session log row per interval "
                                   "of this many seconds (1 to 3600) with the interval's mean, "
                                   "minimum, maximum, standard deviation and count; 0: every "
                                   "reading. For this run only (the saved one stays)."),
                    QStringLiteral("seconds")),
      m_sessionDirectory(QStringLiteral("session-dir"),
                         QStringLiteral("With --headless: write the session log into DIR (made "
                                        "for its owner only when missing) instead of the chosen "
                                        "session folder."),
                         QStringLiteral("DIR")),
      m_note(QStringLiteral("note"),
             QStringLiteral("With --headless: a mark with this text in the session log (a "
                            "'# note:' line with its time)."),
             QStringLiteral("text")) {}

// The one list of options that make sense only with --headless; addTo() registers from it and
// headless() refuses from it. A new option left out here would be neither known to the parser nor
// refused without --headless. The pointers lead into this object and are good as long as it lives.
QList<const QCommandLineOption*> HeadlessCommandLine::headlessOnly() const {
    return {&m_format, &m_duration, &m_count,  &m_address,     &m_reconnect,        &m_wavelength,
            &m_range,  &m_zero,     &m_factor, &m_logInterval, &m_sessionDirectory, &m_note};
}

// Has to run before the parser parses, as the parser knows just the options added to it.
void HeadlessCommandLine::addTo(QCommandLineParser& parser) const {
    parser.addOption(m_headless);
    for (const QCommandLineOption* option : headlessOnly())
        parser.addOption(*option);
}

bool HeadlessCommandLine::headless(const QCommandLineParser& parser) const {
    const bool on = parser.isSet(m_headless);
    // Without --headless these options would have no effect, so the first one found is refused by
    // name: --count 5 alone asks for --headless instead of opening a window that never stops at
    // five.
    if (!on) {
        for (const QCommandLineOption* option : headlessOnly()) {
            if (parser.isSet(*option))
                refuse(QStringLiteral("--%1 is an option of a headless run: add --headless.")
                           .arg(option->names().constFirst()));
        }
    }
    return on;
}

// The parser must have parsed by now. The options are checked in the order below, and the first
// bad one is the one reported.
HeadlessOptions HeadlessCommandLine::read(const QCommandLineParser& parser) const {
    HeadlessOptions options;
    // Csv is the default in HeadlessOptions, so "csv" passes both tests and changes nothing.
    if (parser.isSet(m_format)) {
        const QString format = parser.value(m_format);
        if (format == QLatin1String("jsonl"))
            options.format = HeadlessOptions::Format::Jsonl;
        else if (format != QLatin1String("csv"))
            refuse(QStringLiteral("--format needs csv or jsonl, not \"%1\".").arg(format));
    }
    if (parser.isSet(m_duration))
        options.durationMs = durationMs(parser.value(m_duration));
    if (parser.isSet(m_count))
        options.count = count(parser.value(m_count));
    // values() keeps the order of the command line. That order matters: the first address becomes
    // meter 0, and HeadlessRun finds a meter's address by its index.
    for (const QString& text : parser.values(m_address)) {
        const QString address = validAddress(text);
        // Compared after validAddress() has made the case uniform. Two entries for one meter would
        // otherwise ask for two links to it.
        if (options.addresses.contains(address))
            refuse(QStringLiteral("--address %1 is given twice.").arg(address));
        options.addresses << address;
    }
    // Checked after the loop, so a malformed or repeated address is reported ahead of there being
    // too many.
    if (options.addresses.size() > MeterSet::kMaxMeters)
        refuse(QStringLiteral("--address can be given at most %1 times (one per meter).")
                   .arg(MeterSet::kMaxMeters));
    options.reconnect = parser.isSet(m_reconnect);
    // Left out, the optional stays empty and HeadlessRun sends no wavelength, so the meter keeps
    // its own; the range below works the same way.
    if (parser.isSet(m_wavelength))
        options.wavelengthNm = wavelength(parser.value(m_wavelength));
    if (parser.isSet(m_range))
        options.range = range(parser.value(m_range));
    options.zero = parser.isSet(m_zero);
    if (parser.isSet(m_factor))
        options.factor = factor(parser.value(m_factor));
    if (parser.isSet(m_logInterval))
        options.logIntervalS = logInterval(parser.value(m_logInterval));
    // An empty folder, as from --session-dir "$UNSET", is refused because HeadlessRun takes an
    // empty sessionDirectory to mean that none was asked for.
    if (parser.isSet(m_sessionDirectory)) {
        options.sessionDirectory = parser.value(m_sessionDirectory);
        if (options.sessionDirectory.isEmpty())
            refuse(QStringLiteral("--session-dir needs a folder."));
    }
    if (parser.isSet(m_note))
        options.note = note(parser.value(m_note));
    return options;
}

// The statuses and the 10 s broker limit are written out as text. A change to exit_status or to
// HeadlessRun::kMqttStartLimitMs has to be made here as well.
QString HeadlessCommandLine::description() {
    return QStringLiteral(
        "KORVA Laser Power Meter\n"
        "\n"
        "Exit statuses:\n"
        "  0  normal end (window closed, --duration or --count reached, SIGINT, SIGTERM,\n"
        "     SIGHUP, or standard output closed by its reader as `| head` does)\n"
        "  1  unusable command line\n"
        "  2  headless: no Bluetooth adapter, or the adapter is off\n"
        "  3  another program owns the data directory and did not answer\n"
        "  4  headless: the scan ended without finding a meter\n"
        "  5  headless: connecting to the meter failed\n"
        "  6  headless: the link to the meter was lost (without --reconnect)\n"
        "  7  headless: another program owns the data directory\n"
        "  8  headless: the --api or --scpi port, the --mqtt broker (within 10 s), the\n"
        "     --session-dir folder or standard output cannot be used\n"
        "Statuses 2 and 4 to 8 come with one line on standard error saying why. A headless run "
        "prints readings only on standard output; console lines go to standard error. SIGINT, "
        "SIGTERM and SIGHUP end a run as closing the window does, every reading recorded; a "
        "SIGINT or SIGHUP ignored at start (nohup, a background job) stays ignored.");
}
