// The settings file: where it is, owner-only from its first write on, and what happens when
// something other than a regular file sits at its place.
#include "calibration_password.h"
#include "console_capture.h"
#include "settings_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The console lines of the settings store, out of all those caught.
QStringList settingsLines(const ConsoleCapture& console) {
    // The filter matches the category name with its colon and space, so a count taken from this
    // list speaks of the store's own messages and is not disturbed by what Qt prints in other
    // categories.
    QStringList lines;
    for (const QString& line : console.lines) {
        if (line.startsWith(QStringLiteral("korva.settings: ")))
            lines << line;
    }
    return lines;
}

// The permission bits of what sits at `path`, not following a link; -1 when nothing does.
int modeAt(const QString& path) {
    // With stat() a dangling link would look like an empty place, and a link to a file would show
    // the target's mode; lstat() reports the link itself.
    struct stat status {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return -1;
    // The value also carries the file type bits. Tests that care about permissions mask it with
    // 07777, while Snapshot keeps it whole and so notices a FIFO that was replaced by a regular
    // file.
    return int(status.st_mode);
}

// Sets the process's umask while it lives.
class Umask {
public:
    // umask() returns the mask it replaces, so one call both sets the new mask and yields the one
    // to restore.
    explicit Umask(mode_t mask) : m_previous(::umask(mask)) {}
    // Restoring in the destructor also covers an ASSERT that leaves the test early; otherwise
    // later tests in this process would create files under the wrong mask.
    ~Umask() { ::umask(m_previous); }
    // A copy would restore the mask a second time, perhaps after another mask had been set.
    Umask(const Umask&) = delete;
    Umask& operator=(const Umask&) = delete;

private:
    mode_t m_previous;
};

// Gives a test its own temporary directory with an empty configuration directory in it. The
// settings file itself is not created, so a test decides what sits at its path.
class SettingsFile : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QDir().mkpath(configDir()));
    }
    // The "config" level stands in for the configuration home. With XDG_CONFIG_HOME pointing at
    // it, the program's own lookup has to end at settingsPath().
    [[nodiscard]] QString configDir() const { return dir.filePath(QStringLiteral("config/korva")); }
    [[nodiscard]] QString settingsPath() const { return configDir() + "/laserpower.conf"; }
    QTemporaryDir dir;
};

TEST_F(SettingsFile, IsTheProgramsFileUnderTheConfigurationHome) {
    const QByteArray previous = qgetenv("XDG_CONFIG_HOME");
    // Both lookups below must run while the variable points into the temporary directory, or they
    // would resolve to the real configuration of whoever runs the tests.
    qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toUtf8());
    const QString path = SettingsStore::defaultFilePath();
    // The file QSettings chooses for the organisation and application names.
    const QString native =
        QSettings(QStringLiteral("korva"), QStringLiteral("laserpower")).fileName();
    qputenv("XDG_CONFIG_HOME", previous);
    EXPECT_EQ(path, settingsPath());
    EXPECT_EQ(path, native);
}

TEST_F(SettingsFile, IsCreatedOwnerOnlyAndStaysSoWhenRewritten) {
    // Even a process that lets everyone read its new files makes this one owner-only.
    const Umask everyoneMayRead(0);
    // SetUp made this directory. Removing it means the first write has to create the directory as
    // well as the file.
    ASSERT_TRUE(QDir(configDir()).removeRecursively());
    {
        SettingsStore store(settingsPath());
        EXPECT_EQ(modeAt(settingsPath()), -1) << "created before anything was saved";
        ASSERT_TRUE(store.write(QStringLiteral("language"), QStringLiteral("zh")));
        EXPECT_EQ(modeAt(settingsPath()) & 07777, 0600);
        // A rewrite may replace the file with a new one, so the mode is checked again after a
        // second write and a removal.
        ASSERT_TRUE(store.write(QStringLiteral("chartColor"), QStringLiteral("Color(0xff112233)")));
        ASSERT_TRUE(store.remove(QStringLiteral("language")));
        EXPECT_EQ(modeAt(settingsPath()) & 07777, 0600);
        EXPECT_FALSE(store.inMemoryOnly());
    }
    // The first store is gone by now, so these values come from the disk and not from its memory.
    // A missing key reads as something that converts to false.
    const SettingsStore again(settingsPath());
    EXPECT_EQ(again.read(QStringLiteral("chartColor")), QStringLiteral("Color(0xff112233)"));
    EXPECT_FALSE(again.read(QStringLiteral("language")));
    EXPECT_EQ(modeAt(settingsPath()) & 07777, 0600);
}

