#include "settings_store.h"
#include "logging.h"

SettingsStore::SettingsStore() : m_settings(QStringLiteral("korva"), QStringLiteral("laserpower")) {}

std::optional<QString> SettingsStore::read(const QString& key) const {
    const QVariant value = m_settings.value(key);
    if (!value.isValid())
        return std::nullopt;
    // A value that is not text (written by hand or by another program) reads as absent.
    if (!value.canConvert<QString>()) {
        qCWarning(lcSettings) << "saved setting" << key << "is not a text; using the default";
        return std::nullopt;
    }
    return value.toString();
}

bool SettingsStore::write(const QString& key, const QString& value) {
    m_settings.setValue(key, value);
    m_settings.sync();
    return report("write", key);
}

bool SettingsStore::remove(const QString& key) {
    m_settings.remove(key);
    m_settings.sync();
    return report("remove", key);
}

bool SettingsStore::report(const char* what, const QString& key) const {
    if (m_settings.status() == QSettings::NoError)
        return true;
    qCWarning(lcSettings) << "could not" << what << "the setting" << key << "in"
                          << m_settings.fileName();
    return false;
}
