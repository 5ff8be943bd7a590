#pragma once
#include <QObject>

// Ends the program the way closing its window does when the system asks it to stop: SIGTERM,
// SIGINT and SIGHUP on Unix (the last two unless they were ignored at start, as under nohup);
// Ctrl+C, Ctrl+Break, console close, logoff and shutdown on Windows. The request quits the
// event loop, so main() runs Application::shutdown() and returns. On Unix SIGPIPE is ignored, so
// a closed output pipe is a failed write. One per program run; it is installed while the object
// lives.
class SignalHandler final : public QObject {
    Q_OBJECT
public:
    explicit SignalHandler(QObject* parent = nullptr);
    ~SignalHandler() override;
    SignalHandler(const SignalHandler&) = delete;
    SignalHandler& operator=(const SignalHandler&) = delete;

    // main() calls this once the shutdown has written everything. A Windows console handler
    // waits for it before the system may end the process.
    void shutdownFinished();

private:
#ifndef Q_OS_WIN
    void readSignals();
#endif
};
