// Automatic reconnection: after a lost meter (not after the user's disconnect) the same meter
// is connected again after waits of 1, 2, 4, 8, 16 and then 30 s, until it answers or the user
// presses the connect button; the setting is off unless saved or switched on for the run.
#include "ble_fixture.h"
#include "reconnector.h"
#include "settings_keys.h"

#include <ostream>

using namespace bletest;

namespace {

struct Wait {
    int attempt;
    int milliseconds;
    friend void PrintTo(const Wait& wait, std::ostream* out) { *out << "attempt " << wait.attempt; }
};

class ReconnectWaits : public ::testing::TestWithParam<Wait> {};

TEST_P(ReconnectWaits, DoubleFromOneSecondUpToThirty) {
    EXPECT_EQ(Reconnector::waitBeforeAttemptMs(GetParam().attempt), GetParam().milliseconds);
}

INSTANTIATE_TEST_SUITE_P(Attempts, ReconnectWaits,
                         ::testing::Values(Wait{1, 1000}, Wait{2, 2000}, Wait{3, 4000},
                                           Wait{4, 8000}, Wait{5, 16000}, Wait{6, 30000},
                                           Wait{7, 30000}, Wait{100, 30000}));

class Reconnection : public LinkFixture {
protected:
    void SetUp() override {
        LinkFixture::SetUp();
        reconnector = &program.core->reconnector();
        QObject::connect(reconnector, &Reconnector::attemptStarted,
                         [this](int, const QString& address) {
                             attemptTimes.push_back(clock.now());
                             EXPECT_EQ(address, kMeterAddress);
                         });
    }
    // The program's own reconnector.
    Reconnector* reconnector = nullptr;
    std::vector<qint64> attemptTimes;
};

TEST_F(Reconnection, BacksOffUntilTheMeterAnswersAgain) {
    ASSERT_TRUE(Reconnector::saveSetting(store, true));
    connectMeter();
    central.connectError = QStringLiteral("host unreachable");
    const qint64 lostAt = clock.now();
    central.dropLink(kMeterAddress);
    EXPECT_TRUE(reconnector->isReconnecting());

    // Each failed attempt answers after the central's 100 ms; the next wait starts then.
    std::vector<qint64> expected;
    qint64 at = lostAt;
    for (int attempt = 1; attempt <= 8; ++attempt) {
        at += Reconnector::waitBeforeAttemptMs(attempt);
        expected.push_back(at);
        at += central.connectLatencyMs;
    }
    runUntil(expected.back() + 1);
    EXPECT_EQ(attemptTimes, expected);
    EXPECT_EQ(std::size_t(central.connectCalls.size()), 1 + expected.size());
    EXPECT_EQ(central.connectCalls.back(), kMeterAddress);
    EXPECT_EQ(notifier.messages().back(), "Reconnecting to the meter (attempt 8)...");

    // The meter is back: the ninth attempt connects and the reconnection ends.
    central.connectError.clear();
    runUntil(expected.back() + 100 + 30000 + 500);
    EXPECT_TRUE(Global::isConnected);
    EXPECT_FALSE(reconnector->isReconnecting());
    EXPECT_EQ(attemptTimes.size(), 9u);
    runUntil(clock.now() + 120000);
    EXPECT_EQ(attemptTimes.size(), 9u);
}

TEST_F(Reconnection, TheConnectButtonCancelsIt) {
    ASSERT_TRUE(Reconnector::saveSetting(store, true));
    connectMeter();
    central.dropLink(kMeterAddress);
    ASSERT_TRUE(reconnector->isReconnecting());
    runUntil(clock.now() + 500);
    const qsizetype connects = central.connectCalls.size();
    EXPECT_TRUE(manager->autoConnectBle()); // the user's press scans
    EXPECT_FALSE(reconnector->isReconnecting());
    runUntil(clock.now() + 120000);
    EXPECT_TRUE(attemptTimes.empty());
    EXPECT_EQ(central.connectCalls.size(), connects);
}

TEST_F(Reconnection, ThisRunAloneSwitchesItOnWithoutSaving) {
    reconnector->enableForThisRun();
    connectMeter();
    central.dropLink(kMeterAddress);
    runUntil(clock.now() + 1000);
    EXPECT_EQ(attemptTimes.size(), 1u);
    EXPECT_FALSE(store.read(settings::kReconnect).has_value());
}

// Cases in which the link must stay down.
struct NoReconnection {
    const char* name;
    bool settingOn;
    enum Close { MeterDrops, UserPresses, ProgramEnds } close;
    friend void PrintTo(const NoReconnection& c, std::ostream* out) { *out << c.name; }
};

class LinkStaysDown : public Reconnection, public ::testing::WithParamInterface<NoReconnection> {};

TEST_P(LinkStaysDown, NoAttemptIsMade) {
    if (GetParam().settingOn) {
        ASSERT_TRUE(Reconnector::saveSetting(store, true));
    }
    connectMeter();
    std::vector<bool> closes;
    QObject::connect(manager, &BleManager::linkClosed,
                     [&closes](bool lost) { closes.push_back(lost); });
    const qsizetype connects = central.connectCalls.size();
    switch (GetParam().close) {
    case NoReconnection::UserPresses:
        EXPECT_FALSE(manager->autoConnectBle()); // the press disconnects
        break;
    case NoReconnection::ProgramEnds:
        manager->closeForExit([](const QString&) {});
        break;
    case NoReconnection::MeterDrops:
        central.dropLink(kMeterAddress);
        break;
    }
    runUntil(clock.now() + 120000);
    // Only the meter dropping the link is a lost meter.
    EXPECT_EQ(closes, std::vector<bool>{GetParam().close == NoReconnection::MeterDrops});
    EXPECT_FALSE(Global::isConnected);
    EXPECT_FALSE(reconnector->isReconnecting());
    EXPECT_TRUE(attemptTimes.empty());
    EXPECT_EQ(central.connectCalls.size(), connects);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LinkStaysDown,
    ::testing::Values(NoReconnection{"SettingOff", false, NoReconnection::MeterDrops},
                      NoReconnection{"UserDisconnect", true, NoReconnection::UserPresses},
                      NoReconnection{"ProgramEnds", true, NoReconnection::ProgramEnds}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
