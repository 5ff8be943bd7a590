/*
 * Carries a windowless run from a bare process to its exit status. The program's names are set
 * first, as they decide the data directory, and that directory is claimed before an instrument
 * exists. The instrument and the run are then built on the same options, the event loop runs until
 * something ends it, and the instrument is shut down before the status is returned.
 */
#include "headless_main.h"
#include "console_output.h"
#include "headless_run.h"
#include "instrument.h"
#include "platform_ports.h"
#include "program_options.h"
#include "signal_handler.h"
#include "simulated_meter_bank.h"
#include "single_instance.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QStandardPaths>

// The same category name as in the run itself, so one logging rule covers both.
Q_LOGGING_CATEGORY(lcHeadlessMain, "korva.app.headless")

void describeProgram() {
    QCoreApplication::setOrganizationName(QStringLiteral("korva"));
    QCoreApplication::setApplicationName(QStringLiteral("laserpower"));
    QCoreApplication::setApplicationVersion(QStringLiteral(KORVA_VERSION));
}

int runHeadless(int argc, char** argv, const ProgramOptions& options) {
    QCoreApplication app(argc, argv);
    // Has to come before writableLocation(): AppDataLocation is made from the organization and
    // application names.
    describeProgram();
    installConsole(options.console);

    // A headless run records into the same files as the window would: it owns the data
    // directory as the window does, and a window started meanwhile is told it runs.
    const QString dataDirectory = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    SingleInstance instance(dataDirectory);
    if (instance.claim() == SingleInstance::Claim::AnotherRuns) {
        qCCritical(lcHeadlessMain).noquote()
            << QStringLiteral("another korva-laserpower uses the data directory %1; a headless "
                              "run needs it to itself")
                   .arg(dataDirectory);
        return exit_status::kDataDirectoryInUse;
    }
    const auto noWindow = [] {
        qCInfo(lcHeadlessMain) << "a later start asked for the window; this run has none";
    };
    QObject::connect(&instance, &SingleInstance::showRequested, &app, noWindow);
    QObject::connect(&instance, &SingleInstance::openRequested, &app, noWindow);
    SignalHandler stopRequests;

    PlatformPorts platform(options.instrument);
    Instrument instrument(platform.ports(), options.instrument);
    HeadlessOptions runOptions = options.headlessRun;
    // A port or broker that was given is one the run must have; HeadlessRun::start() checks these.
    runOptions.requiresApi = options.instrument.apiPort.has_value();
    runOptions.requiresScpi = options.instrument.scpiPort.has_value();
    runOptions.requiresMqtt = options.instrument.mqtt.has_value();
    // --simulate N without --address reads every simulated meter.
    if (runOptions.addresses.isEmpty() && options.instrument.simulate &&
        options.instrument.simulatedMeters > 1)
        for (int index = 0; index < options.instrument.simulatedMeters; ++index)
            runOptions.addresses << SimulatedMeterBank::address(index);
    // Built after the address list is complete: the constructor turns the meter column on for more
    // than one address, so --simulate 3 gives indexes 0 to 2 and the column.
    HeadlessRun run(instrument, runOptions);
    run.start();
    const int status = QCoreApplication::exec();
    instrument.shutdown();
    stopRequests.shutdownFinished();
    flushConsole();
    return status;
}
