#include "instrument.h"
#include "ble_manage.h"
#include "calibration_password.h"
#include "command_helpers.h"
#include "controls.h"
#include "data_process.h"
#include "desktop_notifier.h"
#include "files.h"
#include "global.h"
#include "home.h"
#include "l10n.h"
#include "live_series.h"
#include "local_api.h"
#include "local_api_switch.h"
#include "mqtt_publishing.h"
#include "qt_ble_central.h"
#include "qt_timers.h"
#include "reading_figures.h"
#include "reconnector.h"
#include "recording_health.h"
#include "screen_registry.h"
#include "session_folder.h"
#include "session_log.h"
#include "settings_store.h"
#include "simulated_meter.h"

#include <QEventLoop>
#include <QHostAddress>
#include <QLocale>
#include <QLoggingCategory>
#include <QPointer>

Q_LOGGING_CATEGORY(lcShutdown, "korva.app.shutdown")
Q_LOGGING_CATEGORY(lcNotices, "korva.app.notices")

namespace {
// A run without a desktop (headless) says on the console what the window would have notified.
class ConsoleNotifier final : public Notifier {
public:
    void show(const QString& document) override {
        const auto texts = FreedesktopNotifier::parseDocument(document);
        if (texts)
            qCInfo(lcNotices).noquote() << texts->message;
    }
};

std::unique_ptr<Notifier> makeNotifier(bool desktop) {
    if (!desktop)
        return std::make_unique<ConsoleNotifier>();
    auto notifier =
        std::make_unique<FreedesktopNotifier>(QStringLiteral(":/assets/images/korva.png"));
    // Without a notification service the program runs on; the notifier says so on the console.
    notifier->registerApplication();
    return notifier;
}
} // namespace

Instrument::Instrument(const Options& options)
    : m_timerContext(std::make_unique<QObject>()),
      m_timers(std::make_unique<QtTimers>(m_timerContext.get())),
      m_store(std::make_unique<SettingsStore>()),
      m_passwordChecker(std::make_unique<CalibrationPassword>(*m_store)) {
    AppLocalizationDelegate::load(systemLanguage());
    Global::reset();
    ScreenRegistry::setTimers(m_timers.get());

    m_recordingHealth = std::make_unique<RecordingHealth>();
    m_dataStorage = std::make_unique<DataStorage>(options.dataDirectory);
    m_dataStorage->setHealth(m_recordingHealth.get());
    m_sessionLog =
        std::make_unique<SessionLog>(*m_timers, QStringLiteral(KORVA_VERSION),
                                     session_folder::current(*m_store, options.dataDirectory));
    m_sessionLog->setHealth(m_recordingHealth.get());
    m_data = std::make_unique<Data>(*m_dataStorage, *m_store, *m_timers);
    // The session log hears first: every reading is recorded before anything else uses it.
    m_recordingFeed = m_data->readings().subscribe(*m_sessionLog);
    m_liveSeries = std::make_unique<LiveSeries>();
    m_liveSeries->setIdentitySource([data = m_data.get()] { return data->meterIdentity(); });
    m_liveSeriesFeed = m_data->readings().subscribe(
        [series = m_liveSeries.get()](const Reading& event) { series->add(event); });
    m_figures = std::make_unique<ReadingFigures>(*m_store, *m_timers);
    m_figuresFeed = m_data->readings().subscribe(*m_figures);
    if (options.simulate) {
        SimulatedMeterOptions meterOptions;
        if (options.simulatedRate > 0)
            meterOptions.readingsPerSecond = options.simulatedRate;
        m_central = std::make_unique<SimulatedMeter>(*m_timers, meterOptions);
    } else {
        m_central = std::make_unique<QtBleCentral>();
    }
    m_notifier = makeNotifier(options.desktopNotifications);
    m_figures->alarms().setNotifier(m_notifier.get());
    // The settings file was left untouched (the store says why on the console): tell the user.
    if (m_store->inMemoryOnly())
        m_notifier->show(
            Commands::toastDocument(S::current().fileNotRegular().arg(m_store->filePath())));
    else if (!m_store->setAsidePath().isEmpty())
        m_notifier->show(
            Commands::toastDocument(S::current().settingsSetAside().arg(m_store->setAsidePath())));
    m_bleManager =
        std::make_unique<BleManager>(*m_central, *m_data, *m_dataStorage, *m_timers, *m_notifier);
    m_reconnector =
        std::make_unique<Reconnector>(*m_bleManager, *m_timers, m_bleManager->commands(), *m_store);
    m_recordingHealth->setTell(
        [commands = &m_bleManager->commands()](const QString& text) { commands->showToast(text); });

    m_controls = std::make_unique<Controls>(*m_data, *m_figures, m_bleManager->commands());
    home::data = m_data.get();
    home::dataStorage = m_dataStorage.get();
    home::bleManager = m_bleManager.get();
    m_localApi =
        std::make_unique<LocalApi>(*m_data, *m_figures, *m_bleManager, *m_controls, *m_sessionLog);
    LocalApiSwitch::CommandLine apiCommandLine;
    apiCommandLine.port = options.apiPort;
    if (!options.apiBind.isEmpty())
        apiCommandLine.address = QHostAddress(options.apiBind);
    apiCommandLine.tokenHash = options.apiTokenHash;
    m_apiSwitch = std::make_unique<LocalApiSwitch>(*m_localApi, *m_store, apiCommandLine);
    m_apiSwitch->startAtLaunch();
    m_mqttPublishing =
        std::make_unique<MqttPublishing>(*m_data, *m_bleManager, *m_store, options.mqtt);
}

