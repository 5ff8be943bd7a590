/*
 * Turns the program's arguments into a ProgramOptions, or into a text to print and the status to
 * end with. parseCommandLine() calls readProgramOptions(), which declares the options, parses
 * once, answers help and version, and then lets each group of options check and store its own
 * values. A bad value or combination goes to refuse(), whose UsageError parseCommandLine()
 * catches, so the first problem found is the one reported. endForCommandLine() then prints the
 * text and gives the exit status, or lets the program run on.
 */
#include "program_options.h"
#include "api_token.h"
#include "derive_options.h"
#include "headless_options.h"
#include "mqtt_rules.h"
#include "mqtt_secret_file.h"
#include "mqtt_settings.h"
#include "qt_options.h"
#include "screen_registry.h"
#include "settings.h"
#include "simulator_options.h"
#include "usage_error.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QHostAddress>
#include <QLoggingCategory>
#include <cstdio>
#include <cstring>

Q_LOGGING_CATEGORY(lcOptions, "korva.app.options")

namespace {
// Screens one may start connected on; calibration stays behind its password.
const QList<QPair<QString, int>>& startScreens() {
    // The order here is the order in which startScreen() lists the names when it refuses one. A
    // screen added here is accepted at once, but the help text of --connect-on-start names the
    // screens by hand and has to follow.
    static const QList<QPair<QString, int>> screens{{QStringLiteral("home"), HomePageIndex},
                                                    {QStringLiteral("chart"), ChartPageIndex}};
    return screens;
}

quint16 apiPort(const QString& text) {
    bool ok = false;
    const int port = text.toInt(&ok);
    // Read as an int so that a number too large for a port is still seen as such: "70000" is
    // refused here, while the cast alone would turn it into 4464. `ok` is false for an empty text,
    // for words and for numbers beyond an int.
    if (!ok || port < 1 || port > 65535)
        refuse(QStringLiteral("--api needs a port from 1 to 65535, not \"%1\".").arg(text));
    return quint16(port);
}

QString apiBind(const QString& text) {
    // The address is parsed just to check it; the text itself is passed on, and Instrument parses
    // it again. QHostAddress looks up no names, so "localhost" is refused. An empty text is
    // refused too, because in the options it stands for "not given".
    if (QHostAddress(text).isNull())
        refuse(QStringLiteral("--api-bind needs an IP address such as 127.0.0.1, not \"%1\".")
                   .arg(text));
    return text;
}

// The token itself goes no further than this function: the options carry its hash. When the file
// is refused, readFile() gives the reason in `why`.
QByteArray apiTokenHashFromFile(const QString& path) {
    QString why;
    const std::optional<QString> token = api_token::readFile(path, &why);
    if (!token)
        refuse(QStringLiteral("--api-token-file: %1").arg(why));
    return api_token::hash(*token);
}

// Also gets the port of --scpi=PORT, which spelledOut() has rewritten by then, so a bad one is
// refused under the name --scpi-port.
quint16 scpiPort(const QString& text) {
    bool ok = false;
    const int port = text.toInt(&ok);
    if (!ok || port < 1 || port > 65535)
        refuse(QStringLiteral("--scpi-port needs a port from 1 to 65535, not \"%1\".").arg(text));
    return quint16(port);
}

int startScreen(const QString& name) {
    // Collected during the search so that a refusal can list the names. The comparison is exact:
    // "Home" is refused.
    QStringList names;
    for (const auto& [screenName, index] : startScreens()) {
        if (screenName == name)
            return index;
        names << screenName;
    }
    // No return follows, so this function relies on refuse() not coming back. Both texts go into
    // one arg() call, which fills the places in a single pass: a "%1" typed by the user is shown
    // as typed.
    refuse(QStringLiteral("--connect-on-start needs one of %1, not \"%2\".")
               .arg(names.join(QStringLiteral(", ")), name));
}
struct MqttCommandLine {
    // The options are members so that the parser is given the same objects that mqttOptions()
    // later asks about, and each name is spelled in one place.
    QCommandLineOption broker{
        QStringLiteral("mqtt"),
        QStringLiteral(
            "Publish every reading to the MQTT broker at HOST[:PORT] (port 1883, 8883 "
            "with --mqtt-tls) on korva/<serial>/power (--mqtt-prefix), with "
            "<serial>/availability and <serial>/link beside it; overrides the Device screen's "
            "MQTT settings. A bad --mqtt* value ends the program with status 1."),
        QStringLiteral("HOST[:PORT]")};
    QCommandLineOption qos{QStringLiteral("mqtt-qos"),
                           QStringLiteral("0 (default): readings may be lost when the link breaks; "
                                          "1: the broker confirms every reading."),
                           QStringLiteral("0|1")};
    QCommandLineOption user{QStringLiteral("mqtt-user"),
                            QStringLiteral("User name for the MQTT broker."),
                            QStringLiteral("name")};
    QCommandLineOption passwordFile{
        QStringLiteral("mqtt-password-file"),
        QStringLiteral("Read the MQTT password from the first line of FILE, which only its owner "
                       "may read (safer than a password on the command line, which shows in ps); "
                       "any other file is refused with status 1."),
        QStringLiteral("FILE")};
    QCommandLineOption tls{QStringLiteral("mqtt-tls"),
                           QStringLiteral("Talk to the MQTT broker over TLS.")};
    QCommandLineOption caFile{
        QStringLiteral("mqtt-cafile"),
        QStringLiteral("Trust the certificate authorities in FILE (PEM) for --mqtt-tls instead of "
                       "the system's."),
        QStringLiteral("FILE")};

