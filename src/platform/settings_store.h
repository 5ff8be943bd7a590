#pragma once
#include "key_value_store.h"

#include <QSettings>

// The saved settings in the platform's native store (organisation "korva", application
// "laserpower").
class SettingsStore final : public KeyValueStore {
public:
    SettingsStore();
    [[nodiscard]] std::optional<QString> read(const QString& key) const override;
    bool write(const QString& key, const QString& value) override;
    bool remove(const QString& key) override;

private:
    bool report(const char* what, const QString& key) const;
    mutable QSettings m_settings;
};
