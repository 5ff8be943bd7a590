// The program's entry: options (checked before anything may need a display), the one-program
// guard, the application object, the window; or, with --headless, the run without a window
// (headless_main.h).
#include "application.h"
#include "console_output.h"
#include "headless_main.h"
#include "measurement_aids.h"
#include "program_options.h"
#include "qt_options.h"
#include "signal_handler.h"
#include "single_instance.h"
#include "theme.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QStandardPaths>

#if QT_CONFIG(sessionmanager)
#include <QSessionManager>
#endif

namespace {
void describeWindowedProgram() {
    describeProgram();
    QApplication::setApplicationDisplayName(QStringLiteral("KORVA Laser Power Meter"));
    QGuiApplication::setDesktopFileName(QStringLiteral("com.korva.laserpower"));
}

// Before the desktop session ends (logoff, system shutdown) the session manager asks for our
// data: every reading goes to disk then. The program itself ends with the session (or runs on
// when the logoff is cancelled), through the usual shutdown or the signal it gets.
void saveWithTheSession([[maybe_unused]] QApplication& app,
                        [[maybe_unused]] Application& application) {
#if QT_CONFIG(sessionmanager)
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &app,
                     [&application](QSessionManager&) { application.flushRecordings(); });
#endif
}
} // namespace

int main(int argc, char** argv) {
    QElapsedTimer sinceStart;
    sinceStart.start();
    // Every option is checked before a platform plugin loads: --help, --version, a mistake and
    // a headless run need no display.
    const CommandLine commandLine =
        parseCommandLine(qt_options::withoutQtOptions(qt_options::programArguments(argc, argv)));
    if (const std::optional<int> status = endForCommandLine(commandLine))
        return *status;
    const ProgramOptions& programOptions = commandLine.options;
    if (programOptions.headless)
        return runHeadless(argc, argv, programOptions);
    QApplication app(argc, argv);
    describeWindowedProgram();
    installConsole(programOptions.console);
    const Application::Options& options = programOptions.instrument;

    // Decided before any file is touched: a later start hands over to the running program.
    SingleInstance instance(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    if (instance.claim() == SingleInstance::Claim::AnotherRuns)
        return instance.askRunningProgramToShow(options.openFile);
    SignalHandler stopRequests;

    Theme::apply(app);
    Application application(options);
    QObject::connect(&instance, &SingleInstance::showRequested, &app,
                     [&application] { application.bringToFront(); });
    QObject::connect(&instance, &SingleInstance::openRequested, &app,
                     [&application](const QString& path) { application.openReplay(path); });
    saveWithTheSession(app, application);
    measurement::reportFirstFrame(application.window(), sinceStart);
    application.show();
    const int status = QApplication::exec();
    application.shutdown();
    stopRequests.shutdownFinished();
    flushConsole();
    return status;
}
