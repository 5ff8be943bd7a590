/*
 * Builds the measuring core over the fixture's fakes and takes it down again; the constructors,
 * restart and the destructor share the same two steps. The fakes belong to this object and outlast
 * each core, so settings, clock time and written frames carry over a restart, while the short-name
 * pointers are set anew. The writes mode decides whether screens act on the recorded writer or on
 * the core's own commands.
 */
#include "program_on_fakes.h"
#include "global.h"
#include "screen_registry.h"
#include "user_messages.h"

// Only binds a reference to a member not yet constructed; the other constructor's body first uses
// it, when all members exist.
ProgramOnFakes::ProgramOnFakes(Writes writes) : ProgramOnFakes(writes, central) {}

ProgramOnFakes::ProgramOnFakes(Writes writes, BleCentral& linkCentral)
    : m_writes(writes), m_linkCentral(linkCentral) {
    Global::reset();
    ScreenRegistry::reset();
    ScreenRegistry::setTimers(&clock);
    build(QString());
}

ProgramOnFakes::~ProgramOnFakes() {
    tearDown();
    ScreenRegistry::reset();
    Global::reset();
}

void ProgramOnFakes::restart(const QString& recordingFolder) {
    tearDown();
    build(recordingFolder);
}

void ProgramOnFakes::build(const QString& recordingFolder) {
    const QString folder = recordingFolder.isEmpty() ? dir.path() : dir.filePath(recordingFolder);
    core = std::make_unique<InstrumentCore>(InstrumentPorts{clock, store, m_linkCentral, notifier},
                                            InstrumentCore::Places{folder, QStringLiteral("test")});
    storage = &core->dataStorage();
    data = &core->data();
    sessionLog = &core->sessionLog();
    liveSeries = &core->liveSeries();
    figures = &core->figures();
    bleManager = &core->bleManager();
    // The answer comes before the write call returns, and by then the frame is already in the
    // list.
    recordedCommands = std::make_unique<Commands>(
        *data, clock, core->messages(),
        [this](const QByteArray& bytes, std::function<void(const QString&)> done) {
            written.append(bytes);
            done(writeError);
        });
    if (m_writes == Writes::Recorded) {
        commands = recordedCommands.get();
        // The decoder's re-queries go where the screens' commands go.
        data->setDelayedSender(
            [this](const QString& text, int ms) { recordedCommands->sendStringDelay(text, ms); });
        m_recordedControls = std::make_unique<Controls>(*data, *figures, *commands);
        m_recordedControls->setStabilityTest(&core->stabilityTest());
        controls = m_recordedControls.get();
    } else {
        commands = &bleManager->commands();
        controls = &core->controls();
    }
}

void ProgramOnFakes::tearDown() {
    // Users go before what they were built on: controls, then the recorded writer, then the core.
    controls = nullptr;
    m_recordedControls.reset();
    commands = nullptr;
    recordedCommands.reset();
    core.reset();
    storage = nullptr;
    data = nullptr;
    sessionLog = nullptr;
    liveSeries = nullptr;
    figures = nullptr;
    bleManager = nullptr;
}

QStringList ProgramOnFakes::sentCommands() const {
    QStringList texts;
    // Each frame must hold at least its two closing bytes: "ABC\r\n" gives "ABC".
    for (const QByteArray& frame : written)
        texts.append(QString::fromUtf8(frame.chopped(2)));
    return texts;
}
