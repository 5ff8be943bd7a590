#include "mqtt_secret_file.h"
#include "owner_only_file.h"

std::optional<QString> readSecretFile(const QString& path, QString* why) {
    QString reason;
    const std::optional<QByteArray> line = owner_only_file::readFirstLine(path, &reason);
    // Spaces count in a password: the line is taken as it stands.
    if (line && line->isEmpty())
        reason = QStringLiteral("holds no password on its first line");
    if (!line || line->isEmpty()) {
        if (why)
            *why = QStringLiteral("%1 %2").arg(path, reason);
        return std::nullopt;
    }
    return QString::fromUtf8(*line);
}
