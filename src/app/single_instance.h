#pragma once
#include <QLockFile>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>

class QLocalServer;
class QLocalSocket;
class QtTimers;

// One running program per user and data directory. The first start holds a lock file in the
// data directory and listens on a local socket named after that directory; a later start finds
// the lock taken, asks the running program over the socket to show its window (and to open the
// session log it was given with --open) and ends without touching any file. A lock left by a
// program that is gone (a crash, a kill) is taken over.
class SingleInstance final : public QObject {
    Q_OBJECT
public:
    enum class Claim {
        First,       // this start owns the data directory
        AnotherRuns, // a running program owns it: ask it to show its window and end
        Unguarded,   // the lock cannot be made (the console says why): run without the guard
    };

    // Exit statuses of a start that found another program running.
    static constexpr int kExitShownOther = 0;
    static constexpr int kExitOtherSilent = 3;
    // The request cannot be handed over (a path longer than a request may be), or the running
    // program refused it: as an unusable command line.
    static constexpr int kExitRefused = 1;
    // How long a later start waits for the running program's answer, and how long the running
    // program keeps a connection that has not sent its request.
    static constexpr int kAnswerLimitMs = 3000;
    static constexpr int kMaxConnections = 4;

    // The requests a later start sends (one line: show, or open with the file's absolute path
    // percent-encoded) and the running program's answer.
    static constexpr char kShowRequest[] = "korva-laserpower show\n";
    static constexpr char kOpenRequest[] = "korva-laserpower open ";
    static constexpr char kShownAnswer[] = "shown\n";
    // The answer to an overlong or unknown request, before the connection is dropped.
    static constexpr char kRefusedAnswer[] = "refused\n";
    // A longer request is dropped unread.
    static constexpr int kMaxRequestBytes = 16 * 1024;

    // The request line for showing the window, and for opening `openFile` too when it is set.
    [[nodiscard]] static QByteArray requestFor(const QString& openFile);
    // The file a request line asks to open: empty for a plain show; nullopt for a line that is
    // no request (or names no absolute path).
    [[nodiscard]] static std::optional<QString> fileOfRequest(const QByteArray& line);

    explicit SingleInstance(QString dataDirectory, QObject* parent = nullptr);
    ~SingleInstance() override;

    // Takes the lock and, when it is ours, starts listening for later starts.
    [[nodiscard]] Claim claim();
    // For a start that found another program: asks it to show its window, and to open
    // `openFile` when set, within kAnswerLimitMs. Returns the exit status for this start.
    [[nodiscard]] int askRunningProgramToShow(const QString& openFile = QString());

    [[nodiscard]] static QString lockPath(const QString& dataDirectory);
    // A full path in the user's runtime directory (a pipe name on Windows); empty when the
    // system has no such directory.
    [[nodiscard]] static QString socketPath(const QString& dataDirectory);

signals:
    // A later start asked for the window.
    void showRequested();
    // A later start asked for the window and for this session log in a replay window.
    void openRequested(const QString& path);

private:
    void listen();
    void acceptConnections();
    void readRequest(QLocalSocket* socket);
    void refuse(QLocalSocket* socket);
    static void drop(QLocalSocket* socket);

    QString m_directory;
    QLockFile m_lock;
    std::unique_ptr<QtTimers> m_timers;
    QLocalServer* m_server = nullptr;
    int m_connections = 0;
};
