/*
 * Builds the MQTT topic names and the compact JSON bodies for one meter from the arguments alone,
 * with no state kept between calls. topicLevel() cleans the id first, and both objectId() and
 * topics() build on its result, so an id is trimmed and cut in one place. An empty Topics is the
 * sign that there is no usable id yet. Field names come from reading_schema, which lets the
 * discovery template name the power field through the same schema that writes the readings.
 */
#include "mqtt_messages.h"
#include "reading.h"
#include "reading_schema.h"
#include "session_log.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace mqtt_messages {

namespace {
constexpr qsizetype kMaxLevelLength = 64;

QString schemaName(reading_schema::Field field) {
    // The view need not end in a zero byte, so its length is passed along with the pointer.
    const std::string_view name = reading_schema::name(field);
    return QString::fromLatin1(name.data(), qsizetype(name.size()));
}
} // namespace

QString topicLevel(const QString& id) {
    // Trimming comes before the cut, so blanks around the id use up none of the places. " AB/12 "
    // ends as "AB_12", and an id of blanks only ends empty.
    QString level = id.trimmed().left(kMaxLevelLength);
    for (QChar& c : level) {
        if (c == u'+' || c == u'#' || c == u'/' || c.category() == QChar::Other_Control)
            c = u'_';
    }
    return level;
}

QString objectId(const QString& id) {
    // Starting from the topic level keeps its trimming and length limit. Other characters are then
    // replaced one for one: "AA:BB" stays as it is in a topic level but becomes "AA_BB" here.
    QString level = topicLevel(id);
    for (QChar& c : level) {
        const bool plain = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') ||
                           (c >= u'0' && c <= u'9') || c == u'-' || c == u'_';
        if (!plain)
            c = u'_';
    }
    return level;
}

Topics topics(const QString& prefix, const QString& id) {
    const QString level = topicLevel(id);
    // Without this an empty id would give topics with an empty level, such as "korva//power".
    if (level.isEmpty())
        return {};
    const QByteArray base = (prefix + u'/' + level + u'/').toUtf8();
    // The values fill Topics in the order its members are declared. All of them are QByteArray, so
    // a changed order would still compile and publish under the wrong topics.
    return {base + "power", base + "availability", base + "link",
            QByteArray(kDiscoveryPrefix) + "/sensor/" + objectId(id).toUtf8() + "_power/config",
            base + "derived/"};
}

QByteArray derivedPayload(const Reading& value, const QString& channel, const QString& kindWord,
                          std::string_view unit) {
    QJsonObject object = reading_schema::derivedJson(value, unit);
    const std::string_view name = reading_schema::kChannelName;
    object.insert(QString::fromLatin1(name.data(), qsizetype(name.size())), channel);
    object.insert(QStringLiteral("kind"), kindWord);
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

void appendReadingPayload(QByteArray& out, const Reading& reading) {
    reading_schema::appendJson(out, reading, reading_schema::JsonUnit::Named);
}

QByteArray readingPayload(const Reading& reading) {
    QByteArray out;
    // Room for a payload of up to 256 bytes without growing the buffer while it is written.
    out.reserve(256);
    appendReadingPayload(out, reading);
    return out;
}

QByteArray discoveryConfig(const Topics& topics, const QString& id, const MeterIdentity& identity) {
    // Made from the same objectId() as the discovery topic, so the two change together or not at
    // all.
    const QString unique = QStringLiteral("korva_%1_power").arg(objectId(id));
    const QString model =
        identity.model.isEmpty() ? QStringLiteral("laser power meter") : identity.model;
    QJsonObject device{
        {QStringLiteral("identifiers"), QStringLiteral("korva_%1").arg(objectId(id))},
        {QStringLiteral("manufacturer"), QStringLiteral("KORVA")},
        {QStringLiteral("model"), model},
        {QStringLiteral("name"), QStringLiteral("%1 %2").arg(model, id)}};
    // A detail the meter has not told is left out of the object instead of being sent as an empty
    // string.
    if (!identity.serialNumber.isEmpty())
        device.insert(QStringLiteral("serial_number"), identity.serialNumber);
    if (!identity.fwVersion.isEmpty())
        device.insert(QStringLiteral("sw_version"), identity.fwVersion);
    if (!identity.hwVersion.isEmpty())
        device.insert(QStringLiteral("hw_version"), identity.hwVersion);
    const QJsonObject config{
        {QStringLiteral("name"), QStringLiteral("Laser power")},
        {QStringLiteral("unique_id"), unique},
        {QStringLiteral("object_id"), unique},
        {QStringLiteral("state_topic"), QString::fromUtf8(topics.power)},
        // The payload's power is in mW; Home Assistant's power sensors take W.
        {QStringLiteral("value_template"), QStringLiteral("{{ value_json.%1 / 1000 }}")
                                               .arg(schemaName(reading_schema::Field::PowerMw))},
        {QStringLiteral("device_class"), QStringLiteral("power")},
        {QStringLiteral("unit_of_measurement"), QStringLiteral("W")},
        {QStringLiteral("state_class"), QStringLiteral("measurement")},
        {QStringLiteral("suggested_display_precision"), 6},
        {QStringLiteral("availability_topic"), QString::fromUtf8(topics.availability)},
        {QStringLiteral("payload_available"), QString::fromLatin1(kOnline)},
        {QStringLiteral("payload_not_available"), QString::fromLatin1(kOffline)},
        {QStringLiteral("device"), device},
        {QStringLiteral("origin"),
         QJsonObject{{QStringLiteral("name"), QStringLiteral("korva-laserpower")},
                     {QStringLiteral("sw_version"), QStringLiteral(KORVA_VERSION)}}},
    };
    return QJsonDocument(config).toJson(QJsonDocument::Compact);
}

} // namespace mqtt_messages
