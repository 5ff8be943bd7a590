// The recording file: blocks of ten payloads, the header on restart, nothing lost when a write
// fails, the incomplete block at exit, and a clean start for each run.
#include "data_fixture.h"

#include "l10n.h"
#include "recording_health.h"
#include "safe_file.h"

#include <QDir>
#include <QFileInfo>
#include <csignal>
#include <cstdio>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {
class Recording : public DataFixture {
protected:
    // Feeds consecutive values, so each reading can be told apart in the file: feedPowers(2, 11)
    // sends PO11.25 and PO12.25.
    void feedPowers(int count, int first = 1) {
        for (int i = 0; i < count; ++i)
            feedLine("PO" + QByteArray::number(first + i) + ".25");
    }
    // The file text that feedPowers() with the same arguments should leave: payloads(2, 11) is
    // "11.25,12.25,".
    static QByteArray payloads(int count, int first = 1) {
        QByteArray text;
        for (int i = 0; i < count; ++i)
            text += QByteArray::number(first + i) + ".25,";
        return text;
    }
};

TEST_F(Recording, FirstRunCreatesAnEmptyFileAndWritesCompleteBlocksOnly) {
    EXPECT_TRUE(QFileInfo::exists(storage->filePath()));
    EXPECT_EQ(recordingFile(), QByteArray());
    feedPowers(25);
    // 25 readings make two complete blocks of ten. The other five stay in the cache and are not in
    // the file yet.
    EXPECT_EQ(recordingFile(), payloads(20));
    EXPECT_EQ(data->cacheCount, 5);
}

TEST_F(Recording, TheFileLivesInTheDataDirectoryUnderItsFixedName) {
    EXPECT_EQ(QDir::fromNativeSeparators(storage->filePath()), dir.path() + "/pointData.txt");
}

TEST_F(Recording, ASecondRunStartsWithTheHeaderLine) {
    feedPowers(10);
    // A second storage on the same directory stands for the next start of the program. It finds
    // the ten values of the first run and replaces them with the header.
    DataStorage secondRun(dir.path());
    secondRun.createPointDataFile();
    EXPECT_EQ(recordingFile(), QByteArray("Duration:100\r\n"));
    EXPECT_TRUE(console.contains(QStringLiteral("文件内容长度")));
}

TEST_F(Recording, PayloadsAreWrittenExactlyAsReceived) {
    // Values such as 007.5 and 1e2 would change if they were converted to a number and back, so
    // they show that the received text is kept. There are ten of them because a shorter list would
    // stay in the cache.
    for (const char* payload : {"-0.02", "12.30", "007.5", "1e2", "0", "3", "4", "5", "6", "7"})
        feedLine(QByteArray("PO") + payload);
    EXPECT_EQ(recordingFile(), QByteArray("-0.02,12.30,007.5,1e2,0,3,4,5,6,7,"));
}

TEST_F(Recording, ARestartDiscardsValuesCachedForTheOldRun) {
    feedPowers(7);
    storage->createPointDataFile(); // a new connection or Clear
    // Without this reset the seven old values and the first three new ones would form a block, and
    // old readings would enter the new run's file.
    EXPECT_EQ(data->cacheCount, 0);
    feedPowers(10, 100);
    // The seven values never reached the file, so it was still empty at the restart. The header is
    // there all the same: it depends on the file existing, not on its having content.
    EXPECT_EQ(recordingFile(), "Duration:100\r\n" + payloads(10, 100));
}

TEST_F(Recording, ClearRestartsTheFile) {
    feedPowers(10);
    data->clearChartData();
    EXPECT_EQ(recordingFile(), QByteArray("Duration:100\r\n"));
}

TEST_F(Recording, ABlockThatCannotBeWrittenIsKeptAndWrittenWithTheNext) {
    feedPowers(10);
    // The file is replaced by a directory: appends fail until it is a file again.
    QFile::remove(storage->filePath());
    ASSERT_TRUE(QDir().mkdir(storage->filePath()));
    // This whole block fails and is kept as pending text. Readings 1 to 10 went with the removed
    // file, so the file ends up with 11 to 30: the kept block first, then the new one.
    feedPowers(10, 11);
    EXPECT_GT(storage->pendingBytes(), 0);
    EXPECT_EQ(console.count(QStringLiteral("keeping the readings")), 1); // said once
    ASSERT_TRUE(QDir().rmdir(storage->filePath()));
    feedPowers(10, 21);
    EXPECT_EQ(recordingFile(), payloads(20, 11));
    EXPECT_EQ(storage->pendingBytes(), 0);
}

