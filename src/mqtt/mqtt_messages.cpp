#include "mqtt_messages.h"
#include "reading_event.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>

namespace mqtt_messages {

namespace {
constexpr qsizetype kMaxLevelLength = 64;
} // namespace

QString topicLevel(const QString& serial) {
    QString level = serial.trimmed().left(kMaxLevelLength);
    for (QChar& c : level) {
        if (c == u'+' || c == u'#' || c == u'/' || c.category() == QChar::Other_Control)
            c = u'_';
    }
    return level.isEmpty() ? QStringLiteral("unknown") : level;
}

QString powerTopic(const QString& serial) {
    return QStringLiteral("korva/%1/power").arg(topicLevel(serial));
}

QString statusTopic(const QString& serial) {
    return QStringLiteral("korva/%1/status").arg(topicLevel(serial));
}

QByteArray readingPayload(const ReadingEvent& reading) {
    const QJsonObject object{
        {QStringLiteral("utc"),
         QDateTime::fromMSecsSinceEpoch(reading.utcMs, Qt::UTC).toString(Qt::ISODateWithMs)},
        {QStringLiteral("elapsed"), reading.elapsedS},
        {QStringLiteral("power_mW"), reading.powerMw},
        {QStringLiteral("range"), reading.rangeCode},
        {QStringLiteral("wavelength"), reading.wavelengthNm},
        {QStringLiteral("sequence"), static_cast<qint64>(reading.sequence)}};
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

} // namespace mqtt_messages
