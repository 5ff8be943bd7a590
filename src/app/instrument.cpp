/*
 * Puts one measuring run together on the ports it is given: the meters, the derived channels, then
 * the HTTP API, SCPI and MQTT parts that draw on them. The home:: pointers and the ScreenRegistry
 * timers are shared by the whole process and refer to this instance until its destructor clears
 * them, so two instances alive at once would overwrite each other's. Derived channels wait for
 * addDerivedChannels(), to be called once the meters are there. At the end shutdown() stops the
 * readings, writes, reports and closes the links, before the destructor takes the parts down.
 */
#include "instrument.h"
#include "ble_manage.h"
#include "controls.h"
#include "data_process.h"
#include "derived_channel_log.h"
#include "files.h"
#include "global.h"
#include "home.h"
#include "l10n.h"
#include "live_series.h"
#include "local_api.h"
#include "local_api_switch.h"
#include "meter_set.h"
#include "mqtt_publishing.h"
#include "reading_figures.h"
#include "scpi_interface.h"
#include "screen_registry.h"
#include "session_log.h"
#include "timers.h"

#include <QEventLoop>
#include <QHostAddress>
#include <QLocale>
#include <QLoggingCategory>
#include <QPointer>

Q_LOGGING_CATEGORY(lcShutdown, "korva.app.shutdown")
Q_LOGGING_CATEGORY(lcMeters, "korva.app.meters")

Instrument::Instrument(const Ports& ports, const Options& options)
    : m_ports(ports), m_core(ports.core, InstrumentCore::Places{options.dataDirectory}),
      m_meters(std::make_unique<MeterSet>(m_core, ports.core,
                                          InstrumentCore::Places{options.dataDirectory})) {
    m_derived =
        std::make_unique<DerivedChannels>(*m_meters, timers(), QStringLiteral(KORVA_VERSION));
    // Kept aside rather than added: the meters a definition names may not be in the set yet, so
    // addDerivedChannels() picks them up later.
    m_derivedDefinitions = options.derivedChannels;
    ScreenRegistry::setTimers(&m_ports.core.timers);
    home::data = &data();
    home::dataStorage = &dataStorage();
    home::bleManager = &bleManager();
    m_localApi = std::make_unique<LocalApi>(data(), figures(), bleManager(), controls(),
                                            sessionLog(), timers());
    m_localApi->follow(*m_meters, *m_derived);
    LocalApiSwitch::CommandLine apiCommandLine;
    apiCommandLine.port = options.apiPort;
    // An empty text keeps the address CommandLine starts with; assigning it would replace that
    // with a null QHostAddress.
    if (!options.apiBind.isEmpty())
        apiCommandLine.address = QHostAddress(options.apiBind);
    apiCommandLine.tokenHash = options.apiTokenHash;
    m_apiSwitch = std::make_unique<LocalApiSwitch>(*m_localApi, store(), apiCommandLine);
    m_apiSwitch->startAtLaunch();
    ScpiSwitch::CommandLine scpiCommandLine;
    scpiCommandLine.port = options.scpiPort;
    if (!options.scpiBind.isEmpty())
        scpiCommandLine.address = QHostAddress(options.scpiBind);
    scpiCommandLine.tokenHash = options.scpiTokenHash;
    m_scpi = std::make_unique<ScpiInterface>(*m_meters, m_derived.get(), timers(), store(),
                                             scpiCommandLine);
    m_mqttPublishing =
        std::make_unique<MqttPublishing>(data(), bleManager(), timers(), store(), options.mqtt);
    m_mqttPublishing->follow(*m_meters, *m_derived);
}

// Works through member order: m_freshGlobals is declared ahead of m_core and members are built in
// that order, so declaring it further down would wipe values the core has already set.
Instrument::FreshGlobals::FreshGlobals() {
    Global::reset();
}

Instrument::~Instrument() {
    // Needs the parts alive, so it precedes the resets, and does nothing if it has already run.
    // The parts then go in the reverse of their making, because later ones were handed references
    // to earlier ones.
    shutdown();
    m_mqttPublishing.reset();
    m_scpi.reset();
    m_apiSwitch.reset();
    m_localApi.reset();
    m_derived.reset();
    m_meters.reset();
    ScreenRegistry::reset();
    home::bleManager = nullptr;
    home::data = nullptr;
    home::dataStorage = nullptr;
}

ApiSwitch& Instrument::apiSwitch() {
    return *m_apiSwitch;
}

ApiSwitch& Instrument::scpiSwitch() {
    return m_scpi->scpiSwitch();
}

MqttSwitch& Instrument::mqttSwitch() {
    return *m_mqttPublishing;
}

