#include "settings_store.h"
#include "logging.h"
#include "safe_file.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace {
enum class FileKind { Absent, Regular, Other };

// What sits at `path`, without following a symbolic link: a link is Other whatever it points
// at, and so are FIFOs, devices, sockets and directories.
FileKind fileKindAt(const QString& path) {
    const QFileInfo info(path);
    if (info.isSymLink())
        return FileKind::Other;
    if (!info.exists())
        return FileKind::Absent;
    return info.isFile() ? FileKind::Regular : FileKind::Other;
}

bool createOwnerOnly(const QString& path) {
    if (!safe_file::makeOwnerOnlyPath(QFileInfo(path).path()))
        return false;
    QFile file(path);
    // NewOnly: if something appeared there meanwhile, it is not opened.
    return file.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                     QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}
} // namespace

SettingsStore::SettingsStore() : SettingsStore(defaultFilePath()) {}

SettingsStore::SettingsStore(const QString& filePath) : m_filePath(filePath) {
    if (m_filePath.isEmpty()) {
        // The registry: no file whose place could hold something else.
        m_settings =
            std::make_unique<QSettings>(QStringLiteral("korva"), QStringLiteral("laserpower"));
        return;
    }
    // QSettings reads its file as soon as it is made: look at the place first.
    if (fileKindAt(m_filePath) == FileKind::Other) {
        qCWarning(lcSettings) << "the settings file" << m_filePath
                              << "is not a regular file; it is left untouched and the settings "
                                 "of this run are kept in memory only";
        return;
    }
    m_settings = std::make_unique<QSettings>(m_filePath, QSettings::IniFormat);
    // QSettings parses on first use: a read now tells whether the file can be parsed at all.
    (void)m_settings->allKeys();
    if (m_settings->status() == QSettings::FormatError)
        setAside();
}

void SettingsStore::setAside() {
    // A file QSettings cannot parse (binary junk, a crash's remains) would be overwritten by the
    // next saved setting: it is kept under a name that says so, and the defaults apply.
    m_settings.reset();
    const QString stamp =
        QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString aside = m_filePath + QStringLiteral(".unreadable-") + stamp;
    for (int copy = 2; QFileInfo::exists(aside) || QFileInfo(aside).isSymLink(); ++copy)
        aside = m_filePath + QStringLiteral(".unreadable-%1-%2").arg(stamp).arg(copy);
    if (!QFile::rename(m_filePath, aside)) {
        qCWarning(lcSettings) << "the settings file" << m_filePath
                              << "cannot be read nor moved aside; the settings of this run are "
                                 "kept in memory only";
        return;
    }
    m_setAsidePath = aside;
    qCWarning(lcSettings) << "the settings file" << m_filePath << "cannot be read; kept as" << aside
                          << "and the defaults apply";
    m_settings = std::make_unique<QSettings>(m_filePath, QSettings::IniFormat);
}

SettingsStore::~SettingsStore() = default;

QString SettingsStore::defaultFilePath() {
#ifdef Q_OS_WIN
    // Settings (and the calibration password hash) saved by earlier versions live in the
    // registry; they stay there.
    return {};
#else
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/korva/laserpower.conf");
#endif
}

std::optional<QString> SettingsStore::read(const QString& key) const {
    if (!m_settings)
        return m_memory.read(key);
    const QVariant value = m_settings->value(key);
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
    if (!m_settings)
        return m_memory.write(key, value);
    if (!prepareFile())
        return false;
    m_settings->setValue(key, value);
    m_settings->sync();
    return report("write", key);
}

bool SettingsStore::remove(const QString& key) {
    if (!m_settings)
        return m_memory.remove(key);
    if (!prepareFile())
        return false;
    m_settings->remove(key);
    m_settings->sync();
    return report("remove", key);
}

bool SettingsStore::prepareFile() const {
    if (m_filePath.isEmpty())
        return true;
    FileKind kind = fileKindAt(m_filePath);
    // If it cannot be made, another program may just have made it: look again.
    if (kind == FileKind::Absent)
        kind = createOwnerOnly(m_filePath) ? FileKind::Regular : fileKindAt(m_filePath);
    switch (kind) {
    case FileKind::Regular:
        return true;
    case FileKind::Absent:
        qCWarning(lcSettings) << "could not create the settings file" << m_filePath;
        return false;
    case FileKind::Other:
        break;
    }
    qCWarning(lcSettings) << "the settings file" << m_filePath
                          << "is no longer a regular file; it is left untouched";
    return false;
}

bool SettingsStore::report(const char* what, const QString& key) const {
    if (m_settings->status() == QSettings::NoError)
        return true;
    qCWarning(lcSettings) << "could not" << what << "the setting" << key << "in"
                          << m_settings->fileName();
    return false;
}
