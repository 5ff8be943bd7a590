// Ctrl+C, Ctrl+Break, console close, logoff and shutdown through the console control handler.
// The system calls it on a thread of its own and ends the process when it returns (close,
// logoff, shutdown), so it hands the quit to the UI thread and waits for the shutdown.
#include "signal_handler.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QMetaObject>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

Q_LOGGING_CATEGORY(lcSignals, "korva.app.signals")

namespace {
// The system allows a closing console about five seconds.
constexpr DWORD kShutdownWaitMs = 4000;
// Manual-reset event, set when main() has finished the shutdown.
HANDLE g_shutdownDone = nullptr;

const char* eventName(DWORD type) {
    switch (type) {
    case CTRL_C_EVENT:
        return "Ctrl+C";
    case CTRL_BREAK_EVENT:
        return "Ctrl+Break";
    case CTRL_CLOSE_EVENT:
        return "console close";
    case CTRL_LOGOFF_EVENT:
        return "logoff";
    case CTRL_SHUTDOWN_EVENT:
        return "system shutdown";
    default:
        return nullptr;
    }
}

BOOL WINAPI onConsoleEvent(DWORD type) {
    const char* name = eventName(type);
    QCoreApplication* app = QCoreApplication::instance();
    if (!name || !app)
        return FALSE;
    QMetaObject::invokeMethod(
        app,
        [name] {
            qCInfo(lcSignals) << "received" << name << "- ending as when the window closes";
            QCoreApplication::quit();
        },
        Qt::QueuedConnection);
    if (g_shutdownDone)
        ::WaitForSingleObject(g_shutdownDone, kShutdownWaitMs);
    return TRUE;
}
} // namespace

SignalHandler::SignalHandler(QObject* parent) : QObject(parent) {
    Q_ASSERT(!g_shutdownDone);
    g_shutdownDone = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!::SetConsoleCtrlHandler(onConsoleEvent, TRUE))
        qCWarning(lcSignals) << "cannot handle console events, error" << ::GetLastError();
}

SignalHandler::~SignalHandler() {
    ::SetConsoleCtrlHandler(onConsoleEvent, FALSE);
    // The event stays open: a handler thread may still be waiting on it while the process ends.
    shutdownFinished();
}

void SignalHandler::shutdownFinished() {
    if (g_shutdownDone)
        ::SetEvent(g_shutdownDone);
}
