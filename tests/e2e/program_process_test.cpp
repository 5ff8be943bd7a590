// The real program binary as a user starts and stops it: a second start hands over to the
// running program (or, when that does not answer, ends on its own) without touching any file, a
// lock left by a crash is taken over, and SIGTERM, SIGINT and SIGHUP end it through the
// shutdown with every reading in the recording file.
#include "session_files.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <csignal>
#include <ostream>

namespace {
constexpr int kStartLimitMs = 30000;
constexpr int kEndLimitMs = 15000;
const QString kListening = QStringLiteral("listening for later starts");
// The program has built its window, and with it the recording file, and runs its event loop.
const QString kStarted = QStringLiteral("first frame painted");
const QString kAskedToShow = QStringLiteral("a later start asked to show the window");
const QByteArray kHeader("Duration:100\r\n");

// One started korva-laserpower with its console collected as it comes.
class Program {
public:
    Program(const QProcessEnvironment& environment, const QStringList& arguments) {
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(QStringLiteral(KORVA_PROGRAM), arguments);
    }
    ~Program() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(kEndLimitMs);
        }
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    [[nodiscard]] QString console() {
        m_console += QString::fromUtf8(m_process.readAll());
        return m_console;
    }
    [[nodiscard]] bool waitForLine(const QString& text, int milliseconds = kStartLimitMs) {
        return QTest::qWaitFor([&] { return console().contains(text); }, milliseconds);
    }
    [[nodiscard]] bool waitForEnd(int milliseconds = kEndLimitMs) {
        const bool ended = QTest::qWaitFor(
            [&] { return m_process.state() == QProcess::NotRunning; }, milliseconds);
        (void)console();
        return ended;
    }
    [[nodiscard]] bool isRunning() const { return m_process.state() == QProcess::Running; }
    [[nodiscard]] bool endedNormallyWith(int status) const {
        return m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == status;
    }
    void signal(int number) { ::kill(pid_t(m_process.processId()), number); }
    void crash() {
        m_process.kill(); // SIGKILL: no handler runs, the lock and the socket stay behind
        m_process.waitForFinished(kEndLimitMs);
    }

private:
    QProcess m_process;
    QString m_console;
};

