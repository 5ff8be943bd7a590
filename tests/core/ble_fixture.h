#pragma once
// The link manager on a scripted central and the manual clock, with a recording notifier and a
// screen that records every label the connect button showed.
#include "console_capture.h"
#include "global.h"
#include "l10n.h"
#include "program_on_fakes.h"
#include "screen_registry.h"

#include <QLoggingCategory>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace bletest {

// The link tests read the console through the shared capture.
using LinkConsole = ConsoleCapture;

inline const QString kMeterAddress = QStringLiteral("C8:47:8C:00:12:34");

// "Conning FF188D3B": a label with its colour, as the connect button shows it.
inline std::string label(const QString& text, std::uint32_t color) {
    return text.toStdString() + " " + QString::number(color, 16).toUpper().toStdString();
}

inline std::string currentLabel() {
    return label(Global::meter().bleState, Global::meter().bleBtColor);
}

// A screen that records what background code asked of it.
class RecordingScreen final : public ScreenState {
public:
    void outerSetState() override {
        ++rebuilds;
        record();
    }
    void showProgress(bool show) override {
        Global::isShowProgress = show;
        spinner.push_back(show);
        ++rebuilds;
        record();
    }
    [[nodiscard]] std::uint32_t primaryColor() const override { return 0xFF2196F3; }
    void updateCfa() override { ++cfaUpdates; }

    int rebuilds = 0;
    int cfaUpdates = 0;
    std::vector<bool> spinner;
    // Each distinct label in the order the screen was rebuilt with it.
    std::vector<std::string> labels;

private:
    void record() {
        const std::string now = currentLabel();
        if (labels.empty() || labels.back() != now)
            labels.push_back(now);
    }
};

class LinkFixture : public ::testing::Test {
protected:
    // The moments of the standard connection: the meter advertises 1 s after the press, the
    // link is made 100 ms later (the fake's connect latency) and the characteristic is found in
    // the same moment; notifications are on 200 ms after that and the queries start 4 s later.
    static constexpr qint64 kAdvertisedAt = 1000;
    static constexpr qint64 kLinkedAt = 1100;
    static constexpr qint64 kSubscribedAt = 1300;
    static constexpr qint64 kQueriesAt = 5300;

    void SetUp() override {
        S::resetForTests();
        ScreenRegistry::registerScreen(HomePageIndex, &screen);
        ASSERT_TRUE(dir.isValid());
        central.addDevice(FakeCentral::meter(kMeterAddress));
    }
    void TearDown() override {
        ScreenRegistry::reset();
        Global::reset();
    }

    // Moves the clock to the absolute time `at`.
    void runUntil(qint64 at) { clock.advance(at - clock.now()); }

    // Press at 0, the meter advertises at 1 s; returns once the connected sequence has run.
    void pressAndFindMeter() {
        ASSERT_TRUE(manager->autoConnectBle());
        runUntil(kAdvertisedAt);
        ASSERT_TRUE(central.advertise(kMeterAddress, QStringLiteral("KORVA Meter")));
        runUntil(kLinkedAt);
    }
    // A connection with notifications on.
    void connectMeter() {
        pressAndFindMeter();
        runUntil(kSubscribedAt);
        ASSERT_TRUE(Global::meter().isConnected);
        ASSERT_EQ(central.subscribeCalls.size(), 1);
    }

    [[nodiscard]] QStringList writtenTexts() const {
        QStringList texts;
        for (const FakeCentral::Write& write : central.writes)
            texts << QString::fromUtf8(write.bytes).chopped(2);
        return texts;
    }

    LinkConsole console;
    RecordingScreen screen;
    // The program's commands go through the link, as in the program.
    ProgramOnFakes program{ProgramOnFakes::Writes::ThroughLink};
    // Short names for the parts the tests use most.
    ManualClock& clock = program.clock;
    FakeCentral& central = program.central;
    MemoryStore& store = program.store;
    QTemporaryDir& dir = program.dir;
    RecordingNotifier& notifier = program.notifier;
    DataStorage*& storage = program.storage;
    Data*& data = program.data;
    BleManager*& manager = program.bleManager;
};

} // namespace bletest