// The file stays open between blocks; what happens to it at its path in the meantime decides
// where the next block goes.
struct PathChange {
    // A change made to the path between two blocks. The apply function returns whether the change
    // worked, so a failed setup stops the test instead of passing for a result.
    const char* name;
    std::function<bool(const QString& file)> apply;
    const char* contentBefore; // what the file at the path holds before the next block
};

class RecordingPathChange : public Recording, public ::testing::WithParamInterface<PathChange> {};

TEST_P(RecordingPathChange, TheNextBlockGoesToTheFileAtThePath) {
    feedPowers(10);
    ASSERT_TRUE(GetParam().apply(storage->filePath()));
    // A file handle still open from the first block would lead to the deleted or replaced file.
    // This block must go to the file now at the path, or to a new one if there is none.
    feedPowers(10, 11);
    EXPECT_EQ(recordingFile(), GetParam().contentBefore + payloads(10, 11));
    EXPECT_EQ(storage->pendingBytes(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, RecordingPathChange,
    ::testing::Values(PathChange{"Deleted", [](const QString& file) { return QFile::remove(file); },
                                 ""},
                      PathChange{"ReplacedByAnotherFile",
                                 [](const QString& file) {
                                     QFile other(file + QStringLiteral(".new"));
                                     // The text is flushed before the rename, so it is already in
                                     // the file when that takes over the path. The storage must
                                     // then append after it and not truncate.
                                     return other.open(QIODevice::WriteOnly) &&
                                            other.write("kept,") == 5 && other.flush() &&
                                            ::rename(QFile::encodeName(other.fileName()),
                                                     QFile::encodeName(file)) == 0;
                                 },
                                 "kept,"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Recording, KeptTextIsBoundedDroppingTheOldestWholeValues) {
    QFile::remove(storage->filePath());
    ASSERT_TRUE(QDir().mkdir(storage->filePath()));
    // Each value is 11 bytes with its comma, so a hundred blocks come to 1 100 000 bytes, more
    // than the storage keeps.
    const QString block = QStringLiteral("123456.789,").repeated(1000); // 11 000 bytes
    for (int i = 0; i < 100; ++i)
        storage->writeFile(block);
    EXPECT_LE(storage->pendingBytes(), DataStorage::kMaxPendingBytes);
    // Only whole values are dropped, so what remains can fall short of the limit by at most 10
    // bytes.
    EXPECT_GT(storage->pendingBytes(), DataStorage::kMaxPendingBytes - 11);
    EXPECT_TRUE(console.contains(QStringLiteral("dropped")));
    ASSERT_TRUE(QDir().rmdir(storage->filePath()));
    // Adds no text of its own but makes the storage try the pending text again. The file must then
    // begin with a whole value, not with the rest of a cut one.
    storage->writeFile(QString());
    EXPECT_TRUE(recordingFile().startsWith("123456.789,"));
}

TEST_F(Recording, TheIncompleteBlockIsWrittenAtExit) {
    feedPowers(13);
    // Ten of the 13 readings are already written as a block; this adds the remaining three. It
    // also empties the cache, so the second call has nothing to write.
    data->flushCache();
    EXPECT_EQ(recordingFile(), payloads(13));
    data->flushCache(); // nothing twice
    EXPECT_EQ(recordingFile(), payloads(13));
}

TEST_F(Recording, TheRunsReadingCountMatchesTheFileAndStartsAgainWithIt) {
    feedPowers(7);
    storage->createPointDataFile(); // a new connection or Clear
    EXPECT_EQ(data->recordedInRun(), 0);
    feedPowers(23, 100);
    data->flushCache();
    // The seven readings dropped at the restart are not counted. The 23 are two blocks and the
    // three written by flushCache().
    EXPECT_EQ(data->recordedInRun(), 23);
    EXPECT_EQ(recordingFile(), "Duration:100\r\n" + payloads(23, 100));
}

// A disk that is full for this process: writes past `bytes` fail (EFBIG) instead of raising
// SIGXFSZ.
bool limitFileSize(rlim_t bytes) {
    // The default action of SIGXFSZ ends the process. With the signal ignored, the write returns
    // an error that the storage can handle.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    if (::getrlimit(RLIMIT_FSIZE, &limit) != 0)
        return false;
    // Only the soft limit is changed, and it is held to the hard one. The hard limit stays as it
    // was, so a later call with RLIM_INFINITY can raise the soft limit up to it again.
    limit.rlim_cur = std::min(bytes, limit.rlim_max);
    return ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
}

// Faults in place from the first reading on, which even root cannot write through, and how each
// is lifted again.
struct StorageFault {
    // Both functions return whether they succeeded, so a test can tell a fault that was never set
    // up from a storage that coped with it.
    const char* name;
    std::function<bool(const QString& directory, const QString& file)> apply;
    std::function<bool(const QString& directory, const QString& file)> lift;
};

class RecordingFaults : public Recording, public ::testing::WithParamInterface<StorageFault> {
protected:
    void SetUp() override {
        Recording::SetUp();
        // A directory of its own, so that the fault may take the directory itself.
        program.restart(QStringLiteral("recording"));
    }
    void TearDown() override {
        // Matters when a test stops before the fault is lifted. On a real directory
        // QFile::remove() fails and changes nothing.
        QFile::remove(directory()); // a file left in place of the directory
        Recording::TearDown();
    }
    [[nodiscard]] QString directory() const { return QFileInfo(storage->filePath()).path(); }
};

TEST_P(RecordingFaults, KeepEveryReadingUntilTheFileCanBeWrittenAgain) {
    ASSERT_TRUE(GetParam().apply(directory(), storage->filePath()));
    // Two blocks fail and are kept, and five readings wait in the cache. After the lift, readings
    // 26 to 30 complete the third block and flushCache() writes 31 to 35, which gives all 35 in
    // order.
    feedPowers(25);
    EXPECT_TRUE(console.contains(QStringLiteral("could not")))
        << console.lines.join('\n').toStdString();
    EXPECT_GT(storage->pendingBytes(), 0);

    ASSERT_TRUE(GetParam().lift(directory(), storage->filePath()));
    feedPowers(10, 26);
    data->flushCache();
    EXPECT_EQ(recordingFile(), payloads(35));
    EXPECT_EQ(storage->pendingBytes(), 0);
}

TEST_P(RecordingFaults, AMinuteOfFailingAtTwoThousandReadingsASecondSaysSoOnce) {
    // The session log fails too: its folder is a file.
    QFile blocker(dir.filePath(QStringLiteral("blocked")));
    // The session log is given this plain file as its folder, so it can create nothing inside it.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    SessionLog sessions(clock, QStringLiteral("1"), blocker.fileName());
    // Declared after sessions and so destroyed before it: the feed never holds a subscriber that
    // is gone.
    const ReadingFeed::Subscription recorded = data->readings().subscribe(sessions);
    feedLine("RA3");
    ASSERT_TRUE(GetParam().apply(directory(), storage->filePath()));
    // 60 000 steps of two readings make 120 000 readings, or 12 000 blocks of ten. A message for
    // each failed block would go far beyond the upper bound below.
    for (int millisecond = 0; millisecond < 60'000; ++millisecond) {
        feedLine("PO1.25");
        feedLine("PO2.25");
        clock.advance(1);
    }
    // Counted before the fault is lifted, so nothing said during the recovery can enter the sum.
    const qsizetype failureLines = console.count(QStringLiteral("could not")) +
                                   console.count(QStringLiteral("unwritable")) +
                                   console.count(QStringLiteral("no recording file"));
    ASSERT_TRUE(GetParam().lift(directory(), storage->filePath()));
    EXPECT_GE(failureLines, 2); // each file says it once
    EXPECT_LE(failureLines, 4) << console.lines.join('\n').left(2000).toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Faults, RecordingFaults,
    ::testing::Values(
        StorageFault{"DiskFull",
                     [](const QString&, const QString& file) {
                         // Every write to /dev/full fails with "no space left on device". The lift
                         // removes the link, not the device behind it.
                         return QFile::remove(file) &&
                                QFile::link(QStringLiteral("/dev/full"), file);
                     },
                     [](const QString&, const QString& file) { return QFile::remove(file); }},
        StorageFault{"FileSizeLimitReached",
                     [](const QString&, const QString& file) {
                         // The limit is the file's present size, so the next byte appended is
                         // already past it. It holds for every file this process writes, not just
                         // the recording.
                         return limitFileSize(QFileInfo(file).size());
                     },
                     [](const QString&, const QString&) { return limitFileSize(RLIM_INFINITY); }},
        StorageFault{
            "DirectoryReplacedByAFile",
            [](const QString& directory, const QString&) {
                // The constructor only stores the name. The directory has to be gone before a file
                // of that name can be created, and && keeps this order. The lift removes the file
                // but does not bring the directory back, so the storage has to create it again.
                QFile blocker(directory);
                return QDir(directory).removeRecursively() && blocker.open(QIODevice::WriteOnly);
            },
            [](const QString& directory, const QString&) { return QFile::remove(directory); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Recording, AnUnwritableDirectoryLeavesAConsoleLineAndNoCrash) {
    // Not even root can create a directory under /proc, so the test does not depend on the user it
    // runs as.
    DataStorage nowhere(QStringLiteral("/proc/korva-does-not-exist"));
    nowhere.createPointDataFile();
    EXPECT_FALSE(nowhere.writeFile(QStringLiteral("1,")));
    // The failed text is kept: "1," is two bytes.
    EXPECT_EQ(nowhere.pendingBytes(), 2);
    EXPECT_TRUE(console.contains(QStringLiteral("could not")));
}

// Something other than a regular file where pointData.txt belongs is left exactly as it is.
struct OddFile {
    // The make function puts the odd object at path. Only the symbolic link uses elsewhere, as its
    // target.
    const char* name;
    std::function<bool(const QString& path, const QString& elsewhere)> make;
};

class RecordingOddFiles : public Recording, public ::testing::WithParamInterface<OddFile> {
protected:
    void SetUp() override {
        Recording::SetUp();
        path = dir.filePath(QStringLiteral("pointData.txt"));
        elsewhere = dir.filePath(QStringLiteral("elsewhere.txt"));
        QFile target(elsewhere);
        ASSERT_TRUE(target.open(QIODevice::WriteOnly));
        // This text serves as a probe: it must stay unchanged in the target and must not appear on
        // the console, where the beginning of an old recording is shown.
        target.write("not ours\n");
        target.close();
        // The base SetUp has already created a regular recording file, which must make room for
        // the odd one.
        ASSERT_TRUE(QFile::remove(path));
        ASSERT_TRUE(GetParam().make(path, elsewhere));
    }
    void TearDown() override {
        // One of the two calls fits each kind: remove() takes links and the FIFO, rmdir() the
        // directory. The other one fails without effect.
        QFile::remove(path);
        QDir().rmdir(path);
        Recording::TearDown();
    }
    QString path;
    QString elsewhere;
};

TEST_P(RecordingOddFiles, AreLeftUntouchedAndSaidOnce) {
    QStringList told;
    RecordingHealth health([&](const QString& text) { told << text; });
    // Declared after health, which it uses through a pointer, so it is destroyed first.
    DataStorage odd(dir.path());
    odd.setHealth(&health);
    odd.createPointDataFile(); // a FIFO would block here if it were opened
    // With the call that creates the file there are four occasions to complain, and a single
    // message is expected.
    for (int i = 0; i < 3; ++i)
        odd.writeFile(QStringLiteral("1.5,"));
    EXPECT_EQ(told, QStringList{S::current().fileNotRegular().arg(odd.filePath())});
    // The odd object must still be there: putting a regular file in its place would also count as
    // touching it.
    EXPECT_EQ(safe_file::kindOf(path), safe_file::PathKind::NotRegular);
    QFile target(elsewhere);
    ASSERT_TRUE(target.open(QIODevice::ReadOnly));
    EXPECT_EQ(target.readAll(), QByteArray("not ours\n"));
    EXPECT_FALSE(console.contains(QStringLiteral("not ours")));
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, RecordingOddFiles,
    ::testing::Values(OddFile{"SymbolicLink",
                              [](const QString& path, const QString& elsewhere) {
                                  return QFile::link(elsewhere, path);
                              }},
                      OddFile{"Fifo",
                              [](const QString& path, const QString&) {
                                  return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
                              }},
                      OddFile{"Directory", [](const QString& path,
                                              const QString&) { return QDir().mkdir(path); }},
                      OddFile{"DeviceLink",
                              [](const QString& path, const QString&) {
                                  // Reading /dev/zero never reaches an end, so a storage that
                                  // tried to load the old content would not come back.
                                  return QFile::link(QStringLiteral("/dev/zero"), path);
                              }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Recording, OnlyTheBeginningOfAnOldFileReachesTheConsole) {
    QFile old(storage->filePath());
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    // The two letters mark the part that may be shown and the tail that may not. The check looks
    // for 16 in a row because a single b can occur in other console lines. The full length is
    // still reported.
    old.write(QByteArray(DataStorage::kConsoleHeadBytes, 'a') + QByteArray(100000, 'b'));
    old.close();
    storage->createPointDataFile();
    EXPECT_FALSE(console.contains(QString(16, QLatin1Char('b')))); // none of the tail
    EXPECT_TRUE(console.contains(QString::number(DataStorage::kConsoleHeadBytes + 100000)));
    EXPECT_EQ(recordingFile(), QByteArray("Duration:100\r\n"));
}

TEST_F(Recording, AFailingFileIsSaidOnceAndItsRecoveryOnce) {
    QStringList told;
    RecordingHealth health([&](const QString& text) { told << text; });
    storage->setHealth(&health);
    ASSERT_TRUE(QFile::remove(storage->filePath()));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/full"), storage->filePath()));
    // A link to /dev/full is no regular file: said as such, not as a failing disk.
    feedPowers(30);
    // 30 readings are three failed blocks, told once.
    EXPECT_EQ(told.size(), 1);
    ASSERT_TRUE(QFile::remove(storage->filePath()));
    feedPowers(10, 31);
    // The 30 kept readings come before the ten new ones. No header is added, because the file is
    // made again by a write and not by a restart.
    EXPECT_EQ(recordingFile(), payloads(40));
    // Still one: a path told as not regular is followed by no message of recovery.
    EXPECT_EQ(told.size(), 1);
}

struct HealthStep {
    RecordingHealth::Writer writer;
    bool ok;
    const char* told; // "" when nothing is said
};
class RecordingHealthSteps : public ::testing::Test {};

TEST_F(RecordingHealthSteps, SaysTheFirstFailureAndTheLastRecoveryOnly) {
    using W = RecordingHealth::Writer;
    // The writers share one state. The session log's failure is told, and the point file's failure
    // adds nothing to it. When the session log recovers, the point file is still failing, so
    // "restored" waits for that one. A failure after a full recovery is told again.
    const HealthStep steps[] = {
        {W::PointData, true, ""},   {W::SessionLog, false, "failing"},
        {W::SessionLog, false, ""}, {W::PointData, false, ""},
        {W::SessionLog, true, ""},  {W::PointData, true, "restored"},
        {W::PointData, true, ""},   {W::PointData, false, "failing"},
    };
    QStringList told;
    RecordingHealth health([&](const QString& text) { told << text; });
    for (const HealthStep& step : steps) {
        // Cleared for each step, so told holds only what this one report caused. Its value(0) is
        // an empty string when nothing was said, which matches the empty expectation.
        told.clear();
        health.report(step.writer, step.ok);
        const QString expected =
            QString::fromLatin1(step.told) == u"failing"    ? S::current().recordingFailing()
            : QString::fromLatin1(step.told) == u"restored" ? S::current().recordingRestored()
                                                            : QString();
        EXPECT_EQ(told.value(0), expected);
        EXPECT_LE(told.size(), 1);
    }
}

TEST_F(RecordingHealthSteps, MessagesBeforeAnyoneListensAreToldLater) {
    RecordingHealth health;
    health.reportNotRegular(QStringLiteral("/x"));
    QStringList told;
    // The message was kept while no listener was set, and setTell() itself delivers it: nothing is
    // reported between this line and the check.
    health.setTell([&](const QString& text) { told << text; });
    EXPECT_EQ(told, QStringList{S::current().fileNotRegular().arg("/x")});
}
} // namespace
