// SIGTERM, SIGINT and SIGHUP through a self-pipe: the handler only writes the signal's number
// to a socket pair; the event loop reads it and quits. SIGINT and SIGHUP that were ignored when
// the program started stay ignored, as the shell (a background job) or nohup asked. SIGPIPE is
// ignored: a write to a closed pipe then fails with EPIPE, which the writer handles (a headless
// run ends cleanly when its reader goes).
#include "signal_handler.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>

Q_LOGGING_CATEGORY(lcSignals, "korva.app.signals")

namespace {
constexpr int kStopSignals[] = {SIGTERM, SIGINT, SIGHUP};
// [0] is read by the event loop, [1] written by the handler.
int g_pipe[2] = {-1, -1};
// The stop signals this program handles (not those ignored at its start).
bool g_handled[NSIG] = {};

bool ignoredAtStart(int number) {
    if (number == SIGTERM)
        return false; // a request to stop is always honoured
    struct sigaction current {};
    return ::sigaction(number, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

void writeSignalNumber(int number) {
    // Only async-signal-safe calls: write() never blocks here (the end is non-blocking), and a
    // full pipe already holds a request to stop.
    const int savedErrno = errno;
    const unsigned char byte = static_cast<unsigned char>(number);
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &byte, 1);
    errno = savedErrno;
}

bool makeNonBlocking(int fd) {
    const int flags = ::fcntl(fd, F_GETFL);
    return flags >= 0 && ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0 &&
           ::fcntl(fd, F_SETFD, FD_CLOEXEC) == 0;
}

const char* signalName(int number) {
    switch (number) {
    case SIGTERM:
        return "SIGTERM";
    case SIGINT:
        return "SIGINT";
    case SIGHUP:
        return "SIGHUP";
    default:
        return "an unexpected signal";
    }
}
} // namespace

SignalHandler::SignalHandler(QObject* parent) : QObject(parent) {
    Q_ASSERT(g_pipe[0] < 0);
    ::signal(SIGPIPE, SIG_IGN);
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_pipe) != 0 || !makeNonBlocking(g_pipe[0]) ||
        !makeNonBlocking(g_pipe[1])) {
        qCWarning(lcSignals) << "cannot make the signal pipe:" << ::strerror(errno)
                             << "- SIGTERM, SIGINT and SIGHUP end the program without saving";
        return;
    }
    auto* notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &SignalHandler::readSignals);

    struct sigaction action {};
    action.sa_handler = writeSignalNumber;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int number : kStopSignals) {
        if (ignoredAtStart(number)) {
            qCDebug(lcSignals) << signalName(number) << "was ignored at start and stays ignored";
            continue;
        }
        if (::sigaction(number, &action, nullptr) != 0)
            qCWarning(lcSignals) << "cannot handle" << signalName(number) << ":"
                                 << ::strerror(errno);
        else
            g_handled[number] = true;
    }
}

SignalHandler::~SignalHandler() {
    if (g_pipe[0] < 0)
        return;
    // The handlers go before the pipe they write to.
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (const int number : kStopSignals) {
        if (std::exchange(g_handled[number], false))
            ::sigaction(number, &action, nullptr);
    }
    ::close(g_pipe[0]);
    ::close(g_pipe[1]);
    g_pipe[0] = g_pipe[1] = -1;
}

void SignalHandler::shutdownFinished() {}

void SignalHandler::readSignals() {
    unsigned char numbers[16];
    bool stop = false;
    ssize_t count = 0;
    while ((count = ::read(g_pipe[0], numbers, sizeof numbers)) > 0) {
        for (ssize_t i = 0; i < count; ++i)
            qCInfo(lcSignals) << "received" << signalName(numbers[i])
                              << "- ending as when the window closes";
        stop = true;
    }
    // Does nothing once the event loop has ended (a second signal during the shutdown).
    if (stop)
        QCoreApplication::quit();
}