// --- Something other than a regular file at the settings path
struct OddThing {
    const char* name;
    // Puts the thing at `path`; `aside` is a directory for a link's target.
    bool (*make)(const QString& path, const QString& aside);
};

// This is valid settings text with a language in it. A store that followed the link would read
// "en", and the test's check that no language is set would fail.
const QByteArray kTargetContent = "[General]\nlanguage=en\n";

bool makeFifo(const QString& path, const QString&) {
    return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
}
bool makeLinkToAFile(const QString& path, const QString& aside) {
    QFile target(aside + "/elsewhere.conf");
    // Flushing makes a failed write count as a failure here instead of passing unnoticed when the
    // file closes.
    return target.open(QIODevice::WriteOnly) && target.write(kTargetContent) > 0 &&
           target.flush() && QFile::link(target.fileName(), path);
}
bool makeDanglingLink(const QString& path, const QString& aside) {
    // A symbolic link may name a file that does not exist. Writing through it would create
    // missing.conf, which Snapshot notices through linkTargetExists.
    return QFile::link(aside + "/missing.conf", path);
}
bool makeDirectory(const QString& path, const QString&) {
    return QDir().mkdir(path);
}

// What sits at a path, told apart as far as leaving it untouched goes.
struct Snapshot {
    int mode = -1;
    QString linkTarget;
    QByteArray linkTargetContent;
    bool linkTargetExists = false;
    QStringList entries;
    // Fields that do not apply to the kind of thing found keep their defaults, so comparing all of
    // them works for a FIFO, a link and a directory alike.
    bool operator==(const Snapshot&) const = default;
};

Snapshot snapshot(const QString& path) {
    Snapshot shot;
    shot.mode = modeAt(path);
    const QFileInfo info(path);
    // Links are tested first because isDir() follows them. A FIFO matches neither branch and is
    // described by its mode alone, since opening it could block.
    if (info.isSymLink()) {
        shot.linkTarget = info.symLinkTarget();
        QFile target(shot.linkTarget);
        shot.linkTargetExists = target.exists();
        if (target.open(QIODevice::ReadOnly))
            shot.linkTargetContent = target.readAll();
    } else if (info.isDir()) {
        shot.entries = QDir(path).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    }
    return shot;
}

class OddSettingsFile : public SettingsFile, public ::testing::WithParamInterface<OddThing> {};

TEST_P(OddSettingsFile, IsLeftUntouchedAndTheSettingsLiveInMemory) {
    ASSERT_TRUE(GetParam().make(settingsPath(), dir.path()));
    const Snapshot before = snapshot(settingsPath());
    // The capture has to exist before the store, which reports the odd thing while it is being
    // constructed.
    ConsoleCapture console;
    {
        // A FIFO opened for reading would wait here for a writer that never comes.
        SettingsStore store(settingsPath());
        EXPECT_TRUE(store.inMemoryOnly());
        // A fatal check, since first() below needs a line to return.
        ASSERT_EQ(settingsLines(console).size(), 1);
        EXPECT_TRUE(settingsLines(console).first().contains(settingsPath()));
        EXPECT_FALSE(store.read(QStringLiteral("language")));
        EXPECT_TRUE(store.write(QStringLiteral("language"), QStringLiteral("zh")));
        EXPECT_EQ(store.read(QStringLiteral("language")), QStringLiteral("zh"));
        EXPECT_TRUE(store.remove(QStringLiteral("language")));
        EXPECT_FALSE(store.read(QStringLiteral("language")));
        EXPECT_TRUE(store.write(QStringLiteral("chartColor"), QStringLiteral("Color(0xff00ff00)")));
    }
    // Compared after the store is destroyed, so that anything it might save on its way out is
    // covered too.
    EXPECT_EQ(snapshot(settingsPath()), before);
    EXPECT_FALSE(QFileInfo::exists(settingsPath() + ".lock"));
}

