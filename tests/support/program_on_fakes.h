#pragma once
// The program's measuring core (InstrumentCore, wired exactly as the program wires it) on fakes:
// a temporary recording folder, an in-memory settings store, a manual clock, a scripted central
// (or one the test brings), a quick password checker and a recording notifier. Test fixtures
// build one of these; none wires the program's parts by hand.
#include "ble_manage.h"
#include "command_helpers.h"
#include "controls.h"
#include "data_process.h"
#include "fake_api_switch.h"
#include "fake_central.h"
#include "fake_mqtt_switch.h"
#include "files.h"
#include "instrument_core.h"
#include "live_series.h"
#include "manual_clock.h"
#include "memory_store.h"
#include "password_checker.h"
#include "reading_figures.h"
#include "reconnector.h"
#include "recording_notifier.h"
#include "session_log.h"

#include <QByteArray>
#include <QFuture>
#include <QList>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

// Compares in the clear and answers at once: screens only need a yes or no, and hashing is
// tested on its own.
class ClearTextPasswordChecker final : public PasswordChecker {
public:
    [[nodiscard]] QFuture<bool> check(const QString& typed) const override {
        ++checks;
        return QtFuture::makeReadyFuture(typed == password);
    }
    QString password = QStringLiteral("Bench-Key-77");
    mutable int checks = 0;
};

class ProgramOnFakes {
public:
    // Where the commands of the screens and of the decoder's re-queries go.
    enum class Writes {
        // To `written` at once, answered with `writeError`: no link is needed.
        Recorded,
        // Through the link manager to the scripted central, as the program does.
        ThroughLink,
    };

    explicit ProgramOnFakes(Writes writes = Writes::Recorded);
    // The link manager on `linkCentral` (such as Qt Bluetooth against the fake BlueZ) instead of
    // the scripted `central`; `linkCentral` must outlive the program.
    ProgramOnFakes(Writes writes, BleCentral& linkCentral);
    ~ProgramOnFakes();
    ProgramOnFakes(const ProgramOnFakes&) = delete;
    ProgramOnFakes& operator=(const ProgramOnFakes&) = delete;

    // A new run of the program over the same settings store and clock: the core is made afresh,
    // recording in the subfolder `recordingFolder` of the temporary folder if one is given.
    void restart(const QString& recordingFolder = QString());

    // The command texts written through the recorded writer, without their CR LF.
    [[nodiscard]] QStringList sentCommands() const;

    QTemporaryDir dir;
    ManualClock clock;
    MemoryStore store;
    RecordingNotifier notifier;
    FakeCentral central{clock};
    ClearTextPasswordChecker checker;
    FakeApiSwitch apiSwitch;
    FakeApiSwitch scpiSwitch{FakeApiSwitch::State{.enabled = false,
                                                  .listening = false,
                                                  .address = {},
                                                  .port = 5025,
                                                  .failed = false,
                                                  .hasToken = false}};
    FakeMqttSwitch mqttSwitch{store};
    // The measuring core, and short names for its parts (valid until the next restart).
    std::unique_ptr<InstrumentCore> core;
    DataStorage* storage = nullptr;
    Data* data = nullptr;
    SessionLog* sessionLog = nullptr;
    LiveSeries* liveSeries = nullptr;
    ReadingFigures* figures = nullptr; // the stability figures, alarms and tuning peak
    BleManager* bleManager = nullptr;
    // Writes every frame to `written`; what the screens use with Writes::Recorded.
    std::unique_ptr<Commands> recordedCommands;
    QList<QByteArray> written;
    QString writeError; // what every recorded write answers; empty: written

    // What the screens are given; a test may point these at doubles of its own.
    Commands* commands = nullptr;
    // The user's actions: the core's own, or with Writes::Recorded the same actions on the
    // recorded writer.
    Controls* controls = nullptr;
    const PasswordChecker* passwordChecker = &checker;

private:
    void build(const QString& recordingFolder);
    void tearDown();
    Writes m_writes;
    BleCentral& m_linkCentral;
    std::unique_ptr<Controls> m_recordedControls;
};