    QCommandLineOption prefix{
        QStringLiteral("mqtt-prefix"),
        QStringLiteral("Publish under PREFIX/<meter>/... instead of korva/<meter>/... (topic "
                       "levels without +, # or an empty level, at most 100 characters)."),
        QStringLiteral("PREFIX")};
    QCommandLineOption interval{
        QStringLiteral("mqtt-interval"),
        QStringLiteral("Publish at most one reading per SECONDS of the run (the latest as it falls "
                       "due; 0, the default: every reading; up to 3600)."),
        QStringLiteral("SECONDS")};
    // Either name sets the same option. Messages use the first, so --mqtt-ha-discovery without a
    // broker is refused as --mqtt-discovery.
    QCommandLineOption discovery{
        QStringList{QStringLiteral("mqtt-discovery"), QStringLiteral("mqtt-ha-discovery")},
        QStringLiteral("Announce the meter's power sensor to Home Assistant (MQTT discovery under "
                       "homeassistant/sensor/...).")};

    // Used both to declare the options and to catch those given without --mqtt. A new member has
    // to be listed here, or the parser will reject it as unknown.
    [[nodiscard]] QList<QCommandLineOption> all() const {
        return {broker, qos, user, passwordFile, tls, caFile, prefix, interval, discovery};
    }
};

// Without --mqtt the result is nullopt, which leaves the saved settings in force. With it, the
// result starts from a fresh MqttOptions: what the command line does not give keeps that type's
// default and is not filled in from the saved settings.
std::optional<MqttOptions> mqttOptions(const QCommandLineParser& parser,
                                       const MqttCommandLine& cl) {
    if (!parser.isSet(cl.broker)) {
        // An option that would have no effect is refused rather than ignored. The broker option is
        // in the list too, but is known to be unset here.
        for (const QCommandLineOption& option : cl.all()) {
            if (parser.isSet(option))
                refuse(QStringLiteral("--%1 goes with --mqtt HOST[:PORT].")
                           .arg(option.names().first()));
        }
        return std::nullopt;
    }
    MqttOptions options;
    options.enabled = true;
    QString why;
    if (!mqtt_settings::parseBrokerAddress(parser.value(cl.broker), options, &why))
        refuse(QStringLiteral("--mqtt: %1.").arg(why));
    if (parser.isSet(cl.qos)) {
        const QString qos = parser.value(cl.qos);
        // Compared as text, so "01" or "+1" is refused and toInt() below cannot fail.
        if (qos != QStringLiteral("0") && qos != QStringLiteral("1"))
            refuse(QStringLiteral("--mqtt-qos needs 0 or 1, not \"%1\".").arg(qos));
        options.qos = qos.toInt();
    }
    if (parser.isSet(cl.prefix)) {
        options.prefix = parser.value(cl.prefix);
        if (!mqtt_rules::checkPrefix(options.prefix, &why))
            refuse(QStringLiteral("--mqtt-prefix: %1.").arg(why));
    }
    if (parser.isSet(cl.interval)) {
        bool number = false;
        options.intervalS = parser.value(cl.interval).toDouble(&number);
        if (!number || !mqtt_rules::isInterval(options.intervalS))
            refuse(QStringLiteral("--mqtt-interval needs seconds from 0 to %1, not \"%2\".")
                       .arg(mqtt_rules::kMaxIntervalS)
                       .arg(parser.value(cl.interval)));
    }
    options.discovery = parser.isSet(cl.discovery);
    // value() gives an empty text for an option that was not set, so an absent user or CA file
    // needs no check of its own.
    options.user = parser.value(cl.user);
    options.tls = parser.isSet(cl.tls);
    options.caFile = parser.value(cl.caFile);
    // Has to follow the reading of --mqtt-tls above, since it tests the stored flag.
    if (!options.caFile.isEmpty() && !options.tls)
        refuse(QStringLiteral("--mqtt-cafile goes with --mqtt-tls."));
    // Comes last, so the password file is not opened unless the other MQTT options have passed.
    if (parser.isSet(cl.passwordFile)) {
        const auto password = readSecretFile(parser.value(cl.passwordFile), &why);
        if (!password)
            refuse(QStringLiteral("--mqtt-password-file: %1.").arg(why));
        options.password = *password;
    }
    return options;
}
} // namespace

