// Automatic reconnection: after a lost meter (not after the user's disconnect) the same meter
// is connected again after waits of 1, 2, 4, 8, 16 and then 30 s, until it answers or the user
// presses the connect button; the setting is off unless saved or switched on for the run.
#include "ble_fixture.h"
#include "reconnector.h"
#include "session_log.h"
#include "settings_keys.h"

#include <QDir>
#include <QFile>
#include <numeric>
#include <ostream>
#include <set>

using namespace bletest;

namespace {

// Drives the program's reconnector over a fake central and the fixture's clock, so minutes of
// waiting can be checked to the millisecond. The waits are first checked as a plain table; then
// Reconnection records when each attempt starts, and its tests drop the link and compare those
// times and the central's connect calls. LinkStaysDown covers the closings that must not lead to
// an attempt. RunAcrossReconnection also listens to the readings' feed and reads the session
// files, to show when a run goes on across a drop and when it ends. Where reconnection is wanted,
// it is switched on before the link drops.
struct Wait {
    int attempt;
    int milliseconds;
    friend void PrintTo(const Wait& wait, std::ostream* out) { *out << "attempt " << wait.attempt; }
};

class ReconnectWaits : public ::testing::TestWithParam<Wait> {};

TEST_P(ReconnectWaits, DoubleFromOneSecondUpToThirty) {
    EXPECT_EQ(Reconnector::waitBeforeAttemptMs(GetParam().attempt), GetParam().milliseconds);
}

// Attempt 6 would double to 32000 ms and is held at 30000. Attempt 100 shows that the limit also
// holds where plain doubling would overflow an integer.
INSTANTIATE_TEST_SUITE_P(Attempts, ReconnectWaits,
                         ::testing::Values(Wait{1, 1000}, Wait{2, 2000}, Wait{3, 4000},
                                           Wait{4, 8000}, Wait{5, 16000}, Wait{6, 30000},
                                           Wait{7, 30000}, Wait{100, 30000}));

class Reconnection : public LinkFixture {
protected:
    // The base fixture must be set up first, since the reconnector belongs to its program. Every
    // attempt in every derived test is also checked here to go to the lost meter's address.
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
    // Clock time at which each attempt started, in order; empty means that no attempt was made.
    std::vector<qint64> attemptTimes;
};

TEST_F(Reconnection, BacksOffUntilTheMeterAnswersAgain) {
    ASSERT_TRUE(Reconnector::saveSetting(store, true));
    connectMeter();
    // Set only after connectMeter(), so that the first connection succeeds and just the attempts
    // after the loss fail.
    central.connectError = QStringLiteral("host unreachable");
    const qint64 lostAt = clock.now();
    central.dropLink(kMeterAddress);
    EXPECT_TRUE(reconnector->isReconnecting());

    // Each failed attempt answers after the central's 100 ms; the next wait starts then.
    std::vector<qint64> expected;
    // With a latency of 100 ms the attempts start 1000, 3100, 7200, 15300, 31400, 61500, 91600 and
    // 121700 ms after the loss: each wait counts from the failure before it, not from that
    // attempt's start.
    qint64 at = lostAt;
    for (int attempt = 1; attempt <= 8; ++attempt) {
        at += Reconnector::waitBeforeAttemptMs(attempt);
        expected.push_back(at);
        at += central.connectLatencyMs;
    }
    // One millisecond past the eighth start: the attempt is made but has not yet failed, so the
    // last message still names attempt 8.
    runUntil(expected.back() + 1);
    EXPECT_EQ(attemptTimes, expected);
    // The extra call is the one connectMeter() made.
    EXPECT_EQ(std::size_t(central.connectCalls.size()), 1 + expected.size());
    EXPECT_EQ(central.connectCalls.back(), kMeterAddress);
    EXPECT_EQ(notifier.messages().back(), "Reconnecting to the meter (attempt 8)...");

    // The meter is back: the ninth attempt connects and the reconnection ends.
    central.connectError.clear();
    // The eighth attempt still fails after its 100 ms, the ninth follows 30 s later, and 500 ms
    // are left for it to connect.
    runUntil(expected.back() + 100 + 30000 + 500);
    EXPECT_TRUE(Global::meter().isConnected);
    EXPECT_FALSE(reconnector->isReconnecting());
    EXPECT_EQ(attemptTimes.size(), 9u);
    // Two minutes hold several of the longest waits, so a timer left running would show as a tenth
    // attempt.
    runUntil(clock.now() + 120000);
    EXPECT_EQ(attemptTimes.size(), 9u);
}

TEST_F(Reconnection, TheConnectButtonCancelsIt) {
    ASSERT_TRUE(Reconnector::saveSetting(store, true));
    connectMeter();
    central.dropLink(kMeterAddress);
    ASSERT_TRUE(reconnector->isReconnecting());
    // Half of the first wait of 1000 ms, so the press comes before any attempt has started.
    runUntil(clock.now() + 500);
    const qsizetype connects = central.connectCalls.size();
    EXPECT_TRUE(manager->autoConnectBle()); // the user's press scans
    EXPECT_FALSE(reconnector->isReconnecting());
    runUntil(clock.now() + 120000);
    EXPECT_TRUE(attemptTimes.empty());
    // The scan finds no advertising meter here, so neither it nor a leftover timer may add a
    // connect call.
    EXPECT_EQ(central.connectCalls.size(), connects);
}

TEST_F(Reconnection, ThisRunAloneSwitchesItOnWithoutSaving) {
    reconnector->enableForThisRun();
    connectMeter();
    central.dropLink(kMeterAddress);
    // Exactly the first wait: an attempt due at this very instant is included, and the second is
    // still more than 2 s away.
    runUntil(clock.now() + 1000);
    EXPECT_EQ(attemptTimes.size(), 1u);
    // Nothing was written to the store, so the choice cannot carry over to the next run of the
    // program.
    EXPECT_FALSE(store.read(settings::kReconnect).has_value());
}

// Cases in which the link must stay down.
struct NoReconnection {
    const char* name;
    bool settingOn;
    enum Close { MeterDrops, UserPresses, ProgramEnds } close;
    friend void PrintTo(const NoReconnection& c, std::ostream* out) { *out << c.name; }
};

// Reconnection is already a test fixture, so only the parameter interface is added; TestWithParam
// would bring in a second testing::Test base.
class LinkStaysDown : public Reconnection, public ::testing::WithParamInterface<NoReconnection> {};

TEST_P(LinkStaysDown, NoAttemptIsMade) {
    // With settingOn false nothing is saved, so that case runs on the default, which must be off.
    if (GetParam().settingOn) {
        ASSERT_TRUE(Reconnector::saveSetting(store, true));
    }
    connectMeter();
    // Collects every linkClosed signal; the comparison with a one-element list below also proves
    // that the link is reported closed exactly once.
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
    // The first attempt would start after one second, so two minutes of silence rule out late ones
    // too.
    runUntil(clock.now() + 120000);
    // Only the meter dropping the link is a lost meter.
    EXPECT_EQ(closes, std::vector<bool>{GetParam().close == NoReconnection::MeterDrops});
    EXPECT_FALSE(Global::meter().isConnected);
    EXPECT_FALSE(reconnector->isReconnecting());
    EXPECT_TRUE(attemptTimes.empty());
    EXPECT_EQ(central.connectCalls.size(), connects);
}

// Each case has a single reason for staying down: the first is a real loss with the setting off,
// the other two have the setting on but were not losses.
INSTANTIATE_TEST_SUITE_P(
    Cases, LinkStaysDown,
    ::testing::Values(NoReconnection{"SettingOff", false, NoReconnection::MeterDrops},
                      NoReconnection{"UserDisconnect", true, NoReconnection::UserPresses},
                      NoReconnection{"ProgramEnds", true, NoReconnection::ProgramEnds}),
    [](const auto& info) { return std::string(info.param.name); });

// --- The measurement run across automatic reconnections

// What the readings' subscribers hear: run numbers and sequences, run news and link news.
struct RunWatch final : ReadingSubscriber {
    void onReading(const Reading& reading) override {
        runs.push_back(reading.run);
        sequences.push_back(reading.sequence);
    }
    void onRunStarted(quint64, const MeterIdentity&, int) override { ++started; }
    void onRunEnded() override { ++ended; }
    void onLinkNews(const LinkNews& news) override { news_.push_back(news.kind); }
    // Filled together with sequences, so the same index in both lists is the same reading.
    std::vector<quint64> runs;
    std::vector<quint64> sequences;
    int started = 0;
    int ended = 0;
    std::vector<LinkNews::Kind> news_;
};

class RunAcrossReconnection : public Reconnection {
protected:
    // The setting is saved and the watcher subscribed before a test connects, so the watcher hears
    // the first run start as well.
    void SetUp() override {
        Reconnection::SetUp();
        ASSERT_TRUE(Reconnector::saveSetting(store, true));
        watching = data->readings().subscribe(watch);
    }
    // The subscription ends before the base fixture is taken down, so nothing published during
    // that reaches the watcher or its counts.
    void TearDown() override {
        watching.reset();
        Reconnection::TearDown();
    }
    // Needs a connected meter. Each reading moves the clock on by 100 ms, so five readings take
    // half a second.
    void feedReadings(int count) {
        for (int i = 0; i < count; ++i) {
            central.notify(kMeterAddress, kMeterCharacteristicUuid, "PO1.50\r\n");
            runUntil(clock.now() + 100);
        }
    }
    // The meter drops the link and the reconnector brings it back at its first attempt.
    void dropAndComeBack() {
        central.dropLink(kMeterAddress);
        // Leaves room for the first wait of 1 s and for the connection after it. The ASSERT below
        // returns from this helper only, which is why callers wrap it in ASSERT_NO_FATAL_FAILURE.
        runUntil(clock.now() + 5000);
        ASSERT_TRUE(Global::meter().isConnected);
    }
    [[nodiscard]] QStringList sessionFiles() const {
        return QDir(dir.filePath(QStringLiteral("sessions"))).entryList(QDir::Files, QDir::Name);
    }
    [[nodiscard]] QByteArray sessionFile(int index) const {
        QFile file(
            QDir(dir.filePath(QStringLiteral("sessions"))).filePath(sessionFiles().value(index)));
        // A file that cannot be opened reads as empty, so the caller's counts fail instead of the
        // test crashing.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    RunWatch watch;
    ReadingFeed::Subscription watching;
};

TEST_F(RunAcrossReconnection, ThreeDropsKeepOneRunInOneSessionLog) {
    connectMeter();
    central.notify(kMeterAddress, kMeterCharacteristicUuid, "RA0\r\n");
    feedReadings(5);
    for (int drop = 0; drop < 3; ++drop) {
        ASSERT_NO_FATAL_FAILURE(dropAndComeBack());
        feedReadings(5);
    }
    // The file is read back below while the run is still open, so its rows must be written out
    // first.
    program.sessionLog->flush();

    EXPECT_EQ(watch.started, 1);
    EXPECT_EQ(watch.ended, 0);
    // Five readings before the first drop and five after each of the three: 20, all under one run
    // number and counted 1 to 20 without a restart.
    ASSERT_EQ(watch.runs.size(), 20u);
    EXPECT_EQ(std::set<quint64>(watch.runs.begin(), watch.runs.end()).size(), 1u);
    std::vector<quint64> counted(20);
    std::iota(counted.begin(), counted.end(), 1);
    EXPECT_EQ(watch.sequences, counted);
    using K = LinkNews::Kind;
    EXPECT_EQ(watch.news_, (std::vector<K>{K::Lost, K::Attempt, K::Back, K::Lost, K::Attempt,
                                           K::Back, K::Lost, K::Attempt, K::Back}));
    // The statistics count both sides; the chart shows each gap as a gap.
    EXPECT_EQ(data->avgCount, 20);
    EXPECT_EQ(data->powerPointsDy.size(), 20);
    // Index of the first point after each gap; the start at 0 is not listed.
    EXPECT_EQ(data->powerSegmentStarts, (QList<qsizetype>{5, 10, 15}));

    // One file, named after the meter's address (it never told its serial), every reading in it.
    const QStringList files = sessionFiles();
    ASSERT_EQ(files.size(), 1) << files.join(' ').toStdString();
    EXPECT_TRUE(files[0].endsWith(QStringLiteral("_C8_47_8C_00_12_34.csv")))
        << files[0].toStdString();
    const QByteArray log = sessionFile(0);
    // The leading line break ties the match to the start of a line.
    EXPECT_EQ(log.count("\n# link_lost: "), 3) << log.toStdString();
    // Attempt 1 three times: the count of attempts starts afresh with each loss.
    EXPECT_EQ(log.count("\n# reconnect_attempt: 1 (at "), 3);
    EXPECT_EQ(log.count("\n# link_back: "), 3);
    qsizetype rows = 0;
    for (const QByteArray& line : log.split('\n'))
        rows += line.startsWith("20") ? 1 : 0; // time_utc starts every row
    EXPECT_EQ(rows, 20);
}

TEST_F(RunAcrossReconnection, TheUsersDisconnectStillEndsTheRun) {
    connectMeter();
    feedReadings(3);
    ASSERT_NO_FATAL_FAILURE(dropAndComeBack());
    feedReadings(3);
    EXPECT_FALSE(manager->autoConnectBle()); // the press disconnects
    runUntil(clock.now() + 2000);
    EXPECT_GE(watch.ended, 1);
    EXPECT_FALSE(reconnector->isReconnecting());
    // The next press connects the known meter again: a new run.
    ASSERT_TRUE(manager->autoConnectBle());
    runUntil(clock.now() + 5000);
    ASSERT_TRUE(Global::meter().isConnected);
    feedReadings(2);
    // Two starts for three connections, because the drop in between did not start a run.
    EXPECT_EQ(watch.started, 2);
    EXPECT_EQ(watch.runs.back(), watch.runs.front() + 1);
    // The sequence starts again with the new run, so its second reading carries 2.
    EXPECT_EQ(watch.sequences.back(), 2u);
}

TEST_F(RunAcrossReconnection, AnotherMeterAfterADropStartsANewRun) {
    const QString other = QStringLiteral("C8:47:8C:00:56:78");
    central.addDevice(FakeCentral::meter(other));
    connectMeter();
    feedReadings(3);
    central.dropLink(kMeterAddress);
    ASSERT_TRUE(reconnector->isReconnecting());
    // The user presses connect while the reconnector waits, and picks up the other meter.
    ASSERT_TRUE(manager->autoConnectBle());
    // The press itself ends the run, before any other meter has been found.
    EXPECT_EQ(watch.ended, 1);
    runUntil(clock.now() + 1000);
    // The other meter advertises only once the scan is under way, and is then picked up by it.
    ASSERT_TRUE(central.advertise(other, QStringLiteral("KORVA Meter")));
    runUntil(clock.now() + 5000);
    ASSERT_TRUE(Global::meter().isConnected);
    central.notify(other, kMeterCharacteristicUuid, "PO2.00\r\n");
    EXPECT_EQ(watch.started, 2);
    EXPECT_EQ(watch.runs.back(), watch.runs.front() + 1);
    program.sessionLog->flush();
    EXPECT_EQ(sessionFiles().size(), 2);
}

TEST_F(RunAcrossReconnection, AClearWhileTheLinkIsAwayEndsTheRun) {
    connectMeter();
    feedReadings(3);
    central.dropLink(kMeterAddress);
    // Without this the run would go on when the link returns; the clear ends it at once, although
    // no meter is connected.
    program.controls->clearStatisticsAndChart();
    EXPECT_EQ(watch.ended, 1);
    runUntil(clock.now() + 5000);
    ASSERT_TRUE(Global::meter().isConnected);
    feedReadings(1);
    EXPECT_EQ(watch.runs.back(), watch.runs.front() + 2); // Clear's run, then the link's
}

} // namespace