void Instrument::shutdown() {
    if (m_shutDown)
        return;
    // Set before the work starts: closeLinks() runs an event loop, and a call to shutdown() from
    // inside it has to return at once.
    m_shutDown = true;
    qCInfo(lcShutdown) << "shutting down";
    // From here on no reading is taken, so the file gets exactly the readings counted below.
    for (int index = 0; index < m_meters->count(); ++index)
        m_meters->inScope(index, [](InstrumentCore& core) {
            // The subscription goes first: a reading that arrived after flushCache() could miss
            // the file.
            core.bleManager().cancelCharacteristicSubscription();
            core.data().flushCache();
            core.data().closeLoggingInterval();
            core.sessionLog().endRun();
        });
    // Every reading has been heard: the derived channels close their logs with their counts.
    m_derived->finish();
    reportRecording();
    closeLinks();
}

void Instrument::flushRecordings() {
    for (int index = 0; index < m_meters->count(); ++index)
        m_meters->inScope(index, [](InstrumentCore& core) {
            core.data().flushCache();
            core.sessionLog().flush();
        });
}

void Instrument::reportRecording() {
    const QString path = dataStorage().filePath();
    qCInfo(lcShutdown).noquote() << QStringLiteral("shutdown: %1 readings recorded to %2")
                                        .arg(data().recordedInRun())
                                        .arg(path);
    if (dataStorage().pendingBytes() > 0)
        qCWarning(lcShutdown) << dataStorage().pendingBytes()
                              << "bytes of readings could not be written to" << path;
}

// Each connected meter raises `open` by one and its callback lowers it again. With three meters of
// which two are connected, `open` reaches 2, the first callback makes it 1 and the second 0, which
// ends the wait.
void Instrument::closeLinks() {
    // The links close through the event loop; main's loop has ended, so a short one of our own
    // runs until every meter is let go or the limit passes.
    struct Outcome {
        int open = 0;
        QStringList errors;
        QPointer<QEventLoop> loop;
    };
    // Shared with the callbacks and the timer, which may fire after the limit, when this method
    // has returned. The QPointer is null once the loop is gone, so a late one finds nothing to
    // quit.
    auto outcome = std::make_shared<Outcome>();
    QEventLoop loop;
    outcome->loop = &loop;
    for (int index = 0; index < m_meters->count(); ++index) {
        if (!m_meters->core(index).bleManager().connectedAddress)
            continue;
        ++outcome->open;
        const QString name = m_meters->name(index);
        m_meters->inScope(index, [outcome, name](InstrumentCore& core) {
            core.bleManager().closeForExit([outcome, name](const QString& error) {
                if (!error.isEmpty())
                    outcome->errors << name + QStringLiteral(": ") + error;
                if (--outcome->open == 0 && outcome->loop)
                    outcome->loop->quit();
            });
        });
    }
    // Noted before the wait, since `open` is back at 0 once the links have closed.
    const bool anyLink = outcome->open > 0 || !outcome->errors.isEmpty();
    if (outcome->open > 0) {
        timers().singleShot(kLinkCloseLimitMs, [outcome] {
            if (outcome->loop)
                outcome->loop->quit();
        });
        // Clicks and keys are held back, so the user cannot set off new actions while the links
        // close.
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    if (outcome->open > 0)
        qCWarning(lcShutdown) << "the link to the meter did not close within" << kLinkCloseLimitMs
                              << "ms";
    else if (!outcome->errors.isEmpty())
        qCWarning(lcShutdown).noquote() << "closing the link to the meter failed:"
                                        << outcome->errors.join(QStringLiteral("; "));
    else if (anyLink)
        qCInfo(lcShutdown) << "closed the link to the meter";
}

QStringList Instrument::addDerivedChannels() {
    QStringList refused;
    // The exchange empties the stored list, so a second call adds nothing and returns no refusals.
    for (const DerivedChannels::Definition& definition : std::exchange(m_derivedDefinitions, {})) {
        const DerivedChannels::AddResult result = m_derived->add(definition);
        if (result == DerivedChannels::AddResult::Added)
            continue;
        // Meter indexes count from 0 but are shown from 1: meterA 0 and meterB 2 in a run of two
        // meters read "meter 1 or 3 is not read in this run (2 meters)".
        const QString why =
            result == DerivedChannels::AddResult::NoSuchMeter
                ? QStringLiteral("meter %1 or %2 is not read in this run (%3 meters)")
                      .arg(definition.meterA + 1)
                      .arg(definition.meterB + 1)
                      .arg(m_meters->count())
                : QStringLiteral("no more derived channels can be added");
        refused << QStringLiteral("--derive %1: %2")
                       .arg(DerivedChannelLog::kindWord(definition.kind), why);
        qCWarning(lcMeters).noquote() << refused.last();
    }
    return refused;
}

QString Instrument::systemLanguage() {
    for (const QString& name : QLocale::system().uiLanguages()) {
        const QString language = S::languagePart(name);
        if (AppLocalizationDelegate::isSupported(language))
            return language;
    }
    return QStringLiteral("en");
}