namespace {
void readApiOptions(const QCommandLineParser& parser, const QList<QCommandLineOption>& apiOptions,
                    Application::Options& options) {
    // The options are taken by position: api, bind, token, token file. The list built in
    // readProgramOptions() has to keep this order, as the compiler cannot tell them apart.
    const QCommandLineOption& api = apiOptions[0];
    const QCommandLineOption& bind = apiOptions[1];
    const QCommandLineOption& token = apiOptions[2];
    const QCommandLineOption& tokenFile = apiOptions[3];
    const bool anyOther = parser.isSet(bind) || parser.isSet(token) || parser.isSet(tokenFile);
    // Returning here leaves apiPort at nullopt, so the choice saved in the settings decides
    // whether the API starts.
    if (!parser.isSet(api)) {
        if (anyOther)
            refuse(QStringLiteral("--api-bind, --api-token and --api-token-file go with --api."));
        return;
    }
    options.apiPort = apiPort(parser.value(api));
    if (parser.isSet(bind))
        options.apiBind = apiBind(parser.value(bind));
    // Checked before either token is read; otherwise the file's hash would silently replace that
    // of --api-token.
    if (parser.isSet(token) && parser.isSet(tokenFile))
        refuse(QStringLiteral("give either --api-token or --api-token-file, not both."));
    if (parser.isSet(token)) {
        // Blanks around the token are dropped before the test and before hashing, so " abc " and
        // "abc" give the same hash and a token of blanks alone is refused.
        if (parser.value(token).trimmed().isEmpty())
            refuse(QStringLiteral("--api-token needs a token that is not empty."));
        options.apiTokenHash = api_token::hash(parser.value(token).trimmed());
    }
    if (parser.isSet(tokenFile))
        options.apiTokenHash = apiTokenHashFromFile(parser.value(tokenFile));
}
} // namespace

