/*
 * Turns user input into the MqttOptions to publish with. A broker text is checked against one
 * pattern and split into host and port, while saved settings are copied field by field and then
 * checked for a missing host and a password file. Saved options are read only when the command
 * line gave none, and the two sources are never merged.
 */
#include "mqtt_settings.h"
#include "mqtt_secret_file.h"
#include "settings.h"

#include <QLoggingCategory>
#include <QRegularExpression>

Q_LOGGING_CATEGORY(lcMqttSettings, "korva.mqtt.settings")

namespace mqtt_settings {

namespace {
constexpr int kMaxPort = 65535;
} // namespace

bool parseBrokerAddress(const QString& text, MqttOptions& options, QString* why) {
    // An unbracketed host may not contain a colon, so a bare IPv6 address is refused. Five digits
    // at most keep toInt() from overflowing.
    static const QRegularExpression address(
        QStringLiteral(R"(^(?:\[([0-9A-Fa-f:.]+)\]|([^\s:\[\]/]+))(?::(\d{1,5}))?$)"));
    const QRegularExpressionMatch match = address.match(text.trimmed());
    const int port = match.hasMatch() ? match.captured(3).toInt() : 0;
    // Port 0 stands for "none given", so a typed 0 must be refused: "broker" gives 0, "[::1]:1883"
    // gives host ::1 and port 1883, "broker:0" and "broker:65536" fail with options untouched.
    if (!match.hasMatch() || port > kMaxPort || (match.hasCaptured(3) && port == 0)) {
        if (why)
            *why = QStringLiteral("\"%1\" is not HOST or HOST:PORT (port 1 to %2)")
                       .arg(text)
                       .arg(kMaxPort);
        return false;
    }
    options.host = match.captured(1).isEmpty() ? match.captured(2) : match.captured(1);
    options.port = port;
    return true;
}

MqttOptions load(const KeyValueStore& store) {
    const Settings saved(store);
    MqttOptions options;
    options.enabled = saved.value(settings::mqttEnabled);
    options.tls = saved.value(settings::mqttTls);
    options.host = saved.value(settings::mqttHost).trimmed();
    options.user = saved.value(settings::mqttUser);
    options.port = saved.value(settings::mqttPort);
    options.prefix = saved.value(settings::mqttPrefix);
    options.intervalS = saved.value(settings::mqttInterval);
    options.discovery = saved.value(settings::mqttDiscovery);
    if (options.enabled && options.host.isEmpty()) {
        qCWarning(lcMqttSettings) << "MQTT is switched on but no broker host is saved; not "
                                     "publishing";
        options.enabled = false;
    }
    const QString passwordFile = saved.value(settings::mqttPasswordFile);
    // Tested after the host check, so the password file is not opened when publishing is off.
    if (options.enabled && !passwordFile.isEmpty()) {
        QString why;
        if (const auto password = readSecretFile(passwordFile, &why))
            options.password = *password;
        else
            qCWarning(lcMqttSettings).noquote()
                << "MQTT password file refused:" << why << "- connecting without a password";
    }
    return options;
}

MqttOptions choose(const std::optional<MqttOptions>& commandLine, const KeyValueStore& store) {
    return commandLine ? *commandLine : load(store);
}

} // namespace mqtt_settings