INSTANTIATE_TEST_SUITE_P(Things, OddSettingsFile,
                         ::testing::Values(OddThing{"Fifo", makeFifo},
                                           OddThing{"LinkToAFile", makeLinkToAFile},
                                           OddThing{"DanglingLink", makeDanglingLink},
                                           OddThing{"Directory", makeDirectory}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SettingsFile, ALinkThatAppearsAfterTheStartIsNotWrittenThrough) {
    SettingsStore store(settingsPath());
    // A missing file is a normal start, so the store is not in memory-only mode when the link
    // turns up. It then refuses the change and returns false, unlike a store that met the link at
    // its start.
    ASSERT_FALSE(store.inMemoryOnly());
    ASSERT_TRUE(makeLinkToAFile(settingsPath(), dir.path()));
    const Snapshot before = snapshot(settingsPath());
    ConsoleCapture console;
    EXPECT_FALSE(store.write(QStringLiteral("language"), QStringLiteral("zh")));
    EXPECT_FALSE(store.remove(QStringLiteral("language")));
    EXPECT_EQ(snapshot(settingsPath()), before);
    EXPECT_EQ(settingsLines(console).size(), 2);
}

TEST_F(SettingsFile, AnUnreadableFileIsKeptAsideNeverOverwritten) {
    QByteArray junk;
    // The step 7919 is 239 modulo 256 and odd, so the bytes run through all 256 values, 16 times
    // over: 13, 252, 235 and so on. The content is the same in each run.
    for (int i = 0; i < 4096; ++i)
        junk += char((i * 7919 + 13) % 256);
    ASSERT_TRUE(QDir().mkpath(configDir()));
    QFile file(settingsPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(junk);
    file.close();
    ConsoleCapture console;
    SettingsStore store(settingsPath());
    EXPECT_FALSE(store.inMemoryOnly());
    const QString aside = store.setAsidePath();
    ASSERT_FALSE(aside.isEmpty());
    EXPECT_TRUE(
        QFileInfo(aside).fileName().startsWith(QStringLiteral("laserpower.conf.unreadable-")))
        << aside.toStdString();
    EXPECT_EQ(settingsLines(console).size(), 1);
    // The defaults apply, and saving touches only the new file.
    EXPECT_FALSE(store.read(QStringLiteral("language")));
    EXPECT_TRUE(store.write(QStringLiteral("language"), QStringLiteral("zh")));
    EXPECT_EQ(store.read(QStringLiteral("language")), QStringLiteral("zh"));
    QFile kept(aside);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    // The comparison is byte for byte, so a file that was re-encoded or cut short while being set
    // aside would fail.
    EXPECT_EQ(kept.readAll(), junk);
    // A readable file is taken as it is.
    EXPECT_TRUE(SettingsStore(settingsPath()).setAsidePath().isEmpty());
}

// --- The administrator tool writes the same file
class SetPasswordTool : public SettingsFile {
protected:
    // Runs korva-set-calibration-password on this test's settings; its exit code.
    int run(const QByteArray& input) {
        QProcess tool;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Changes the child's environment only; the tool finds settingsPath() through its normal
        // lookup.
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"),
                           dir.filePath(QStringLiteral("config")));
        tool.setProcessEnvironment(environment);
        tool.start(QStringLiteral(KORVA_SET_PASSWORD_TOOL), {});
        if (!tool.waitForStarted(10000))
            return -1;
        tool.write(input);
        // Ends the tool's standard input, so a tool that reads to the end does not wait for more.
        tool.closeWriteChannel();
        if (!tool.waitForFinished(60000)) {
            tool.kill();
            tool.waitForFinished();
            return -1;
        }
        errors = tool.readAllStandardError();
        // A crash, a failed start and a timeout all give -1, which no normal exit can produce on
        // Unix, where exit codes run from 0 to 255.
        return tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1;
    }
    QByteArray errors;
};

TEST_F(SetPasswordTool, WritesAnOwnerOnlyFileThatHoldsOnlyTheHash) {
    const Umask everyoneMayRead(0); // the tool inherits it
    ASSERT_EQ(run("Bench 42\n"), 0) << errors.constData();
    EXPECT_EQ(modeAt(settingsPath()) & 07777, 0600);
    QFile file(settingsPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_FALSE(file.readAll().contains("Bench"));
    const SettingsStore store(settingsPath());
    // The input ended in a newline and the match is made without one, so the line end must not be
    // part of what was hashed.
    EXPECT_TRUE(CalibrationPassword(store).matches(QStringLiteral("Bench 42")));
}

TEST_F(SetPasswordTool, LeavesAFifoAtTheSettingsPathAloneAndSaysSo) {
    ASSERT_TRUE(makeFifo(settingsPath(), QString()));
    const Snapshot before = snapshot(settingsPath());
    // A tool that opened the FIFO and blocked would be killed after 60 seconds and give -1, so 1
    // shows that it refused by itself.
    EXPECT_EQ(run("Bench 42\n"), 1);
    EXPECT_TRUE(errors.contains("is not a regular file; nothing was changed"))
        << errors.constData();
    EXPECT_EQ(snapshot(settingsPath()), before);
}
} // namespace
