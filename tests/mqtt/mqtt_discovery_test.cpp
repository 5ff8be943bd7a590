// Home Assistant's MQTT discovery config of the power sensor, and the reading payload.
#include "mqtt_messages.h"
#include "reading.h"
#include "reading_schema.h"
#include "session_log.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <gtest/gtest.h>

namespace {
// The configuration variables of an MQTT sensor and of its device, as Home Assistant documents
// them (home-assistant.io/integrations/sensor.mqtt/ and the "Discovery messages" section of
// home-assistant.io/integrations/mqtt/). A key outside these lists is ignored, or refused, by
// Home Assistant.
const QSet<QString> kSensorKeys = {
    QStringLiteral("availability_topic"),
    QStringLiteral("device"),
    QStringLiteral("device_class"),
    QStringLiteral("name"),
    QStringLiteral("object_id"),
    QStringLiteral("origin"),
    QStringLiteral("payload_available"),
    QStringLiteral("payload_not_available"),
    QStringLiteral("state_class"),
    QStringLiteral("state_topic"),
    QStringLiteral("suggested_display_precision"),
    QStringLiteral("unique_id"),
    QStringLiteral("unit_of_measurement"),
    QStringLiteral("value_template"),
};
// ConfigHoldsOnlyDocumentedFieldsAndAllItNeeds compares this set for equality with a device built
// from a full identity. A key added here must therefore also be sent by discoveryConfig, and a new
// key sent there must be listed here.
const QSet<QString> kDeviceKeys = {
    QStringLiteral("hw_version"), QStringLiteral("identifiers"), QStringLiteral("manufacturer"),
    QStringLiteral("model"),      QStringLiteral("name"),        QStringLiteral("serial_number"),
    QStringLiteral("sw_version"),
};
// An upper bound, unlike the two sets above: the origin may leave a key out but may not hold one
// that is missing here.
const QSet<QString> kOriginKeys = {QStringLiteral("name"), QStringLiteral("sw_version")};
// The power device class's units (W and kW in every Home Assistant that has the class).
const QSet<QString> kPowerUnits = {QStringLiteral("W"), QStringLiteral("kW")};

// A set makes the comparison independent of key order, and a failed EXPECT_EQ on it covers missing
// and surplus keys alike.
QSet<QString> keysOf(const QJsonObject& object) {
    // The list is kept in a variable because begin() and end() must come from the same list; two
    // calls of object.keys() would give iterators into two temporaries.
    const QStringList keys = object.keys();
    return QSet<QString>(keys.begin(), keys.end());
}
} // namespace

TEST(MqttDiscovery, ConfigHoldsOnlyDocumentedFieldsAndAllItNeeds) {
    const auto topics = mqtt_messages::topics(QStringLiteral("korva"), QStringLiteral("KP-0042"));
    // All four fields are filled, since an empty one may leave its key out of the device, as the
    // next test shows for the serial number.
    MeterIdentity identity;
    identity.model = QStringLiteral("LP-10");
    identity.serialNumber = QStringLiteral("KP-0042");
    identity.fwVersion = QStringLiteral("2.1");
    identity.hwVersion = QStringLiteral("B");
    const QJsonObject config =
        QJsonDocument::fromJson(
            mqtt_messages::discoveryConfig(topics, QStringLiteral("KP-0042"), identity))
            .object();
    // Text that is not valid JSON gives a null document and so an object without keys, which fails
    // here as well.
    EXPECT_EQ(keysOf(config), kSensorKeys);
    EXPECT_EQ(config.value(QStringLiteral("state_topic")).toString(),
              QStringLiteral("korva/KP-0042/power"));
    EXPECT_EQ(config.value(QStringLiteral("availability_topic")).toString(),
              QStringLiteral("korva/KP-0042/availability"));
    EXPECT_EQ(config.value(QStringLiteral("payload_available")).toString(),
              QString::fromLatin1(mqtt_messages::kOnline));
    EXPECT_EQ(config.value(QStringLiteral("payload_not_available")).toString(),
              QString::fromLatin1(mqtt_messages::kOffline));
    EXPECT_EQ(config.value(QStringLiteral("device_class")).toString(), QStringLiteral("power"));
    EXPECT_EQ(config.value(QStringLiteral("state_class")).toString(),
              QStringLiteral("measurement"));
    // Both units of the class are accepted here; the division by 1000 is pinned separately below,
    // where 12.5 mW gives 0.0125.
    EXPECT_TRUE(
        kPowerUnits.contains(config.value(QStringLiteral("unit_of_measurement")).toString()));
    // The template turns the payload's mW into the sensor's W.
    EXPECT_EQ(config.value(QStringLiteral("value_template")).toString(),
              QStringLiteral("{{ value_json.power_mW / 1000 }}"));
    // The id joins the prefix, the meter's id and the quantity, so two meters under one prefix get
    // different ids.
    EXPECT_EQ(config.value(QStringLiteral("unique_id")).toString(),
              QStringLiteral("korva_KP-0042_power"));

    const QJsonObject device = config.value(QStringLiteral("device")).toObject();
    EXPECT_EQ(keysOf(device), kDeviceKeys);
    EXPECT_EQ(device.value(QStringLiteral("serial_number")).toString(), identity.serialNumber);
    EXPECT_EQ(device.value(QStringLiteral("sw_version")).toString(), identity.fwVersion);
    EXPECT_EQ(device.value(QStringLiteral("model")).toString(), identity.model);
    // toString() gives an empty string for a JSON array, so this also requires the identifier to
    // be a single string.
    EXPECT_FALSE(device.value(QStringLiteral("identifiers")).toString().isEmpty());
    // QSet::contains with a set as its argument asks whether that whole set is included, which
    // makes this a subset test.
    EXPECT_TRUE(kOriginKeys.contains(keysOf(config.value(QStringLiteral("origin")).toObject())));
}

// The identity is default-constructed and the Bluetooth address takes the place of the serial as
// the id.
TEST(MqttDiscovery, AMeterThatSaidLittleStillHasADevice) {
    const QString address = QStringLiteral("AA:BB:CC:00:11:22");
    const auto topics = mqtt_messages::topics(QStringLiteral("korva"), address);
    const QJsonObject config =
        QJsonDocument::fromJson(mqtt_messages::discoveryConfig(topics, address, {})).object();
    const QJsonObject device = config.value(QStringLiteral("device")).toObject();
    // contains() looks at the key itself, so a serial_number sent with an empty value would fail
    // too.
    EXPECT_FALSE(device.contains(QStringLiteral("serial_number")));
    EXPECT_FALSE(device.value(QStringLiteral("name")).toString().isEmpty());
    // The colons of the address become underscores in the discovery topic, one for one.
    EXPECT_EQ(topics.discovery, "homeassistant/sensor/AA_BB_CC_00_11_22_power/config");
}

// The expected object comes from reading_schema::json, so a field added to the schema must reach
// the MQTT payload too. The unit is the one addition, and comparing whole objects catches any
// other difference.
TEST(MqttPayload, ParsedBackItIsTheSchemasObjectWithTheUnit) {
    Reading reading;
    reading.run = 1;
    reading.sequence = 3;
    reading.utcMs = 1'797'344'860'777;
    reading.payload = QStringLiteral("12.5");
    reading.rawMw = reading.powerMw = 12.5;
    reading.rangeCode = QStringLiteral("2");
    reading.wavelengthNm = 633;
    QJsonObject expected = reading_schema::json(reading);
    expected.insert(QStringLiteral("unit"), QStringLiteral("mW"));
    EXPECT_EQ(QJsonDocument::fromJson(mqtt_messages::readingPayload(reading)).object(), expected);
}
