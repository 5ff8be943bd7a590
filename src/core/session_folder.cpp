/*
 * Works out the session log folder from the settings store on each call and keeps no copy here;
 * the folder is neither created nor checked for existence.
 */
#include "session_folder.h"
#include "logging.h"
#include "settings.h"

#include <QDir>
#include <QStandardPaths>

namespace session_folder {

QString defaultFolder(const QString& dataDirectory) {
    const QString base = dataDirectory.isEmpty()
                             ? QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
                             : dataDirectory;
    return QDir(base).filePath(QStringLiteral("sessions"));
}

QString current(const KeyValueStore& store, const QString& dataDirectory) {
    const QString saved = Settings(store).value(settings::sessionFolder);
    if (saved.isEmpty())
        return defaultFolder(dataDirectory);
    // A relative path would depend on the process's working directory, so the logs could land
    // somewhere else from one start to the next.
    if (!QDir::isAbsolutePath(saved)) {
        qCWarning(lcSettings) << "saved session folder" << saved
                              << "is not an absolute path; using the default";
        return defaultFolder(dataDirectory);
    }
    // Tidies the text only, without looking at the disk: "/data/./logs/../runs/" becomes
    // "/data/runs".
    return QDir::cleanPath(saved);
}

bool save(KeyValueStore& store, const QString& folder) {
    Settings saved(store);
    return folder.isEmpty() ? saved.reset(settings::sessionFolder)
                            : saved.set(settings::sessionFolder, QDir::cleanPath(folder));
}

} // namespace session_folder