namespace {
// --scpi [--scpi-port PORT] [--scpi-bind ADDRESS] [--scpi-token TOKEN | --scpi-token-file FILE]
struct ScpiCommandLine {
    // Declared without a value: otherwise the parser would take the word after a bare --scpi as
    // its port. spelledOut() deals with the form that has one.
    QCommandLineOption scpi{
        QStringLiteral("scpi"),
        QStringLiteral("Start the SCPI interface for VISA tools on 127.0.0.1 port 5025 "
                       "(TCPIP0::127.0.0.1::5025::SOCKET; docs/scpi.md). --scpi=PORT is "
                       "--scpi --scpi-port PORT.")};
    QCommandLineOption port{QStringLiteral("scpi-port"),
                            QStringLiteral("The SCPI port instead of 5025; with --scpi."),
                            QStringLiteral("port")};
    QCommandLineOption bind{
        QStringLiteral("scpi-bind"),
        QStringLiteral("Listen for SCPI on <address> instead of 127.0.0.1; needs --scpi-token "
                       "or --scpi-token-file, which clients send with SYST:AUTH first."),
        QStringLiteral("address")};
    QCommandLineOption token{
        QStringLiteral("scpi-token"),
        QStringLiteral("The token SCPI clients must send (SYST:AUTH \"token\") before any other "
                       "command. Other users can see it in the process list: prefer "
                       "--scpi-token-file."),
        QStringLiteral("token")};
    QCommandLineOption tokenFile{
        QStringLiteral("scpi-token-file"),
        QStringLiteral("Read the SCPI token from the first line of <file>, a regular file "
                       "readable by its owner only."),
        QStringLiteral("file")};

    // Read by the parser setup and by the check in read(), so a new SCPI option belongs here as
    // well.
    [[nodiscard]] QList<QCommandLineOption> all() const {
        return {scpi, port, bind, token, tokenFile};
    }

    // "--scpi=PORT" as "--scpi --scpi-port PORT": the parser knows no optional values.
    [[nodiscard]] static QStringList spelledOut(const QStringList& arguments) {
        // The equals sign is part of the match, so --scpi-port=5030 passes unchanged while
        // --scpi=5030 becomes --scpi --scpi-port 5030. A bare "--scpi=" yields an empty port,
        // which scpiPort() refuses.
        static const QString kWithPort = QStringLiteral("--scpi=");
        QStringList out;
        for (const QString& argument : arguments) {
            if (argument.startsWith(kWithPort))
                out << QStringLiteral("--scpi") << QStringLiteral("--scpi-port")
                    << argument.mid(kWithPort.size());
            else
                out << argument;
        }
        return out;
    }

