// The open and save dialogs: where they start (the sessions folder, the last save's folder) and
// the size they open at, wide enough for whole session-log names and within the screen.
#include "memory_store.h"
#include "settings.h"
#include "user_files.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFontMetrics>
#include <QHeaderView>
#include <QPointer>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTreeView>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Looks at each file dialog as it shows, then answers it: `choose` empty cancels, otherwise
// that file is chosen.
class DialogWatcher final : public QObject {
public:
    // A filter on the application sees the events of all its widgets, so it reaches dialogs that
    // QtUserFiles creates itself and never hands out. The QApplication must exist before the
    // watcher does.
    DialogWatcher() { qApp->installEventFilter(this); }
    ~DialogWatcher() override { qApp->removeEventFilter(this); }

    QString directory;
    QString selected;
    QSize size;
    int nameColumn = 0;
    // Counts Show events and is not reset between dialogs, so a test that expects 1 also proves
    // that a dialog really appeared.
    int shown = 0;
    QString choose;

protected:
    // Records the dialog's state while it is being shown and queues the answer for later. The
    // calls under test return only once the dialog is answered, so the answer has to come from
    // inside the event loop.
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* dialog = qobject_cast<QFileDialog*>(watched);
        if (!dialog || event->type() != QEvent::Show)
            return false;
        ++shown;
        directory = QDir::cleanPath(dialog->directory().absolutePath());
        // value(0) gives an empty string when nothing is selected, where indexing an empty list
        // would be invalid.
        selected = dialog->selectedFiles().value(0);
        size = dialog->size();
        if (auto* view = dialog->findChild<QTreeView*>())
            nameColumn = view->header()->sectionSize(0);
        // The queued call runs after the Show event has been handled; closing the dialog from
        // within the filter would end it half shown. The QPointer turns null if the dialog is
        // deleted first, and choose is copied, so a later change by the test does not alter this
        // answer.
        QMetaObject::invokeMethod(
            dialog,
            [dialog = QPointer<QFileDialog>(dialog), choose = choose] {
                if (!dialog)
                    return;
                if (choose.isEmpty()) {
                    dialog->reject();
                    return;
                }
                dialog->selectFile(choose);
                // QFileDialog's accept() is protected; QDialog's is the same virtual.
                static_cast<QDialog*>(dialog.data())->accept();
            },
            Qt::QueuedConnection);
        // Returning false passes the event on, so the dialog still shows normally.
        return false;
    }
};

// Gives each test its own temporary folder with three subfolders, an in-memory settings store and
// a watcher that answers the dialogs. The order of the members matters, as some are built from
// earlier ones.
class FileDialogs : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // Qt's dialog keeps its own state in the user's settings: here, in the test's folder.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path());
        for (const char* name : {"sessions", "exports", "elsewhere"})
            ASSERT_TRUE(QDir(dir.path()).mkpath(QString::fromLatin1(name)));
        // The lambda reads sessionsFolder at the time it is called, so a test can still point it
        // elsewhere after SetUp.
        files.setPlaces(store, [this] { return sessionsFolder; });
    }
    void TearDown() override {
        // The temporary folder is deleted with the fixture, so the settings path is put back to
        // the usual place for the tests that follow.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                           QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
    }
    // Builds a cleaned absolute path without creating anything, in the same form as the watcher's
    // directory, so the two compare equal as strings.
    [[nodiscard]] QString folder(const char* name) const {
        return QDir::cleanPath(QDir(dir.path()).filePath(QString::fromLatin1(name)));
    }

    QTemporaryDir dir;
    MemoryStore store;
    QtUserFiles files;
    // folder() reads dir, so dir must be declared, and thus constructed, before this member.
    QString sessionsFolder = folder("sessions");
    DialogWatcher watcher;
};

// --- Where Open starts
struct OpenCase {
    const char* name;
    friend void PrintTo(const OpenCase& c, std::ostream* out) { *out << c.name; }
    const char* requested; // under the test's folder; nullptr: none
    bool sessionsExist;
    const char* starts; // under the test's folder; nullptr: the home folder
};

class OpenStart : public FileDialogs, public ::testing::WithParamInterface<OpenCase> {};

