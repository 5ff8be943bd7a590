#include "instrument_core.h"
#include "ble_manage.h"
#include "command_helpers.h"
#include "controls.h"
#include "data_process.h"
#include "files.h"
#include "global.h"
#include "l10n.h"
#include "live_series.h"
#include "meter_ports.h"
#include "meter_scope.h"
#include "reading_figures.h"
#include "reconnector.h"
#include "recording_health.h"
#include "session_folder.h"
#include "session_log.h"
#include "stability_test.h"
#include "user_messages.h"

InstrumentCore::InstrumentCore(const InstrumentPorts& rootPorts, const Places& places,
                               MeterDisplay& display)
    : m_display(display), m_timers(std::make_unique<MeterTimers>(rootPorts.timers, display)),
      m_central(std::make_unique<MeterCentral>(rootPorts.central, display)),
      m_ports{*m_timers, rootPorts.store, *m_central, rootPorts.notifier, rootPorts.wallClock},
      m_messages(std::make_unique<UserMessages>(rootPorts.notifier)),
      m_recordingHealth(std::make_unique<RecordingHealth>()),
      m_dataStorage(std::make_unique<DataStorage>(places.dataDirectory, places.pointDataFile)),
      m_sessionLog(std::make_unique<SessionLog>(
          m_ports.timers, places.version,
          session_folder::current(m_ports.store, places.dataDirectory))),
      m_liveSeries(std::make_unique<LiveSeries>()),
      m_data(std::make_unique<Data>(*m_dataStorage, m_ports.store, m_ports.timers)),
      m_figures(std::make_unique<ReadingFigures>(m_ports.store, m_ports.timers)) {
    m_dataStorage->setHealth(m_recordingHealth.get());
    m_sessionLog->setHealth(m_recordingHealth.get());
    if (m_ports.wallClock) {
        m_data->setWallClock(m_ports.wallClock);
        m_sessionLog->setWallClock(m_ports.wallClock);
    }
    // The session log hears first: every reading (or logging interval's row) is recorded before
    // anything else uses it.
    m_recordingFeed = m_data->rows().subscribe(*m_sessionLog);
    m_liveSeries->setIdentitySource([data = m_data.get()] { return data->meterIdentity(); });
    m_liveSeriesFeed = m_data->readings().subscribe(*m_liveSeries);
    m_figuresFeed = m_data->readings().subscribe(*m_figures);
    // A run's file closes with its energy: the figures have heard every reading by then.
    m_sessionLog->setEnergy(&m_figures->energy());
    m_figures->alarms().setNotifier(m_messages.get());
    m_stabilityTest = std::make_unique<StabilityTest>(m_ports.timers, *m_sessionLog);
    if (m_ports.wallClock)
        m_stabilityTest->setWallClock(m_ports.wallClock);
    m_stabilityTestFeed = m_data->readings().subscribe(*m_stabilityTest);

    m_bleManager = std::make_unique<BleManager>(m_ports.central, *m_data, *m_dataStorage,
                                                m_ports.timers, *m_messages);
    QObject::connect(m_bleManager.get(), &BleManager::adapterWarning, m_messages.get(),
                     &UserMessages::tell);
    m_reconnector = std::make_unique<Reconnector>(*m_bleManager, *m_data, m_ports.timers,
                                                  m_bleManager->commands(), m_ports.store);
    // While recording fails the window keeps saying so, until it works again.
    m_recordingHealth->setTell([commands = &m_bleManager->commands(),
                                health = m_recordingHealth.get(),
                                messages = m_messages.get()](const QString& text) {
        commands->showToast(text);
        if (text == S::current().recordingFailing())
            messages->setHeld(text);
        else if (!health->failing())
            messages->setHeld({});
    });
    m_controls = std::make_unique<Controls>(*m_data, *m_figures, m_bleManager->commands());
    m_controls->setStabilityTest(m_stabilityTest.get());
}

InstrumentCore::~InstrumentCore() {
    // The last writes and the run's end are the meter's own.
    const MeterScope scope(m_display);
    // The session log's last write may report to the recording health after the link manager
    // (whose toasts it used) is gone.
    m_recordingHealth->setTell({});
    // The figures go before the session log: the run that is still open closes with its energy
    // now.
    m_sessionLog->endRun();
    m_sessionLog->setEnergy(nullptr);
}

MeterDisplay& InstrumentCore::defaultDisplay() {
    return Global::firstMeter();
}
