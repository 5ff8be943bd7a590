#pragma once
#include <QByteArray>
#include <QString>
#include <string_view>

struct MeterIdentity;
struct Reading;

// Topics and payloads of what the program publishes, under a prefix ("korva" unless
// --mqtt-prefix says otherwise; mqtt_rules.h says which are accepted) and the meter's id (its
// serial, or its Bluetooth address when it never says its serial).
namespace mqtt_messages {

// The meter's id as one topic level: '+', '#', '/' and control characters become '_', at most
// 64 characters; empty when nothing is left (no id yet).
[[nodiscard]] QString topicLevel(const QString& id);
// The id as Home Assistant's discovery wants an object id: only [A-Za-z0-9_-].
[[nodiscard]] QString objectId(const QString& id);

// The topics of one meter, made once when its id is known.
struct Topics {
    QByteArray power;        // <prefix>/<id>/power: one reading (or row) per message
    QByteArray availability; // <prefix>/<id>/availability: online / offline, retained
    QByteArray link;         // <prefix>/<id>/link: connected / lost / closed, retained
    QByteArray discovery;    // homeassistant/sensor/<id>_power/config, retained
    // <prefix>/<id>/derived/: followed by a derived channel's number (from 0), one value per
    // message; published under the first meter's id.
    QByteArray derived;
    [[nodiscard]] bool isEmpty() const { return power.isEmpty(); }
    [[nodiscard]] QByteArray derivedChannel(int channel) const {
        return derived + QByteArray::number(channel);
    }
};
[[nodiscard]] Topics topics(const QString& prefix, const QString& id);

// The reading under the schema's names with "unit":"mW", compact JSON.
void appendReadingPayload(QByteArray& out, const Reading& reading);
[[nodiscard]] QByteArray readingPayload(const Reading& reading);
// A derived channel's value: {"channel":name,"elapsed_s":..,"kind":"ratio","run":..,
// "sequence":..,"time_utc":..,"unit":"","value":..}, compact JSON.
[[nodiscard]] QByteArray derivedPayload(const Reading& value, const QString& channel,
                                        const QString& kindWord, std::string_view unit);

// Home Assistant's MQTT discovery of the power sensor: a sensor in W (HA's power device class
// takes W and kW), from the power topic's power_mW, available while availability says online.
[[nodiscard]] QByteArray discoveryConfig(const Topics& topics, const QString& id,
                                         const MeterIdentity& identity);
inline constexpr char kDiscoveryPrefix[] = "homeassistant";

// Availability (retained; "offline" is also the last will).
inline constexpr char kOnline[] = "online";
inline constexpr char kOffline[] = "offline";
// The link to the meter (retained): ready, gone away, closed by the user or the program.
inline constexpr char kLinkConnected[] = "connected";
inline constexpr char kLinkLost[] = "lost";
inline constexpr char kLinkClosed[] = "closed";

} // namespace mqtt_messages