class ProgramRuns : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        // The runtime directory must be the user's own, as the system makes it.
        ASSERT_TRUE(QDir().mkpath(runtimeDirectory()));
        ASSERT_TRUE(QFile::setPermissions(runtimeDirectory(),
                                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    [[nodiscard]] QProcessEnvironment environment() const {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"),
                           home.filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDirectory());
        environment.remove(QStringLiteral("QT_LOGGING_RULES"));
        return environment;
    }
    // The built-in meter at 100 readings/s; `recording`: connected at once, on the chart.
    [[nodiscard]] static QStringList arguments(bool recording) {
        QStringList arguments{QStringLiteral("--simulate"), QStringLiteral("--simulate-rate"),
                              QStringLiteral("100")};
        if (recording)
            arguments << QStringLiteral("--connect-on-start") << QStringLiteral("chart");
        return arguments;
    }
    [[nodiscard]] QString runtimeDirectory() const {
        return home.filePath(QStringLiteral("runtime"));
    }
    [[nodiscard]] QString dataDirectory() const {
        return home.filePath(QStringLiteral("data/korva/laserpower"));
    }
    [[nodiscard]] QString recordingPath() const {
        return dataDirectory() + QStringLiteral("/pointData.txt");
    }
    [[nodiscard]] QByteArray recording() const {
        QFile file(recordingPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Content and modification time of every file under the data and settings directories.
    [[nodiscard]] QMap<QString, QPair<QByteArray, qint64>> files() const {
        QMap<QString, QPair<QByteArray, qint64>> found;
        for (const char* top : {"data", "config"}) {
            QDirIterator it(home.filePath(QLatin1String(top)), QDir::Files | QDir::Hidden,
                            QDirIterator::Subdirectories);
            while (it.hasNext()) {
                QFile file(it.next());
                const qint64 modified = it.fileInfo().lastModified().toMSecsSinceEpoch();
                found.insert(
                    it.filePath(),
                    {file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray(), modified});
            }
        }
        return found;
    }
    // The session logs' contents, oldest first.
    [[nodiscard]] QList<QByteArray> sessionFiles() const {
        return sessionFileContents(dataDirectory() + QStringLiteral("/sessions"));
    }
    // The power_mW column of a session log's whole rows.
    [[nodiscard]] static QList<QByteArray> sessionPayloads(const QByteArray& content) {
        QList<QByteArray> payloads;
        for (const QByteArray& line : content.split('\n')) {
            if (!line.isEmpty() && !line.startsWith('#') && !line.startsWith("time_utc,") &&
                line.count(',') == 4)
                payloads << line.split(',')[2];
        }
        return payloads;
    }
    [[nodiscard]] QStringList socketsLeft() const {
        return QDir(runtimeDirectory())
            .entryList({QStringLiteral("korva-laserpower-*")}, QDir::System | QDir::Files);
    }
    QTemporaryDir home;
};

// A second start while the program runs: answered, or not (its socket was taken away).
struct SecondStart {
    const char* name;
    bool socketRemoved;
    int status;
    const char* consoleLine;
    bool withOpen = false;  // --open FILE: the running program is asked to open it
    int openPathLength = 0; // a path this long instead of a file's (more than a request holds)
    friend void PrintTo(const SecondStart& start, std::ostream* out) { *out << start.name; }
};

class SecondStarts : public ProgramRuns, public ::testing::WithParamInterface<SecondStart> {};

TEST_P(SecondStarts, EndWithoutTouchingAnyFile) {
    Program first(environment(), arguments(false));
    ASSERT_TRUE(first.waitForLine(kStarted)) << first.console().toStdString();
    ASSERT_TRUE(first.console().contains(kListening));
    // A mark of our own at the recording's end: a start that restarted the file would lose it.
    {
        QFile file(recordingPath());
        ASSERT_TRUE(file.open(QIODevice::Append));
        file.write("12.5,");
    }
    if (GetParam().socketRemoved) {
        for (const QString& name : socketsLeft())
            ASSERT_TRUE(QFile::remove(runtimeDirectory() + QLatin1Char('/') + name));
    }
    const auto before = files();

    const QString openFile = GetParam().openPathLength > 0
                                 ? QStringLiteral("/") + QString(GetParam().openPathLength, u'a')
                                 : home.filePath(QStringLiteral("earlier run.csv"));
    Program second(environment(),
                   arguments(false) + (GetParam().withOpen
                                           ? QStringList{QStringLiteral("--open"), openFile}
                                           : QStringList{}));
    ASSERT_TRUE(second.waitForEnd()) << second.console().toStdString();
    EXPECT_TRUE(second.endedNormallyWith(GetParam().status)) << second.console().toStdString();
    EXPECT_TRUE(second.console().contains(QLatin1String(GetParam().consoleLine)))
        << second.console().toStdString();
    if (!GetParam().socketRemoved && GetParam().openPathLength == 0) {
        const QString asked =
            GetParam().withOpen ? QStringLiteral("a later start asked to open \"%1\"").arg(openFile)
                                : kAskedToShow;
        EXPECT_TRUE(first.waitForLine(asked, kEndLimitMs)) << first.console().toStdString();
    }
    EXPECT_EQ(files(), before);
    EXPECT_TRUE(recording().endsWith("12.5,"));
    EXPECT_TRUE(first.isRunning());
}

INSTANTIATE_TEST_SUITE_P(WhileRunning, SecondStarts,
                         ::testing::Values(SecondStart{"Answered", false, 0, "already running"},
                                           SecondStart{"NotAnswered", true, 3, "did not answer"},
                                           SecondStart{"OpenHandedOver", false, 0,
                                                       "asked it to open", true},
                                           SecondStart{"OpenPathTooLong", false, 1,
                                                       "too long to hand over", true, 100000}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProgramRuns, ALockLeftByACrashIsTakenOverByTheNextStart) {
    Program crashed(environment(), arguments(false));
    ASSERT_TRUE(crashed.waitForLine(kStarted)) << crashed.console().toStdString();
    crashed.crash();
    ASSERT_TRUE(QFileInfo::exists(dataDirectory() + QStringLiteral("/korva-laserpower.lock")));
    ASSERT_EQ(socketsLeft().size(), 1);

    Program next(environment(), arguments(false));
    ASSERT_TRUE(next.waitForLine(kStarted)) << next.console().toStdString();
    EXPECT_TRUE(next.console().contains(kListening));
    EXPECT_TRUE(next.console().contains(QStringLiteral("took over the lock")));
    // The socket left behind was replaced by one that answers.
    Program third(environment(), arguments(false));
    ASSERT_TRUE(third.waitForEnd()) << third.console().toStdString();
    EXPECT_TRUE(third.endedNormallyWith(0)) << third.console().toStdString();
    EXPECT_TRUE(next.waitForLine(kAskedToShow, kEndLimitMs)) << next.console().toStdString();

    next.signal(SIGTERM);
    ASSERT_TRUE(next.waitForEnd());
    EXPECT_TRUE(next.endedNormallyWith(0)) << next.console().toStdString();
    EXPECT_FALSE(QFileInfo::exists(dataDirectory() + QStringLiteral("/korva-laserpower.lock")));
    EXPECT_TRUE(socketsLeft().isEmpty());
}

struct StopSignal {
    const char* name;
    int number;
    friend void PrintTo(const StopSignal& stop, std::ostream* out) { *out << stop.name; }
};

class StoppedBySignal : public ProgramRuns, public ::testing::WithParamInterface<StopSignal> {};

TEST_P(StoppedBySignal, EndsThroughTheShutdownWithEveryReadingInTheFile) {
    Program meter(environment(), arguments(true));
    // The file restarts with the header when the meter connects; then blocks of ten follow.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const QByteArray file = recording();
            return file.startsWith(kHeader) && file.count(',') >= 30;
        },
        kStartLimitMs))
        << meter.console().toStdString();
    // The file changes only when a block of ten is written, so a signal sent on seeing it
    // change would mostly find the cache empty. A later start's request lands at a moment
    // unrelated to the blocks, mostly with part of one cached, which the shutdown must write.
    {
        Program later(environment(), arguments(false));
        ASSERT_TRUE(later.waitForEnd()) << later.console().toStdString();
        ASSERT_TRUE(later.endedNormallyWith(0)) << later.console().toStdString();
    }
    ASSERT_TRUE(meter.waitForLine(kAskedToShow, kEndLimitMs));
    meter.signal(GetParam().number);
    ASSERT_TRUE(meter.waitForEnd()) << meter.console().toStdString();
    const QString console = meter.console();
    EXPECT_TRUE(meter.endedNormallyWith(0)) << console.toStdString();
    EXPECT_TRUE(console.contains(QStringLiteral("received ") + QLatin1String(GetParam().name)));
    EXPECT_TRUE(console.contains(QStringLiteral("closed the link to the meter")));

    const QRegularExpressionMatch reported =
        QRegularExpression(QStringLiteral("shutdown: (\\d+) readings recorded")).match(console);
    ASSERT_TRUE(reported.hasMatch()) << console.toStdString();
    const QByteArray file = recording();
    ASSERT_TRUE(file.startsWith(kHeader));
    const QByteArray values = file.mid(kHeader.size());
    EXPECT_TRUE(values.endsWith(','));
    EXPECT_EQ(values.count(','), reported.captured(1).toLongLong());
    // The session log of the run holds the same readings, each once and in order.
    const QList<QByteArray> sessions = sessionFiles();
    ASSERT_EQ(sessions.size(), 1);
    QList<QByteArray> recorded = values.split(',');
    recorded.removeLast();
    EXPECT_EQ(sessionPayloads(sessions[0]), recorded);
}

