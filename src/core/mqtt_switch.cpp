/*
 * Moves the MQTT choice between the key-value store and one struct, going through the typed
 * settings in both directions. Saving first loads the present choice and then touches only the
 * entries that differ from it, so an unchanged choice writes nothing. Each entry is handled on its
 * own, and the result tells whether all of them went through.
 */
#include "mqtt_switch.h"
#include "settings.h"

namespace mqtt_choice {

MqttChoice load(const KeyValueStore& store) {
    const Settings saved(store);
    MqttChoice choice;
    choice.publishing = saved.value(settings::mqttEnabled);
    choice.host = saved.value(settings::mqttHost);
    choice.port = saved.value(settings::mqttPort);
    choice.user = saved.value(settings::mqttUser);
    choice.passwordFile = saved.value(settings::mqttPasswordFile);
    choice.tls = saved.value(settings::mqttTls);
    choice.prefix = saved.value(settings::mqttPrefix);
    choice.intervalS = saved.value(settings::mqttInterval);
    choice.discovery = saved.value(settings::mqttDiscovery);
    return choice;
}

namespace {
// Off, an empty text and port 0 are the defaults: nothing is kept for them.
template <typename T> bool keep(Settings& saved, const Setting<T>& setting, const T& value) {
    // Resetting rather than writing the default means that going back to it, say from TLS on to
    // off, removes the entry.
    return value == setting.fallback ? saved.reset(setting) : saved.set(setting, value);
}
} // namespace

bool save(KeyValueStore& store, const MqttChoice& choice) {
    const MqttChoice before = load(store);
    Settings saved(store);
    const int port = settings::isPort(choice.port) ? choice.port : 0;
    // In the lines below, ok stands last in each && chain so that keep still runs after an earlier
    // entry has failed; put first, it would skip the remaining entries.
    bool ok = true;
    if (choice.publishing != before.publishing)
        ok = keep(saved, settings::mqttEnabled, choice.publishing) && ok;
    if (choice.host != before.host)
        ok = keep(saved, settings::mqttHost, choice.host) && ok;
    if (port != before.port)
        ok = keep(saved, settings::mqttPort, port) && ok;
    if (choice.user != before.user)
        ok = keep(saved, settings::mqttUser, choice.user) && ok;
    if (choice.passwordFile != before.passwordFile)
        ok = keep(saved, settings::mqttPasswordFile, choice.passwordFile) && ok;
    if (choice.tls != before.tls)
        ok = keep(saved, settings::mqttTls, choice.tls) && ok;
    // The check comes before keep, so an unusable prefix leaves the stored one as it was and turns
    // the result false.
    if (choice.prefix != before.prefix)
        ok = settings::isMqttPrefix(choice.prefix) &&
             keep(saved, settings::mqttPrefix, choice.prefix) && ok;
    if (choice.intervalS != before.intervalS)
        ok = settings::isMqttInterval(choice.intervalS) &&
             keep(saved, settings::mqttInterval, choice.intervalS) && ok;
    if (choice.discovery != before.discovery)
        ok = keep(saved, settings::mqttDiscovery, choice.discovery) && ok;
    return ok;
}

} // namespace mqtt_choice