Instrument::~Instrument() {
    shutdown();
    m_mqttPublishing.reset();
    m_apiSwitch.reset();
    m_localApi.reset();
    m_controls.reset();
    m_reconnector.reset();
    ScreenRegistry::reset();
    home::bleManager = nullptr;
    home::data = nullptr;
    home::dataStorage = nullptr;
}

KeyValueStore& Instrument::store() {
    return *m_store;
}

ApiSwitch& Instrument::apiSwitch() {
    return *m_apiSwitch;
}

MqttSwitch& Instrument::mqttSwitch() {
    return *m_mqttPublishing;
}

void Instrument::shutdown() {
    if (m_shutDown)
        return;
    m_shutDown = true;
    qCInfo(lcShutdown) << "shutting down";
    // From here on no reading is taken, so the file gets exactly the readings counted below.
    m_bleManager->cancelCharacteristicSubscription();
    m_data->flushCache();
    m_sessionLog->endRun();
    reportRecording();
    closeLink();
}

void Instrument::flushRecordings() {
    m_data->flushCache();
    m_sessionLog->flush();
}

void Instrument::reportRecording() {
    const QString path = m_dataStorage->filePath();
    qCInfo(lcShutdown).noquote() << QStringLiteral("shutdown: %1 readings recorded to %2")
                                        .arg(m_data->recordedInRun())
                                        .arg(path);
    if (m_dataStorage->pendingBytes() > 0)
        qCWarning(lcShutdown) << m_dataStorage->pendingBytes()
                              << "bytes of readings could not be written to" << path;
}

void Instrument::closeLink() {
    if (!m_bleManager->connectedAddress)
        return;
    // The link closes through the event loop; main's loop has ended, so a short one of our own
    // runs until the meter is let go or the limit passes.
    struct Outcome {
        bool done = false;
        QString error;
        QPointer<QEventLoop> loop;
    };
    auto outcome = std::make_shared<Outcome>();
    QEventLoop loop;
    outcome->loop = &loop;
    m_bleManager->closeForExit([outcome](const QString& error) {
        outcome->done = true;
        outcome->error = error;
        if (outcome->loop)
            outcome->loop->quit();
    });
    if (!outcome->done) {
        m_timers->singleShot(kLinkCloseLimitMs, [outcome] {
            if (outcome->loop)
                outcome->loop->quit();
        });
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    if (!outcome->done)
        qCWarning(lcShutdown) << "the link to the meter did not close within" << kLinkCloseLimitMs
                              << "ms";
    else if (!outcome->error.isEmpty())
        qCWarning(lcShutdown).noquote()
            << "closing the link to the meter failed:" << outcome->error;
    else
        qCInfo(lcShutdown) << "closed the link to the meter";
}

QString Instrument::systemLanguage() {
    for (const QString& name : QLocale::system().uiLanguages()) {
        const QString language = S::languagePart(name);
        if (AppLocalizationDelegate::isSupported(language))
            return language;
    }
    return QStringLiteral("en");
}
