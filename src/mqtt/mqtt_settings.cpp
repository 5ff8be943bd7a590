#include "mqtt_settings.h"
#include "key_value_store.h"
#include "mqtt_secret_file.h"
#include "settings_keys.h"

#include <QLoggingCategory>
#include <QRegularExpression>

Q_LOGGING_CATEGORY(lcMqttSettings, "korva.mqtt.settings")

namespace mqtt_settings {

namespace {
constexpr int kMaxPort = 65535;

bool isTrue(const KeyValueStore& store, const QString& key) {
    return store.read(key).value_or(QString()) == QStringLiteral("true");
}
} // namespace

bool parseBrokerAddress(const QString& text, MqttOptions& options, QString* why) {
    static const QRegularExpression address(
        QStringLiteral(R"(^(?:\[([0-9A-Fa-f:.]+)\]|([^\s:\[\]/]+))(?::(\d{1,5}))?$)"));
    const QRegularExpressionMatch match = address.match(text.trimmed());
    const int port = match.hasMatch() ? match.captured(3).toInt() : 0;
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
    MqttOptions options;
    options.enabled = isTrue(store, settings::kMqttEnabled);
    options.tls = isTrue(store, settings::kMqttTls);
    options.host = store.read(settings::kMqttHost).value_or(QString()).trimmed();
    options.user = store.read(settings::kMqttUser).value_or(QString());
    if (const auto port = store.read(settings::kMqttPort)) {
        bool ok = false;
        const int value = port->toInt(&ok);
        if (ok && value >= 1 && value <= kMaxPort)
            options.port = value;
        else
            qCWarning(lcMqttSettings).noquote()
                << "the saved MQTT port" << *port << "is not 1 to 65535; using the usual one";
    }
    if (options.enabled && options.host.isEmpty()) {
        qCWarning(lcMqttSettings) << "MQTT is switched on but no broker host is saved; not "
                                     "publishing";
        options.enabled = false;
    }
    const QString passwordFile = store.read(settings::kMqttPasswordFile).value_or(QString());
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
