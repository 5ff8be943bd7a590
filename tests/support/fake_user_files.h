#pragma once
// File dialogs that answer at once and a session log reading the test can feed or hold back.
#include "user_files.h"

#include <QStringList>
#include <functional>

class FakeUserFiles final : public UserFiles {
public:
    using Reader = std::function<LoadedSession(const QString& path, const std::atomic_bool* cancel,
                                               const std::function<void(double)>& progress)>;

    [[nodiscard]] QString saveFileName(QWidget*, const QString& proposed,
                                       const QString& filter) override {
        proposedSaves.append(proposed);
        lastFilter = filter;
        return saveAnswer;
    }
    [[nodiscard]] QString openFileName(QWidget*, const QString& directory,
                                       const QString&) override {
        openDirectories.append(directory);
        return openAnswer;
    }
    // Called on the replay windows' worker threads: `reader` must be safe there.
    [[nodiscard]] LoadedSession
    readSessionLog(const QString& path, const std::atomic_bool* cancel,
                   const std::function<void(double)>& progress) const override {
        return reader ? reader(path, cancel, progress) : ::readSessionLog(path, cancel, progress);
    }

    // --- Script: what the dialogs answer (empty: the user cancelled), how logs are read (empty:
    // the program's reader).
    QString saveAnswer;
    QString openAnswer;
    Reader reader;
    // --- Record
    QStringList proposedSaves;
    QString lastFilter;
    QStringList openDirectories;
};
