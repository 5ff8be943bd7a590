#include "user_files.h"
#include "key_value_store.h"
#include "logging.h"
#include "settings.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>
#include <QSplitter>
#include <QTreeView>
#include <algorithm>

namespace file_dialogs {
namespace {
// Room beside a column's text: the icon and the cell's padding in the name and side-bar
// columns, the padding alone in the others.
constexpr int kIconRoom = 40;
constexpr int kCellPadding = 24;
// The dialog's frame and margins, the view's scroll bar and the splitter's handle.
constexpr int kChrome = 80;
// Rows enough to see a day's logs.
constexpr int kRows = 26;

bool isFolder(const QString& path) {
    return !path.isEmpty() && QFileInfo(path).isDir();
}

// The saved folder of the last save when it can still be used; why not on the console.
QString lastSaveFolder(const KeyValueStore& store) {
    const QString saved = Settings(store).value(settings::lastExportFolder);
    if (saved.isEmpty())
        return {};
    if (!QDir::isAbsolutePath(saved)) {
        qCWarning(lcSettings) << "saved export folder" << saved
                              << "is not an absolute path; the save dialog starts elsewhere";
        return {};
    }
    if (!isFolder(saved)) {
        qCInfo(lcSettings) << "the last export folder" << saved
                           << "is gone; the save dialog starts elsewhere";
        return {};
    }
    return QDir::cleanPath(saved);
}
} // namespace

Columns columns(const QFontMetrics& metrics) {
    Columns c;
    c.name = metrics.horizontalAdvance(kWidestName) + kIconRoom;
    // Samples as wide as what Qt's dialog shows in these columns.
    c.size = metrics.horizontalAdvance(QStringLiteral("999.99 KiB")) + kCellPadding;
    c.type = metrics.horizontalAdvance(QStringLiteral("csv File")) + kCellPadding;
    c.date = metrics.horizontalAdvance(QStringLiteral("16/12/2026 10:10 AM")) + kCellPadding;
    c.sideBar = metrics.horizontalAdvance(QStringLiteral("Documents")) + kIconRoom + kCellPadding;
    return c;
}

QSize size(const QFontMetrics& metrics, const QSize& available) {
    const Columns c = columns(metrics);
    const int width = c.sideBar + c.name + c.size + c.type + c.date + kChrome;
    const int height = metrics.height() * kRows;
    return {std::min(std::max(width, kLeast.width()), available.width()),
            std::min(std::max(height, kLeast.height()), available.height())};
}

QString openFolder(const QString& requested, const QString& sessionsFolder) {
    for (const QString& folder : {requested, sessionsFolder})
        if (isFolder(folder))
            return QDir::cleanPath(folder);
    return QDir::homePath();
}

QString savePath(const QString& proposed, const KeyValueStore& store,
                 const QString& sessionsFolder) {
    QString folder = lastSaveFolder(store);
    if (folder.isEmpty())
        folder = openFolder(QString(), sessionsFolder);
    return QDir(folder).filePath(QFileInfo(proposed).fileName());
}

void rememberSaveFolder(KeyValueStore& store, const QString& savedPath) {
    if (savedPath.isEmpty())
        return;
    Settings(store).set(settings::lastExportFolder,
                        QDir::cleanPath(QFileInfo(savedPath).absolutePath()));
}

void fit(QFileDialog& dialog) {
    auto* view = dialog.findChild<QTreeView*>();
    const QFontMetrics metrics(view ? view->font() : dialog.font());
    const QWidget* parent = dialog.parentWidget();
    QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    const QSize available = screen ? screen->availableGeometry().size() : kLeast;
    const QSize opened = size(metrics, available);
    dialog.resize(opened);
    // Qt's dialog sizes its name column for 26 w's, and restores what it saved last; a native
    // dialog has neither view nor splitter and sizes itself.
    const Columns c = columns(metrics);
    if (view) {
        QHeaderView* header = view->header();
        const int widths[] = {c.name, c.size, c.type, c.date};
        for (int section = 0; section < header->count() && section < 4; ++section)
            header->resizeSection(section, widths[section]);
    }
    if (auto* splitter = dialog.findChild<QSplitter*>())
        splitter->setSizes({c.sideBar, opened.width() - c.sideBar});
}
} // namespace file_dialogs

void QtUserFiles::setPlaces(KeyValueStore& store, std::function<QString()> sessionsFolder) {
    m_store = &store;
    m_sessionsFolder = std::move(sessionsFolder);
}

QString QtUserFiles::sessionsFolder() const {
    return m_sessionsFolder ? m_sessionsFolder() : QString();
}

QString QtUserFiles::saveFileName(QWidget* parent, const QString& proposed, const QString& filter) {
    const QString start = m_store ? file_dialogs::savePath(proposed, *m_store, sessionsFolder())
                                  : QDir(file_dialogs::openFolder(QString(), sessionsFolder()))
                                        .filePath(QFileInfo(proposed).fileName());
    // A file path as the start selects the file in its folder, as getSaveFileName does.
    QFileDialog dialog(parent, QString(), start, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    file_dialogs::fit(dialog);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    const QString path = dialog.selectedFiles().value(0);
    if (m_store)
        file_dialogs::rememberSaveFolder(*m_store, path);
    return path;
}

QString QtUserFiles::openFileName(QWidget* parent, const QString& directory,
                                  const QString& filter) {
    QFileDialog dialog(parent, QString(), file_dialogs::openFolder(directory, sessionsFolder()),
                       filter);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    file_dialogs::fit(dialog);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles().value(0);
}

LoadedSession QtUserFiles::readSessionLog(const QString& path, const std::atomic_bool* cancel,
                                          const std::function<void(double)>& progress) const {
    return ::readSessionLog(path, cancel, progress);
}
