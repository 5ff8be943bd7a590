#include "program_options.h"
#include "mqtt_secret_file.h"
#include "mqtt_settings.h"
#include "screen_registry.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QLoggingCategory>
#include <cstdlib>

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
    std::exit(EXIT_FAILURE);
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
struct MqttCommandLine {
    QCommandLineOption broker{
        QStringLiteral("mqtt"),
        QStringLiteral("Publish every reading to the MQTT broker at HOST[:PORT] (port 1883, 8883 "
                       "with --mqtt-tls) on korva/<serial>/power; overrides the Device screen's "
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

    [[nodiscard]] QList<QCommandLineOption> all() const {
        return {broker, qos, user, passwordFile, tls, caFile};
    }
};

std::optional<MqttOptions> mqttOptions(const QCommandLineParser& parser,
                                       const MqttCommandLine& cl) {
    if (!parser.isSet(cl.broker)) {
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
        if (qos != QStringLiteral("0") && qos != QStringLiteral("1"))
            refuse(QStringLiteral("--mqtt-qos needs 0 or 1, not \"%1\".").arg(qos));
        options.qos = qos.toInt();
    }
    options.user = parser.value(cl.user);
    options.tls = parser.isSet(cl.tls);
    options.caFile = parser.value(cl.caFile);
    if (!options.caFile.isEmpty() && !options.tls)
        refuse(QStringLiteral("--mqtt-cafile goes with --mqtt-tls."));
    if (parser.isSet(cl.passwordFile)) {
        const auto password = readSecretFile(parser.value(cl.passwordFile), &why);
        if (!password)
            refuse(QStringLiteral("--mqtt-password-file: %1.").arg(why));
        options.password = *password;
    }
    return options;
}
} // namespace

Application::Options parseProgramOptions(const QApplication& app) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("KORVA Laser Power Meter"));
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
    parser.addOptions({simulate, rate, connect});
    const MqttCommandLine mqtt;
    parser.addOptions(mqtt.all());
    parser.process(app);

    Application::Options options;
    options.simulate = parser.isSet(simulate);
    if (parser.isSet(rate)) {
        if (!options.simulate)
            refuse(QStringLiteral("--simulate-rate sets the built-in meter: add --simulate."));
        options.simulatedRate = simulatedRate(parser.value(rate));
    }
    if (parser.isSet(connect))
        options.connectOnStart = startScreen(parser.value(connect));
    options.mqtt = mqttOptions(parser, mqtt);
    return options;
}
