#pragma once
#include "key_value_store.h"
#include "memory_store.h"

#include <QString>
#include <memory>

class QSettings;

// The saved settings: an INI file in the user's configuration directory (organisation "korva",
// application "laserpower": ~/.config/korva/laserpower.conf on Linux). It holds the calibration
// password's hash, so a file this store creates can be read by its owner only.
//
// When something other than a regular file sits at that place (a symbolic link, FIFO, device or
// directory), it is left untouched: reading a FIFO would hang the start, a device could feed
// endless data and writing through a link would rewrite its target. The settings of that run
// then live in memory only. A regular file that cannot be parsed is moved aside (the user is
// told), never overwritten.
class SettingsStore final : public KeyValueStore {
public:
    // The program's settings file (defaultFilePath()); the registry on Windows.
    SettingsStore();
    explicit SettingsStore(const QString& filePath);
    ~SettingsStore() override;
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    [[nodiscard]] std::optional<QString> read(const QString& key) const override;
    bool write(const QString& key, const QString& value) override;
    bool remove(const QString& key) override;

    [[nodiscard]] const QString& filePath() const { return m_filePath; }
    // True when the file was left untouched and this run's settings are kept in memory.
    [[nodiscard]] bool inMemoryOnly() const { return !m_settings; }
    // Where an unreadable settings file was moved at the start; empty when none was.
    [[nodiscard]] const QString& setAsidePath() const { return m_setAsidePath; }

    [[nodiscard]] static QString defaultFilePath();

private:
    // Creates the file owner-only before QSettings first writes it (QSettings' atomic save keeps
    // the mode of the file it replaces); false when the place no longer holds a regular file.
    [[nodiscard]] bool prepareFile() const;
    bool report(const char* what, const QString& key) const;
    void setAside();

    QString m_filePath;
    std::unique_ptr<QSettings> m_settings; // null: the settings live in m_memory
    MemoryStore m_memory;
    QString m_setAsidePath;
};
