#pragma once
// A headless korva-laserpower started as a script starts it: standard output (the readings) and
// standard error (the console) collected apart, in a home of its own.
#include "session_files.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

namespace headless {

inline constexpr int kEndLimitMs = 30000;

class Program {
public:
    Program(const QProcessEnvironment& environment, const QStringList& arguments) {
        m_process.setProcessEnvironment(environment);
        m_process.start(QStringLiteral(KORVA_PROGRAM),
                        QStringList{QStringLiteral("--headless")} + arguments);
    }
    // Started by `wrapper` (such as nohup), which runs the program with its arguments.
    Program(const QProcessEnvironment& environment, const QString& wrapper,
            const QStringList& arguments) {
        m_process.setProcessEnvironment(environment);
        m_process.start(wrapper,
                        QStringList{QStringLiteral(KORVA_PROGRAM), QStringLiteral("--headless")} +
                            arguments);
    }
    ~Program() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(kEndLimitMs);
        }
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    [[nodiscard]] QByteArray out() {
        m_out += m_process.readAllStandardOutput();
        return m_out;
    }
    [[nodiscard]] QString err() {
        m_err += QString::fromUtf8(m_process.readAllStandardError());
        return m_err;
    }
    // The complete lines on standard output so far.
    [[nodiscard]] QList<QByteArray> lines() {
        QList<QByteArray> all = out().split('\n');
        all.removeLast(); // the part after the last line break
        return all;
    }
    [[nodiscard]] bool waitForLines(qsizetype count, int milliseconds = kEndLimitMs) {
        return QTest::qWaitFor([&] { return lines().size() >= count; }, milliseconds);
    }
    [[nodiscard]] bool waitForConsole(const QString& text, int milliseconds = kEndLimitMs) {
        return QTest::qWaitFor([&] { return err().contains(text); }, milliseconds);
    }
    [[nodiscard]] bool waitForEnd(int milliseconds = kEndLimitMs) {
        const bool ended = QTest::qWaitFor(
            [&] { return m_process.state() == QProcess::NotRunning; }, milliseconds);
        (void)out();
        (void)err();
        return ended;
    }
    [[nodiscard]] bool endedWith(int status) const {
        return m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == status;
    }
    [[nodiscard]] int exitCode() const { return m_process.exitCode(); }
    void signal(int number) { ::kill(pid_t(m_process.processId()), number); }

private:
    QProcess m_process;
    QByteArray m_out;
    QString m_err;
};

// A home of its own: data, settings and runtime directories; no display of any kind.
class Home {
public:
    Home() {
        QDir().mkpath(runtimeDirectory());
        QFile::setPermissions(runtimeDirectory(),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    [[nodiscard]] bool isValid() const { return m_home.isValid(); }
    [[nodiscard]] QProcessEnvironment environment() const {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* name :
             {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "QT_LOGGING_RULES"})
            environment.remove(QLatin1String(name));
        environment.insert(QStringLiteral("XDG_DATA_HOME"),
                           m_home.filePath(QStringLiteral("data")));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"),
                           m_home.filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDirectory());
        return environment;
    }
    [[nodiscard]] QString runtimeDirectory() const {
        return m_home.filePath(QStringLiteral("runtime"));
    }
    // The program's data directory (recordings, session logs, lock file).
    [[nodiscard]] QString dataDirectory() const {
        return m_home.filePath(QStringLiteral("data/korva/laserpower"));
    }
    // The session logs' contents, oldest first.
    [[nodiscard]] QList<QByteArray> sessionFiles() const {
        return sessionFileContents(
            m_home.filePath(QStringLiteral("data/korva/laserpower/sessions")));
    }
    // The reading rows of a session log (no comment, no header).
    [[nodiscard]] static QList<QByteArray> rows(const QByteArray& content) {
        QList<QByteArray> rows;
        for (const QByteArray& line : content.split('\n')) {
            if (!line.isEmpty() && !line.startsWith('#') && !line.startsWith("time_utc,"))
                rows << line;
        }
        return rows;
    }

private:
    QTemporaryDir m_home;
};

} // namespace headless