// The time of the last whole row of a session log; invalid when there is none.
QDateTime lastRowTime(const QByteArray& content) {
    QList<QByteArray> lines = content.split('\n');
    lines.removeLast(); // empty, or a line a crash cut
    if (lines.isEmpty() || lines.last().startsWith('#') || lines.last().startsWith("time_utc"))
        return {};
    return QDateTime::fromString(QString::fromLatin1(lines.last().split(',')[0]),
                                 Qt::ISODateWithMs);
}

TEST_F(ProgramRuns, AKillLosesAtMostTheLastSecondOfTheSessionLog) {
    Program meter(environment(), arguments(true));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const QList<QByteArray> sessions = sessionFiles();
            return sessions.size() == 1 && sessionPayloads(sessions[0]).size() >= 300;
        },
        kStartLimitMs))
        << meter.console().toStdString();
    // A power cut comes at any moment: for three seconds the file is looked at every few
    // milliseconds, and its newest row is never more than a second old.
    qint64 oldest = 0;
    (void)QTest::qWaitFor(
        [&] {
            const QDateTime last = lastRowTime(sessionFiles().value(0));
            if (last.isValid())
                oldest = std::max(oldest,
                                  QDateTime::currentMSecsSinceEpoch() - last.toMSecsSinceEpoch());
            return false;
        },
        3000);
    EXPECT_LE(oldest, 1000);
    const qint64 killedAt = QDateTime::currentMSecsSinceEpoch();
    meter.crash();
    const QDateTime last = lastRowTime(sessionFiles().value(0));
    ASSERT_TRUE(last.isValid());
    EXPECT_LE(killedAt - last.toMSecsSinceEpoch(), 1000);
}

INSTANTIATE_TEST_SUITE_P(Signals, StoppedBySignal,
                         ::testing::Values(StopSignal{"SIGTERM", SIGTERM},
                                           StopSignal{"SIGINT", SIGINT},
                                           StopSignal{"SIGHUP", SIGHUP}),
                         [](const auto& info) { return std::string(info.param.name); });
} // namespace
