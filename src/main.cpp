// The program's entry: options, the application object, the window.
#include "application.h"
#include "measurement_aids.h"
#include "theme.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>

namespace {
// --help and --version print and quit: they must work without a display.
void useOffscreenForInfoOptions(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if ((arg == "--help" || arg == "-h" || arg == "--version" || arg == "-v") &&
            qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
    }
}
} // namespace

int main(int argc, char** argv) {
    QElapsedTimer sinceStart;
    sinceStart.start();
    useOffscreenForInfoOptions(argc, argv);
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("korva"));
    QApplication::setApplicationName(QStringLiteral("laserpower"));
    QApplication::setApplicationDisplayName(QStringLiteral("KORVA Laser Power Meter"));
    QApplication::setApplicationVersion(QStringLiteral("1.1.0"));
    QGuiApplication::setDesktopFileName(QStringLiteral("com.korva.laserpower"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("KORVA Laser Power Meter"));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption simulate(
        QStringLiteral("simulate"),
        QStringLiteral("Use the built-in simulated meter instead of the Bluetooth adapter."));
    parser.addOption(simulate);
    parser.process(app);

    Theme::apply(app);
    Application application(Application::Options{parser.isSet(simulate), {}});
    measurement::reportFirstFrame(application.window(), sinceStart);
    application.show();
    const int status = QApplication::exec();
    application.shutdown();
    return status;
}
