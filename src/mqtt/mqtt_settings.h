#pragma once
#include "mqtt_options.h"

#include <QString>
#include <optional>

class KeyValueStore;

namespace mqtt_settings {

// "host", "host:port" or "[v6 address]:port" into options.host and options.port; false with
// `why` set when the text is no such address.
bool parseBrokerAddress(const QString& text, MqttOptions& options, QString* why);

// The Device screen's MQTT settings (settings_keys.h). A password file that is refused or a
// bad value gives a console line; publishing goes on without that value.
[[nodiscard]] MqttOptions load(const KeyValueStore& store);

// What Application publishes with: the command line's options when it named a broker,
// otherwise the saved ones.
[[nodiscard]] MqttOptions choose(const std::optional<MqttOptions>& commandLine,
                                 const KeyValueStore& store);

} // namespace mqtt_settings
