#include "application.h"
#include "api_switch.h"
#include "ble_manage.h"
#include "command_helpers.h"
#include "controls.h"
#include "global.h"
#include "l10n.h"
#include "main_window.h"
#include "measurement_aids.h"
#include "meter_set.h"
#include "platform_ports.h"
#include "replay_window.h"
#include "report/stability_reports.h"
#include "screen_registry.h"
#include "screens/screens.h"
#include "services.h"
#include "simulated_meter_bank.h"
#include "user_files.h"
#include "user_messages.h"
#include "widgets/message_bar.h"
#include "window_geometry.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QIcon>
#include <QScreen>

Application::Application(const Options& options)
    : m_platform(std::make_unique<PlatformPorts>(options)) {
    auto files = std::make_unique<QtUserFiles>();
    // Kept under its own type because m_platformFiles knows it only as a UserFiles. setPlaces()
    // has to wait until build() has made the store and the session log it is given.
    QtUserFiles& dialogs = *files;
    m_platformFiles = std::move(files);
    build(m_platform->ports(), *m_platformFiles, options);
    // Shown only now because the message bar belongs to the window that build() makes.
    for (const QString& text : m_platform->startMessages())
        m_window->messageBar()->showMessage(text);
    // The dialogs start in the session logs' folder, or where the user saved last.
    dialogs.setPlaces(m_instrument->store(),
                      [&log = m_instrument->sessionLog()] { return log.directory(); });
}

Application::Application(const Instrument::Ports& ports, UserFiles& files, const Options& options) {
    build(ports, files, options);
}

void Application::build(const Instrument::Ports& ports, UserFiles& files, const Options& options) {
    m_connectOnStart = options.connectOnStart;
    m_simulatedMeters = options.simulate ? options.simulatedMeters : 1;
    m_openFile = options.openFile;
    m_files = &files;
    m_instrument = std::make_unique<Instrument>(ports, options);
    Instrument& instrument = *m_instrument;
    // The command line asked for the API and cannot have it: the user is told, the program runs.
    if (options.apiPort && !instrument.apiSwitch().state().listening)
        instrument.core().messages().show(
            Commands::toastDocument(S::current().apiNotListening().arg(*options.apiPort)));
    m_stabilityReports = std::make_unique<StabilityReports>(instrument.core().stabilityTest(),
                                                            instrument.core().messages());
    m_services = std::make_unique<Services>(servicesFor(0));
    m_window = std::make_unique<MainWindow>(
        [this](int pageIndex, QWidget* parent) {
            return makeScreen(pageIndex, *m_services, parent);
        },
        files);
    // Picking a meter rebuilds the showing screen on that meter's parts.
    QObject::connect(&instrument.meters(), &MeterSet::shownChanged, m_window.get(),
                     [this](int index) {
                         m_services = std::make_unique<Services>(servicesFor(index));
                         m_window->showPage(Global::currentPageIndex);
                     });
    m_window->attachMessages(instrument.core().messages(), instrument.timers());
    QObject::connect(&instrument.meters(), &MeterSet::metersChanged, m_window.get(),
                     [this] { hearAddedMeters(); });
    m_window->setWindowIcon(QIcon(QStringLiteral(":/assets/images/korva.png")));
}

void Application::hearAddedMeters() {
    MeterSet& meters = m_instrument->meters();
    m_heardMessages.removeAll(nullptr);
    for (int index = 1; index < meters.count(); ++index) {
        UserMessages* messages = &meters.core(index).messages();
        if (m_heardMessages.contains(messages))
            continue;
        m_heardMessages << messages;
        // An added meter's messages say which meter they are about.
        QObject::connect(messages, &UserMessages::told, m_window.get(),
                         [this, messages](const QString& text) {
                             MeterSet& set = m_instrument->meters();
                             for (int i = 1; i < set.count(); ++i)
                                 if (&set.core(i).messages() == messages)
                                     m_window->tell(set.name(i) + QStringLiteral(": ") + text);
                         });
    }
}

Services Application::servicesFor(int index) {
    Instrument& instrument = *m_instrument;
    InstrumentCore& core = instrument.meters().core(index);
    // The stability test and its reports are the first meter's.
    const bool first = index == 0;
    return Services{core.data(),
                    core.bleManager(),
                    core.bleManager().commands(),
                    core.controls(),
                    core.figures(),
                    instrument.store(),
                    instrument.timers(),
                    instrument.passwordChecker(),
                    core.sessionLog(),
                    core.liveSeries(),
                    instrument.apiSwitch(),
                    instrument.scpiSwitch(),
                    instrument.mqttSwitch(),
                    *m_files,
                    first ? &core.stabilityTest() : nullptr,
                    first ? m_stabilityReports.get() : nullptr,
                    &instrument.meters(),
                    &instrument.derived()};
}

Application::~Application() {
    shutdown();
    // Replay windows read through the files port, and screens hold references to the services;
    // they go first.
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* replay = qobject_cast<ReplayWindow*>(widget))
            delete replay;
    m_window.reset();
    m_services.reset();
    m_stabilityReports.reset();
    m_instrument.reset();
}

void Application::show() {
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 1280, 720);
    const QSizeF size = initialWindowSize(kHostInitialSize, available.size());
    m_window->setGeometry(centredWindowRect(size, available));
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
    m_window->showPage(HomePageIndex);
    // --simulate N: the built-in meters after the first are added (and connect) at once; the
    // first connects as the connect button (or --connect-on-start) says.
    for (int index = 1; index < m_simulatedMeters; ++index)
        m_instrument->meters().add(SimulatedMeterBank::address(index));
    // --derive: a channel naming a meter the run does not read is a console line.
    (void)m_instrument->addDerivedChannels();
    if (m_connectOnStart)
        measurement::startConnected(*m_window, m_instrument->bleManager(), *m_connectOnStart);
    if (!m_openFile.isEmpty())
        ReplayWindow::open(m_openFile, *m_files);
}

void Application::bringToFront() {
    // Clears only the minimised bit, so a window that was maximised before it was minimised comes
    // back maximised.
    m_window->setWindowState((m_window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

void Application::openReplay(const QString& path) {
    // The main window comes forward first, so that it is not raised over the replay window opened
    // next.
    bringToFront();
    ReplayWindow::open(path, *m_files);
}

void Application::shutdown() {
    // A stability test still running ends as stopped, noted in its session log before that
    // closes, and its report is saved.
    m_instrument->controls().stopStabilityTest();
    m_instrument->shutdown();
}

void Application::flushRecordings() {
    m_instrument->flushRecordings();
}
