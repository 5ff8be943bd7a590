/*
 * Builds the MQTT topics from the meter's serial and the JSON payload of a reading.
 */
#include "mqtt_messages.h"
#include "reading.h"
#include "reading_schema.h"

#include <QJsonDocument>

namespace mqtt_messages {

namespace {
constexpr qsizetype kMaxLevelLength = 64;
} // namespace

QString topicLevel(const QString& serial) {
    // Trimmed before it is cut, so outer blanks do not use up the length; replacing one character
    // by one keeps it. " A/1+ " becomes "A_1_".
    QString level = serial.trimmed().left(kMaxLevelLength);
    for (QChar& c : level) {
        if (c == u'+' || c == u'#' || c == u'/' || c.category() == QChar::Other_Control)
            c = u'_';
    }
    // A blank serial would otherwise leave an empty level in the topic.
    return level.isEmpty() ? QStringLiteral("unknown") : level;
}

QString powerTopic(const QString& serial) {
    return QStringLiteral("korva/%1/power").arg(topicLevel(serial));
}

QString statusTopic(const QString& serial) {
    return QStringLiteral("korva/%1/status").arg(topicLevel(serial));
}

QByteArray readingPayload(const Reading& reading) {
    return QJsonDocument(reading_schema::json(reading)).toJson(QJsonDocument::Compact);
}

} // namespace mqtt_messages