    // Stores nothing when --scpi is absent, which leaves scpiPort at nullopt and the decision to
    // the saved settings.
    void read(const QCommandLineParser& parser, Application::Options& options) const {
        if (!parser.isSet(scpi)) {
            for (const QCommandLineOption& option : all()) {
                if (parser.isSet(option))
                    refuse(QStringLiteral("--%1 goes with --scpi.").arg(option.names().first()));
            }
            return;
        }
        // The port is set even when none was given, because a value in scpiPort is what starts the
        // interface.
        options.scpiPort =
            parser.isSet(port) ? scpiPort(parser.value(port)) : quint16(settings::kDefaultScpiPort);
        if (parser.isSet(token) && parser.isSet(tokenFile))
            refuse(QStringLiteral("give either --scpi-token or --scpi-token-file, not both."));
        if (parser.isSet(token)) {
            if (parser.value(token).trimmed().isEmpty())
                refuse(QStringLiteral("--scpi-token needs a token that is not empty."));
            options.scpiTokenHash = api_token::hash(parser.value(token).trimmed());
        }
        if (parser.isSet(tokenFile)) {
            QString why;
            const std::optional<QString> read = api_token::readFile(parser.value(tokenFile), &why);
            if (!read)
                refuse(QStringLiteral("--scpi-token-file: %1").arg(why));
            options.scpiTokenHash = api_token::hash(*read);
        }
        // Read after the tokens because the test below needs their hash: placed earlier, it would
        // refuse an address open to other computers even when a token was given.
        if (parser.isSet(bind)) {
            const QHostAddress address(parser.value(bind));
            if (address.isNull())
                refuse(QStringLiteral("--scpi-bind needs an IP address such as 127.0.0.1, not "
                                      "\"%1\".")
                           .arg(parser.value(bind)));
            if (!address.isLoopback() && options.scpiTokenHash.isEmpty())
                refuse(QStringLiteral("--scpi-bind %1 lets other computers in: give "
                                      "--scpi-token-file (or --scpi-token) too.")
                           .arg(parser.value(bind)));
            options.scpiBind = parser.value(bind);
        }
    }
};

// For help and version the text goes to `printed` and the returned options are just defaults, so
// the caller has to look at `printed` first. The pointer is written to without a check and must
// not be null.
ProgramOptions readProgramOptions(const QStringList& arguments, QString* printed) {
    QCommandLineParser parser;
    parser.setApplicationDescription(HeadlessCommandLine::description());
    parser.addHelpOption();
    parser.addVersionOption();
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
    const QCommandLineOption api(
        QStringLiteral("api"),
        QStringLiteral("Start the local HTTP and WebSocket API on <port> of 127.0.0.1 "
                       "(docs/api.md)."),
        QStringLiteral("port"));
    const QCommandLineOption apiBindOption(
        QStringLiteral("api-bind"),
        QStringLiteral("Listen on <address> instead of 127.0.0.1: other computers can then "
                       "read the meter (a warning is printed)."),
        QStringLiteral("address"));
    const QCommandLineOption apiToken(
        QStringLiteral("api-token"),
        QStringLiteral("Allow the API's commands with this bearer token. Other users can see it "
                       "in the process list: prefer --api-token-file."),
        QStringLiteral("token"));
    const QCommandLineOption apiTokenFile(
        QStringLiteral("api-token-file"),
        QStringLiteral("Read the bearer token from the first line of <file>, a regular file "
                       "readable by its owner only (safer than --api-token)."),
        QStringLiteral("file"));
    const QCommandLineOption quiet(
        QStringLiteral("quiet"), QStringLiteral("Say only warnings and errors on standard error."));
    const QCommandLineOption verbose(
        QStringLiteral("verbose"),
        QStringLiteral("Say everything on standard error, the program's debug lines too, and "
                       "every repeat of a line (by default repeats are summarised with their "
                       "count)."));
    SimulatorCommandLine simulator;
    simulator.addTo(parser);
    const DeriveCommandLine derive;
    derive.addTo(parser);
    // The parser has to know every option before parse(): one left out would be rejected as
    // unknown when the user gives it.
    parser.addOptions({connect, open, api, apiBindOption, apiToken, apiTokenFile, quiet, verbose});
    const HeadlessCommandLine headless;
    headless.addTo(parser);
    const MqttCommandLine mqtt;
    parser.addOptions(mqtt.all());
    const ScpiCommandLine scpi;
    parser.addOptions(scpi.all());
    // Two spellings the parser cannot take are rewritten first: the meter count by the simulator's
    // options, then --scpi=PORT. parse() is used rather than process(), which would end the
    // program by itself on an error; here the error text takes the same way as other refusals.
    if (!parser.parse(ScpiCommandLine::spelledOut(simulator.withoutMeterCount(arguments))))
        refuse(parser.errorText());
    // Answered before any value is checked, so --help works beside a bad port. An option the
    // parser does not know has already been refused above.
    if (parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("help-all"))) {
        // Read before any application object exists, the parser knows no program name.
        *printed = parser.helpText().replace(QStringLiteral("<executable_name>"),
                                             QStringLiteral("korva-laserpower"));
        if (parser.isSet(QStringLiteral("help-all")))
            *printed += qt_options::help();
        return {};
    }
    if (parser.isSet(QStringLiteral("version"))) {
        *printed = QStringLiteral("korva-laserpower %1\n").arg(QStringLiteral(KORVA_VERSION));
        return {};
    }
    // A word that belongs to no option is refused, not skipped: it may be the value of an option
    // that was forgotten or mistyped.
    if (const QStringList stray = parser.positionalArguments(); !stray.isEmpty())
        refuse(QStringLiteral("korva-laserpower takes no file or word without an option: \"%1\" "
                              "(--help lists the options).")
                   .arg(stray.first()));

