#pragma once
#include "session_log_reader.h"

#include <QSize>
#include <QString>
#include <atomic>
#include <functional>

class KeyValueStore;
class QFileDialog;
class QFontMetrics;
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

// Where the file dialogs start and how large they open. Session-log names are long, and Qt's
// own dialog opens too narrow for them and cuts them in the middle.
namespace file_dialogs {
// The longest name the dialogs must show whole: a session log's, with an export's suffix.
inline const QString kWidestName =
    QStringLiteral("2026-12-16_10-10-30_C0_FF_EE_00_00_01_chart.csv");
// Qt's dialog's own size, the least it opens at.
inline constexpr QSize kLeast{624, 412};

// The widths of the dialog's side bar and its name, size, type and date columns: the name
// column holds kWidestName whole.
struct Columns {
    int sideBar = 0;
    int name = 0;
    int size = 0;
    int type = 0;
    int date = 0;
};
[[nodiscard]] Columns columns(const QFontMetrics& metrics);
// The size the dialog opens at: room for the columns, at least kLeast, at most `available`
// (the screen's free area).
[[nodiscard]] QSize size(const QFontMetrics& metrics, const QSize& available);

// The first existing folder of: `requested`, the sessions folder, the home folder.
[[nodiscard]] QString openFolder(const QString& requested, const QString& sessionsFolder);
// The path a save dialog proposes: the name of `proposed` in the folder of the last save
// (remembered in the settings), else the sessions folder, else the home folder.
[[nodiscard]] QString savePath(const QString& proposed, const KeyValueStore& store,
                               const QString& sessionsFolder);
// Remembers the folder of `savedPath` for the next save dialog.
void rememberSaveFolder(KeyValueStore& store, const QString& savedPath);
// Gives Qt's own dialog (not a native one) its size and a name column for whole names.
void fit(QFileDialog& dialog);
} // namespace file_dialogs

// Qt's file dialogs and the session log reader.
class QtUserFiles final : public UserFiles {
public:
    // Where the dialogs start: `store` keeps the folder of the last save; `sessionsFolder` gives
    // the folder the session logs go to now. Until this is called they start at home.
    void setPlaces(KeyValueStore& store, std::function<QString()> sessionsFolder);

    [[nodiscard]] QString saveFileName(QWidget* parent, const QString& proposed,
                                       const QString& filter) override;
    [[nodiscard]] QString openFileName(QWidget* parent, const QString& directory,
                                       const QString& filter) override;
    [[nodiscard]] LoadedSession
    readSessionLog(const QString& path, const std::atomic_bool* cancel,
                   const std::function<void(double)>& progress) const override;

private:
    [[nodiscard]] QString sessionsFolder() const;

    KeyValueStore* m_store = nullptr;
    std::function<QString()> m_sessionsFolder;
};
