/*
 * Wires storage, decoder, figures, session log, live series, link manager and command writers into
 * one program for tests, and takes it apart again. Readings flow from the decoder to the live
 * series and the figures through two subscriptions, while commands go to `written` or through the
 * link manager, as m_writes says. The constructor and restart() share build(), and restart() and
 * the destructor share tearDown(), so a part added to one must be added to the other. Store, clock
 * and notifier outlive each build, which is how settings survive a restart.
 */
#include "test_program.h"
#include "global.h"
#include "screen_registry.h"

TestProgram::TestProgram(Writes writes) : TestProgram(writes, central) {}

TestProgram::TestProgram(Writes writes, BleCentral& linkCentral)
    : m_writes(writes), m_linkCentral(linkCentral) {
    // Process-wide state left by an earlier test must go before build() creates parts that may
    // read it.
    Global::reset();
    ScreenRegistry::reset();
    ScreenRegistry::setTimers(&clock);
    build(QString());
}

TestProgram::~TestProgram() {
    tearDown();
    ScreenRegistry::reset();
    Global::reset();
}

void TestProgram::restart(const QString& recordingFolder) {
    tearDown();
    build(recordingFolder);
}

void TestProgram::build(const QString& recordingFolder) {
    const QString folder = recordingFolder.isEmpty() ? dir.path() : dir.filePath(recordingFolder);
    storage = std::make_unique<DataStorage>(folder);
    data = std::make_unique<Data>(*storage, store, clock);
    figures = std::make_unique<ReadingFigures>(store, clock);
    figures->alarms().setNotifier(&notifier);
    sessionLog = std::make_unique<SessionLog>(clock, QStringLiteral("test"),
                                              dir.filePath(QStringLiteral("sessions")));
    liveSeries = std::make_unique<LiveSeries>();
    liveSeries->setIdentitySource([data = data.get()] { return data->meterIdentity(); });
    // The callbacks hold plain pointers, not ownership, so tearDown() drops both feeds before the
    // objects they point to.
    liveSeriesFeed = data->readings().subscribe(
        [series = liveSeries.get()](const Reading& event) { series->add(event); });
    figuresFeed = data->readings().subscribe(*figures);
    bleManager = std::make_unique<BleManager>(m_linkCentral, *data, *storage, clock, notifier);
    recordedCommands = std::make_unique<Commands>(
        *data, clock, notifier,
        [this](const QByteArray& bytes, std::function<void(const QString&)> done) {
            written.append(bytes);
            done(writeError);
        });
    if (m_writes == Writes::Recorded) {
        commands = recordedCommands.get();
        // The decoder's re-queries go where the screens' commands go.
        data->setDelayedSender(
            [this](const QString& text, int ms) { recordedCommands->sendStringDelay(text, ms); });
    } else {
        commands = &bleManager->commands();
    }
    controls = std::make_unique<Controls>(*data, *figures, *commands);
}

void TestProgram::tearDown() {
    // Users go before what they refer to: controls before the commands and figures, the link
    // manager before data and storage.
    controls.reset();
    commands = nullptr;
    recordedCommands.reset();
    bleManager.reset();
    liveSeriesFeed.reset();
    figuresFeed.reset();
    sessionLog.reset();
    data.reset();
    figures.reset();
    liveSeries.reset();
    storage.reset();
}

QStringList TestProgram::sentCommands() const {
    QStringList texts;
    // Cuts two bytes without looking at them: "SZE\r\n" gives "SZE", but a frame without a line
    // end, such as "SSS", would give "S".
    for (const QByteArray& frame : written)
        texts.append(QString::fromUtf8(frame.chopped(2)));
    return texts;
}
