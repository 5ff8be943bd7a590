// The settings row of the session logs: shows the folder, saves a chosen one for the next run,
// opens it in the file manager.
#include "manual_clock.h"
#include "memory_store.h"
#include "screens/session_folder_row.h"
#include "session_folder.h"
#include "session_log.h"
#include "widgets/rounded_button.h"

#include <QDir>
#include <QLabel>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// Runs the settings row against a real temporary folder and an in-memory store, with the folder
// chooser and the folder opener replaced by lambdas that record what they were given. The members
// are built in the order written, so dir, clock and store have to come before the log and the row
// that use them.
class SessionFolderRowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        row.setFolderChooser([this](const QString& current) {
            askedFrom = current;
            return chosen;
        });
        row.setFolderOpener([this](const QString& folder) {
            opened = folder;
            return true;
        });
        row.resize(600, 40);
    }
    QTemporaryDir dir;
    ManualClock clock;
    MemoryStore store;
    SessionLog log{clock, QStringLiteral("1"), dir.filePath(QStringLiteral("sessions"))};
    SessionFolderRow row{log, store};
    // Answer of the chooser; left empty, it means that the choice was cancelled.
    QString chosen;
    QString askedFrom;
    QString opened;
};

TEST_F(SessionFolderRowTest, ShowsTheFolderWholeInItsTooltip) {
    EXPECT_EQ(row.pathLabel()->toolTip(), QDir::toNativeSeparators(log.directory()));
    EXPECT_EQ(row.pathLabel()->textFormat(), Qt::PlainText);
}

TEST_F(SessionFolderRowTest, AChosenFolderIsUsedForTheNextRunAndRemembered) {
    chosen = dir.filePath(QStringLiteral("elsewhere"));
    row.chooseButton()->click();
    EXPECT_EQ(askedFrom, dir.filePath(QStringLiteral("sessions")));
    EXPECT_EQ(log.directory(), chosen);
    // Read back through the store, as the next run would do it, and not just from the log in
    // memory.
    EXPECT_EQ(session_folder::current(store, dir.path()), chosen);
    EXPECT_EQ(row.pathLabel()->toolTip(), QDir::toNativeSeparators(chosen));
}

TEST_F(SessionFolderRowTest, CancellingTheChoiceChangesNothing) {
    row.chooseButton()->click();
    EXPECT_EQ(log.directory(), dir.filePath(QStringLiteral("sessions")));
    EXPECT_FALSE(store.read(session_folder::kKey).has_value());
}

TEST_F(SessionFolderRowTest, OpenShowsTheFolderMadeIfNeeded) {
    row.openButton()->click();
    EXPECT_EQ(opened, log.directory());
    // The test itself makes no sessions folder; the program has to have made it by now.
    EXPECT_TRUE(QFileInfo(opened).isDir());
}

TEST(SessionFolder, ASavedRelativeOrEmptyFolderFallsBackToTheDefault) {
    MemoryStore store;
    EXPECT_EQ(session_folder::current(store, QStringLiteral("/data")),
              QStringLiteral("/data/sessions"));
    store.write(session_folder::kKey, QStringLiteral("relative/path"));
    EXPECT_EQ(session_folder::current(store, QStringLiteral("/data")),
              QStringLiteral("/data/sessions"));
    // Absolute, so it is kept, but in cleaned form: /x/../ cancels out and the trailing slash
    // goes, leaving /y.
    store.write(session_folder::kKey, QStringLiteral("/x/../y/"));
    EXPECT_EQ(session_folder::current(store, QStringLiteral("/data")), QStringLiteral("/y"));
}
} // namespace
