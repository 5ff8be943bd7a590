#include "program_options.h"
#include "headless_options.h"
#include "screen_registry.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QLoggingCategory>
#include <cstdlib>
#include <cstring>

Q_LOGGING_CATEGORY(lcOptions, "korva.app.options")

namespace {
constexpr int kMaxSimulatedRate = 1000;

// Screens one may start connected on; calibration stays behind its password.
const QList<QPair<QString, int>>& startScreens() {
    static const QList<QPair<QString, int>> screens{{QStringLiteral("home"), HomePageIndex},
                                                    {QStringLiteral("chart"), ChartPageIndex}};
    return screens;
}

[[noreturn]] void refuse(const QString& why) {
    qCCritical(lcOptions).noquote() << why;
    std::exit(exit_status::kUsage);
}

int simulatedRate(const QString& text) {
    bool ok = false;
    const int rate = text.toInt(&ok);
    if (!ok || rate < 1 || rate > kMaxSimulatedRate)
        refuse(QStringLiteral("--simulate-rate needs a whole number from 1 to %1, not \"%2\".")
                   .arg(kMaxSimulatedRate)
                   .arg(text));
    return rate;
}

int startScreen(const QString& name) {
    QStringList names;
    for (const auto& [screenName, index] : startScreens()) {
        if (screenName == name)
            return index;
        names << screenName;
    }
    refuse(QStringLiteral("--connect-on-start needs one of %1, not \"%2\".")
               .arg(names.join(QStringLiteral(", ")), name));
}
} // namespace

bool wantsHeadless(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--headless") == 0)
            return true;
    }
    return false;
}

ProgramOptions parseProgramOptions(const QCoreApplication& app) {
    QCommandLineParser parser;
    parser.setApplicationDescription(HeadlessCommandLine::description());
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption simulate(
        QStringLiteral("simulate"),
        QStringLiteral("Use the built-in simulated meter instead of the Bluetooth adapter."));
    const QCommandLineOption rate(
        QStringLiteral("simulate-rate"),
        QStringLiteral("Power readings per second of the built-in meter (1 to %1, default 10); "
                       "with --simulate.")
            .arg(kMaxSimulatedRate),
        QStringLiteral("n"));
    const QCommandLineOption connect(
        QStringLiteral("connect-on-start"),
        QStringLiteral("Connect at once, as the connect button does, and show <screen>: home or "
                       "chart."),
        QStringLiteral("screen"));
    const QCommandLineOption open(
        QStringLiteral("open"),
        QStringLiteral("Open a session log in a replay window once the program shows; a file "
                       "that cannot be read is named in a message there."),
        QStringLiteral("file"));
    parser.addOptions({simulate, rate, connect, open});
    const HeadlessCommandLine headless;
    headless.addTo(parser);
    parser.process(app);

    ProgramOptions options;
    options.instrument.simulate = parser.isSet(simulate);
    if (parser.isSet(rate)) {
        if (!options.instrument.simulate)
            refuse(QStringLiteral("--simulate-rate sets the built-in meter: add --simulate."));
        options.instrument.simulatedRate = simulatedRate(parser.value(rate));
    }
    options.headless = headless.headless(parser);
    if (parser.isSet(connect)) {
        if (options.headless)
            refuse(QStringLiteral("--connect-on-start shows a screen: a headless run has none."));
        options.instrument.connectOnStart = startScreen(parser.value(connect));
    }
    if (options.headless) {
        options.headlessRun = headless.read(parser);
        options.instrument.desktopNotifications = false;
    }
    if (parser.isSet(open)) {
        if (options.headless)
            refuse(QStringLiteral("--open shows a replay window: a headless run has none."));
        options.instrument.openFile = parser.value(open);
    }
    return options;
}
