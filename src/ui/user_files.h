#pragma once
#include "session_log_reader.h"

#include <QString>
#include <atomic>
#include <functional>

class QWidget;

// How the window reaches the user's files: the file dialogs of the exports and of the replay,
// and the reading of a session log for a replay window. The program uses Qt's dialogs and
// readSessionLog (QtUserFiles); the tests answer at once or slow the reading down.
class UserFiles {
public:
    virtual ~UserFiles() = default;
    // A file to write, proposed as `proposed`, of the type `filter`; empty: the user cancelled.
    [[nodiscard]] virtual QString saveFileName(QWidget* parent, const QString& proposed,
                                               const QString& filter) = 0;
    // A file to read, starting in `directory`; empty: the user cancelled.
    [[nodiscard]] virtual QString openFileName(QWidget* parent, const QString& directory,
                                               const QString& filter) = 0;
    // Reads a session log. Called on a replay window's worker thread, several at once when
    // several windows load.
    [[nodiscard]] virtual LoadedSession
    readSessionLog(const QString& path, const std::atomic_bool* cancel,
                   const std::function<void(double)>& progress) const = 0;
};

// Qt's file dialogs and the session log reader.
class QtUserFiles final : public UserFiles {
public:
    [[nodiscard]] QString saveFileName(QWidget* parent, const QString& proposed,
                                       const QString& filter) override;
    [[nodiscard]] QString openFileName(QWidget* parent, const QString& directory,
                                       const QString& filter) override;
    [[nodiscard]] LoadedSession
    readSessionLog(const QString& path, const std::atomic_bool* cancel,
                   const std::function<void(double)>& progress) const override;
};