    ProgramOptions options;
    if (parser.isSet(quiet) && parser.isSet(verbose))
        refuse(QStringLiteral("give either --quiet or --verbose, not both."));
    options.console = parser.isSet(quiet)     ? ConsoleLevel::Quiet
                      : parser.isSet(verbose) ? ConsoleLevel::Verbose
                                              : ConsoleLevel::Normal;
    simulator.read(parser, options.instrument);
    derive.read(parser, options.instrument);
    // Settled before the options that need a window, since --connect-on-start and --open are
    // refused in a headless run.
    options.headless = headless.headless(parser);
    if (parser.isSet(connect)) {
        if (options.headless)
            refuse(QStringLiteral("--connect-on-start shows a screen: a headless run has none."));
        options.instrument.connectOnStart = startScreen(parser.value(connect));
    }
    if (options.headless) {
        options.headlessRun = headless.read(parser);
        // Makes PlatformPorts choose the notifier that writes to the console.
        options.instrument.desktopNotifications = false;
    }
    if (parser.isSet(open)) {
        if (options.headless)
            refuse(QStringLiteral("--open shows a replay window: a headless run has none."));
        // Just the name is stored; the file is not opened or checked here.
        options.instrument.openFile = parser.value(open);
    }
    // The order in the braces is the one readApiOptions() takes the options apart by.
    readApiOptions(parser, {api, apiBindOption, apiToken, apiTokenFile}, options.instrument);
    options.instrument.mqtt = mqttOptions(parser, mqtt);
    scpi.read(parser, options.instrument);
    return options;
}
} // namespace

CommandLine parseCommandLine(const QStringList& arguments) {
    CommandLine result;
    try {
        // If this throws, result.options keeps its defaults, and the handler below fills in the
        // reason instead. Other exceptions pass through to the caller.
        result.options = readProgramOptions(arguments, &result.printed);
        if (!result.printed.isEmpty())
            result.outcome = CommandLine::Outcome::Print;
    } catch (const UsageError& error) {
        result.outcome = CommandLine::Outcome::Refused;
        result.printed = error.why;
    }
    return result;
}

// A returned number means the program ends with that status; nullopt means it runs on. Requested
// texts go to standard output, where they can be piped, while refusals go through the log as
// critical messages.
std::optional<int> endForCommandLine(const CommandLine& commandLine) {
    switch (commandLine.outcome) {
    case CommandLine::Outcome::Run:
        return std::nullopt;
    case CommandLine::Outcome::Print:
        std::fputs(commandLine.printed.toLocal8Bit().constData(), stdout);
        // Pushes the text out of the buffer before the caller gets the status to end with.
        std::fflush(stdout);
        return exit_status::kNormal;
    case CommandLine::Outcome::Refused:
        qCCritical(lcOptions).noquote() << commandLine.printed;
        return exit_status::kUsage;
    }
    // Reached if the outcome holds none of the listed values. The switch has no default, so a
    // compiler can warn when a new outcome is not handled.
    return exit_status::kUsage;
}