TEST_P(OpenStart, IsTheFirstExistingOfRequestedSessionsAndHome) {
    const OpenCase& c = GetParam();
    // SetUp never makes this folder, so the sessions step of the search finds nothing.
    if (!c.sessionsExist)
        sessionsFolder = folder("missing-sessions");
    const QString requested = c.requested ? folder(c.requested) : QString();
    // With choose left empty the watcher cancels the dialog, and a cancelled dialog must return an
    // empty name.
    EXPECT_TRUE(files.openFileName(nullptr, requested, QStringLiteral("CSV (*.csv)")).isEmpty());
    ASSERT_EQ(watcher.shown, 1);
    EXPECT_EQ(watcher.directory, c.starts ? folder(c.starts) : QDir::cleanPath(QDir::homePath()));
}

// In the second case sessions/new does not exist, so the dialog falls back to the sessions folder;
// in the last, both folders are missing and the home folder is left.
INSTANTIATE_TEST_SUITE_P(Folders, OpenStart,
                         ::testing::Values(OpenCase{"Requested", "elsewhere", true, "elsewhere"},
                                           OpenCase{"RequestedNotMadeYet", "sessions/new", true,
                                                    "sessions"},
                                           OpenCase{"NoneRequested", nullptr, true, "sessions"},
                                           OpenCase{"NothingExists", "gone", false, nullptr}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Where Save starts
struct SaveCase {
    const char* name;
    friend void PrintTo(const SaveCase& c, std::ostream* out) { *out << c.name; }
    QString saved; // the remembered folder as stored; "@x": folder x of the test
    bool sessionsExist;
    const char* starts; // nullptr: the home folder
};

class SaveStart : public FileDialogs, public ::testing::WithParamInterface<SaveCase> {};

TEST_P(SaveStart, IsTheLastSaveFolderThenSessionsThenHome) {
    const SaveCase& c = GetParam();
    if (!c.sessionsExist)
        sessionsFolder = folder("missing-sessions");
    // The temporary path is known only at run time, so the table marks it with @: "@exports" is
    // stored as the full path of exports, while plain "exports" is stored as it stands, a relative
    // path that must be ignored.
    if (!c.saved.isEmpty())
        store.write(settings::kLastExportFolder, c.saved.startsWith(QLatin1Char('@'))
                                                     ? folder(qPrintable(c.saved.mid(1)))
                                                     : c.saved);
    // The proposed folder is not where the dialog should start; just the file name at the end of
    // the path must survive as the selection.
    const QString proposed = QStringLiteral("/nowhere/Documents/2026-12-16_10-10-30_chart.png");
    EXPECT_TRUE(files.saveFileName(nullptr, proposed, QStringLiteral("PNG (*.png)")).isEmpty());
    ASSERT_EQ(watcher.shown, 1);
    const QString start = c.starts ? folder(c.starts) : QDir::cleanPath(QDir::homePath());
    EXPECT_EQ(watcher.directory, start);
    EXPECT_EQ(QFileInfo(watcher.selected).fileName(),
              QStringLiteral("2026-12-16_10-10-30_chart.png"));
    // A cancelled dialog remembers nothing new.
    EXPECT_EQ(store.read(settings::kLastExportFolder).has_value(), !c.saved.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Folders, SaveStart,
    ::testing::Values(SaveCase{"LastSaveFolder", "@exports", true, "exports"},
                      SaveCase{"NothingSavedYet", {}, true, "sessions"},
                      SaveCase{"LastSaveFolderGone", "@removed", true, "sessions"},
                      SaveCase{"RelativeFolderSaved", "exports", true, "sessions"},
                      SaveCase{"NothingExists", {}, false, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// Two dialogs share one store: the first is accepted and writes its folder, the second must start
// there although its proposed name has no folder.
TEST_F(FileDialogs, ASaveIsRememberedForTheNextSaveDialog) {
    watcher.choose = QDir(folder("exports")).filePath(QStringLiteral("first.png"));
    EXPECT_EQ(
        files.saveFileName(nullptr, QStringLiteral("first.png"), QStringLiteral("PNG (*.png)")),
        watcher.choose);
    EXPECT_EQ(store.read(settings::kLastExportFolder), folder("exports"));

    // An empty choose cancels the second dialog; where it started was already recorded when it
    // showed.
    watcher.choose.clear();
    (void)files.saveFileName(nullptr, QStringLiteral("second.csv"), QStringLiteral("CSV (*.csv)"));
    EXPECT_EQ(watcher.directory, folder("exports"));
}

// --- Size
TEST_F(FileDialogs, OpenAndSaveShowWholeSessionLogNamesWithinTheScreen) {
    const QSize available = QGuiApplication::primaryScreen()->availableGeometry().size();
    const QFontMetrics metrics(QApplication::font());
    const int nameWidth = metrics.horizontalAdvance(file_dialogs::kWidestName);
    // The first run measures the open dialog and the second the save dialog, with run printed on
    // failure to tell them apart.
    for (int run = 0; run < 2; ++run) {
        if (run == 0)
            (void)files.openFileName(nullptr, sessionsFolder, QStringLiteral("CSV (*.csv)"));
        else
            (void)files.saveFileName(nullptr, QStringLiteral("a.csv"),
                                     QStringLiteral("CSV (*.csv)"));
        EXPECT_GE(watcher.nameColumn, nameWidth) << run;
        EXPECT_EQ(watcher.size, file_dialogs::size(metrics, available)) << run;
        // Strictly wider than the least size, which shows that the columns set the width and not
        // the lower limit.
        EXPECT_GT(watcher.size.width(), file_dialogs::kLeast.width()) << run;
        EXPECT_LE(watcher.size.width(), available.width()) << run;
    }
}

struct SizeCase {
    const char* name;
    friend void PrintTo(const SizeCase& c, std::ostream* out) { *out << c.name; }
    int pointSize;
    QSize available;
    bool widthBounded; // the screen, not the names, sets the width
};

class DialogSize : public ::testing::TestWithParam<SizeCase> {};

// Checks the size rule by itself, without a dialog, so the font and the screen size can be chosen
// freely.
TEST_P(DialogSize, HoldsTheColumnsUnlessTheScreenIsNarrower) {
    const SizeCase& c = GetParam();
    QFont font = QApplication::font();
    font.setPointSize(c.pointSize);
    const QFontMetrics metrics(font);
    const file_dialogs::Columns columns = file_dialogs::columns(metrics);
    const QSize size = file_dialogs::size(metrics, c.available);
    EXPECT_GE(columns.name, metrics.horizontalAdvance(file_dialogs::kWidestName));
    const int needed = columns.sideBar + columns.name + columns.size + columns.type + columns.date;
    if (c.widthBounded) {
        EXPECT_EQ(size.width(), c.available.width());
    } else {
        // Strictly more than the five columns together, so some width is left over beside them.
        EXPECT_GT(size.width(), needed);
        EXPECT_GE(size.width(), file_dialogs::kLeast.width());
    }
    EXPECT_LE(size.width(), c.available.width());
    EXPECT_LE(size.height(), c.available.height());
    // The least height gives way on a lower screen; otherwise this and the check above could not
    // both hold.
    EXPECT_GE(size.height(), std::min(file_dialogs::kLeast.height(), c.available.height()));
}

// At 16 points the names fit on 1920 pixels but not on 800, where the width must be exactly 800.
INSTANTIATE_TEST_SUITE_P(Fonts, DialogSize,
                         ::testing::Values(SizeCase{"Usual", 10, {1920, 1040}, false},
                                           SizeCase{"Large", 16, {1920, 1040}, false},
                                           SizeCase{"SmallScreen", 16, {800, 560}, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The screen is very wide so that it does not cap the widths: two capped dialogs would be equally
// wide and the strict comparison would fail.
TEST(DialogSizeRule, ALargerFontOpensAWiderDialog) {
    QFont small = QApplication::font();
    small.setPointSize(9);
    QFont large = small;
    large.setPointSize(14);
    const QSize screen(3840, 2100);
    EXPECT_GT(file_dialogs::size(QFontMetrics(large), screen).width(),
              file_dialogs::size(QFontMetrics(small), screen).width());
}

} // namespace
