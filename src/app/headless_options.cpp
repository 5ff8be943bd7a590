#include "headless_options.h"
#include "usage_error.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <cmath>

namespace {

QString validAddress(const QString& text) {
    static const QRegularExpression kPattern(
        QStringLiteral("^([0-9A-Fa-f]{2}:){5}[0-9A-Fa-f]{2}$"));
    if (!kPattern.match(text).hasMatch())
        refuse(QStringLiteral("--address needs a Bluetooth address like C0:FF:EE:00:00:01, not "
                              "\"%1\".")
                   .arg(text));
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
    if (!ok || value < 1 || value > HeadlessCommandLine::kMaxCount)
        refuse(QStringLiteral("--count needs a whole number from 1 to %1, not \"%2\".")
                   .arg(HeadlessCommandLine::kMaxCount)
                   .arg(text));
    return value;
}
} // namespace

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
                               "instead of scanning for one."),
                QStringLiteral("XX:XX:XX:XX:XX:XX")),
      m_reconnect(QStringLiteral("reconnect"),
                  QStringLiteral("With --headless: connect again after the link to the meter is "
                                 "lost (waits of 1, 2, 4, 8, 16, then 30 s), as the setting "
                                 "\"Reconnect automatically\" does; the setting is not "
                                 "changed.")) {}

void HeadlessCommandLine::addTo(QCommandLineParser& parser) const {
    parser.addOptions({m_headless, m_format, m_duration, m_count, m_address, m_reconnect});
}

bool HeadlessCommandLine::headless(const QCommandLineParser& parser) const {
    const bool on = parser.isSet(m_headless);
    if (!on) {
        for (const QCommandLineOption* option :
             {&m_format, &m_duration, &m_count, &m_address, &m_reconnect}) {
            if (parser.isSet(*option))
                refuse(QStringLiteral("--%1 is an option of a headless run: add --headless.")
                           .arg(option->names().constFirst()));
        }
    }
    return on;
}

HeadlessOptions HeadlessCommandLine::read(const QCommandLineParser& parser) const {
    HeadlessOptions options;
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
    if (parser.isSet(m_address))
        options.address = validAddress(parser.value(m_address));
    options.reconnect = parser.isSet(m_reconnect);
    return options;
}

QString HeadlessCommandLine::description() {
    return QStringLiteral(
        "KORVA Laser Power Meter\n"
        "\n"
        "Exit statuses:\n"
        "  0  normal end (window closed, --duration or --count reached, SIGINT/SIGTERM)\n"
        "  1  unusable command line\n"
        "  2  headless: no Bluetooth adapter, or the adapter is off\n"
        "  3  another program owns the data directory and did not answer\n"
        "  4  headless: the scan ended without finding a meter\n"
        "  5  headless: connecting to the meter failed\n"
        "  6  headless: the link to the meter was lost (without --reconnect)\n"
        "  7  headless: another program owns the data directory\n"
        "Statuses 2 and 4 to 7 come with one line on standard error saying why. A headless run "
        "prints readings only on standard output; console lines go to standard error.");
}
