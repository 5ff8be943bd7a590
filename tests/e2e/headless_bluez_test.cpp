// korva-laserpower --headless against the fake BlueZ on a private system bus: each way a run
// cannot start ends with its own exit status and one console line, a lost link ends the run
// unless --reconnect brings the meter back into a new session log.
#include "fake_bluez_environment.h"
#include "headless_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <ostream>

namespace {
using headless::Home;
using headless::Program;
using namespace fakebluez;

const QString kConnected = QStringLiteral("connected to C0:FF:EE:00:00:01");

// One private bus for the whole process: Qt connects to the system bus once and keeps it.
class PrivateBusEnvironment final : public ::testing::Environment {
public:
    void SetUp() override { PrivateSystemBus::start(); }
    void TearDown() override { PrivateSystemBus::stop(); }
};
// The variable exists only so that the registration runs during static initialization, before the
// tests start. Googletest owns the environment and deletes it.
[[maybe_unused]] const auto* const kBus =
    ::testing::AddGlobalTestEnvironment(new PrivateBusEnvironment);

// Sends power lines once the meter's notifications are on (200 ms after the link is ready).
bool flood(unsigned perSecond, unsigned seconds) {
    // Polls the fake while running the event loop. Lines sent before the notifications are on
    // would not be counted on the other side, so the flood has to wait; on a timeout it is never
    // asked for.
    if (!QTest::qWaitFor(
            [] {
                const QDBusMessage reply = callFake(QStringLiteral("Notifying"));
                return reply.arguments().value(0).toBool();
            },
            kEventTimeoutMs))
        return false;
    // True means only that the fake took the call. The lines arrive later, perSecond * seconds of
    // them (50 and 1 give 50), so callers wait for them with waitForLines or for the program's
    // end.
    return callFake(QStringLiteral("Flood"), {perSecond, seconds}).type() !=
           QDBusMessage::ErrorMessage;
}

class HeadlessOnBluez : public ::testing::Test {
protected:
    // A bus that did not start is reported here, in each test, with the bus's own error text.
    void SetUp() override {
        ASSERT_TRUE(PrivateSystemBus::error().isEmpty()) << PrivateSystemBus::error().toStdString();
        ASSERT_TRUE(home.isValid());
    }
    // Googletest calls this even when SetUp failed, and then there is no fake to stop.
    void TearDown() override {
        if (fake)
            stopChild(*fake);
    }
    // Call it inside ASSERT_NO_FATAL_FAILURE: a failed ASSERT here leaves only this function, and
    // the test would run on without a fake.
    void startFake(const QStringList& arguments = {}) {
        fake = startChild(QStringLiteral("/usr/bin/python3"),
                          QStringList{QStringLiteral(KORVA_FAKE_BLUEZ)} + arguments);
        // Blocks until the fake's first line, so that a program started afterwards finds it at
        // work.
        ASSERT_EQ(readLine(*fake), QStringLiteral("ready"))
            << fake->readAllStandardError().toStdString();
    }
    // The program ends when the link to the meter goes, unless it reconnects.
    std::unique_ptr<Program> startConnected(const QStringList& arguments) {
        // ASSERT cannot be used in a function that returns a value, so a missing connection is
        // only an EXPECT and the program is returned regardless. Callers check HasFailure() before
        // they go on.
        auto program = std::make_unique<Program>(home.environment(), arguments);
        EXPECT_TRUE(program->waitForConsole(kConnected)) << program->err().toStdString();
        return program;
    }

    Home home;
    std::unique_ptr<QProcess> fake;
};

// A run that cannot get going, and how the fake makes it so.
struct Failure {
    const char* name;
    QStringList fakeArguments;
    // A method of the fake to call before the program starts; empty when the arguments at the
    // fake's start are enough, as for NoAdapter.
    QString control;
    QVariantList controlArguments;
    // The expected exit status. The two adapter cases share 2, so only the console line tells them
    // apart.
    int status;
    const char* line;
    friend void PrintTo(const Failure& failure, std::ostream* out) { *out << failure.name; }
};

class HeadlessFailures : public HeadlessOnBluez, public ::testing::WithParamInterface<Failure> {};

TEST_P(HeadlessFailures, EndWithTheirStatusAndOneLine) {
    ASSERT_NO_FATAL_FAILURE(startFake(GetParam().fakeArguments));
    // The fake is changed before the program exists, so the program meets the fault from its first
    // look at the bus.
    if (!GetParam().control.isEmpty()) {
        const QDBusMessage reply = callFake(GetParam().control, GetParam().controlArguments);
        ASSERT_NE(reply.type(), QDBusMessage::ErrorMessage) << reply.errorMessage().toStdString();
    }
    Program program(home.environment(), {});
    // The limit has to leave room for the slowest case, MeterNotFound, which scans for 12 s before
    // it gives up.
    ASSERT_TRUE(program.waitForEnd(60000)) << program.err().toStdString();
    EXPECT_TRUE(program.endedWith(GetParam().status))
        << program.exitCode() << program.err().toStdString();
    // Exactly one: a missing line and a repeated one both fail.
    EXPECT_EQ(program.err().count(QString::fromLatin1(GetParam().line)), 1)
        << program.err().toStdString();
    // Nothing but the csv header reached standard output.
    EXPECT_EQ(program.lines().size(), 1) << program.out().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Starts, HeadlessFailures,
                         ::testing::Values(Failure{"NoAdapter",
                                                   {QStringLiteral("--no-adapter")},
                                                   {},
                                                   {},
                                                   2,
                                                   "no Bluetooth adapter was found"},
                                           Failure{"AdapterOff",
                                                   {},
                                                   QStringLiteral("SetPowered"),
                                                   {false},
                                                   2,
                                                   "the Bluetooth adapter is off"},
                                           Failure{"MeterNotFound",
                                                   {},
                                                   QStringLiteral("SetHidden"),
                                                   {true},
                                                   4,
                                                   "no meter was found within 12 s of scanning"},
                                           Failure{"ConnectFails",
                                                   {},
                                                   QStringLiteral("SetConnect"),
                                                   {0u, QStringLiteral("org.bluez.Error.Failed")},
                                                   5,
                                                   "connecting to the meter failed"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HeadlessOnBluez, ALostLinkEndsTheRunWithoutReconnect) {
    ASSERT_NO_FATAL_FAILURE(startFake());
    const auto program = startConnected({});
    ASSERT_FALSE(HasFailure());
    // Dropped only after startConnected saw the connection on the console; earlier it would be a
    // failed connect, status 5, and not a lost link, status 6.
    callFake(QStringLiteral("DropLink"));
    ASSERT_TRUE(program->waitForEnd()) << program->err().toStdString();
    EXPECT_TRUE(program->endedWith(6)) << program->exitCode() << program->err().toStdString();
    EXPECT_EQ(program->err().count(QStringLiteral("the link to the meter was lost")), 1)
        << program->err().toStdString();
}

TEST_F(HeadlessOnBluez, ReconnectBringsTheMeterBackIntoTheSameRunAndSessionLog) {
    ASSERT_NO_FATAL_FAILURE(startFake());
    const auto program = startConnected({QStringLiteral("--reconnect")});
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(flood(50, 1));
    // The csv header and 50 rows. Waiting for all of them before the link drops puts the gap
    // exactly between rows[49] and rows[50], which the last check relies on.
    ASSERT_TRUE(program->waitForLines(1 + 50)) << program->err().toStdString();
    callFake(QStringLiteral("DropLink"));
    ASSERT_TRUE(
        program->waitForConsole(QStringLiteral("reconnecting to C0:FF:EE:00:00:01, attempt 1")))
        << program->err().toStdString();
    ASSERT_TRUE(program->waitForConsole(
        QStringLiteral("reconnected to C0:FF:EE:00:00:01 after 1 attempt(s)")))
        << program->err().toStdString();
    // flood waits for the notifications again, since the console line about the link can come
    // before they are back on.
    ASSERT_TRUE(flood(50, 1));
    ASSERT_TRUE(program->waitForLines(1 + 100)) << program->err().toStdString();
    // With --reconnect and no --count nothing else ends this run; a run ended by the signal exits
    // with 0.
    program->signal(SIGTERM);
    ASSERT_TRUE(program->waitForEnd()) << program->err().toStdString();
    EXPECT_TRUE(program->endedWith(0)) << program->exitCode() << program->err().toStdString();
    const QList<QByteArray> sessions = home.sessionFiles();
    ASSERT_EQ(sessions.size(), 1) << program->err().toStdString();
    const QList<QByteArray> rows = Home::rows(sessions[0]);
    // Fatal on purpose: the indexes 49 and 50 below need these rows.
    ASSERT_EQ(rows.size(), 100);
    EXPECT_EQ(sessions[0].count("\n# link_lost: "), 1) << sessions[0].toStdString();
    EXPECT_EQ(sessions[0].count("\n# reconnect_attempt: 1 (at "), 1);
    EXPECT_EQ(sessions[0].count("\n# link_back: "), 1);
    // The run's elapsed time goes on across the gap.
    EXPECT_GT(rows[50].split(',').value(1).toDouble(), rows[49].split(',').value(1).toDouble());
}
// A script sets the meter up from the command line: each setting reaches the meter as it connects
// and the session log says when it was sent; the note (a mark) and the factor are in the record
// too.
TEST_F(HeadlessOnBluez, TheCommandLineConfiguresTheMeterAndTheRecordSaysSo) {
    ASSERT_NO_FATAL_FAILURE(startFake());
    // A directory that --session-dir names, so the logs are read from there and not through
    // home.sessionFiles().
    const QString sessions = home.dataDirectory() + QStringLiteral("/bench-7");
    // --count 5 matches the five lines of flood(5, 1), so the program ends by itself with status 0
    // and no signal is needed.
    const auto program =
        startConnected({QStringLiteral("--wavelength"), QStringLiteral("633"),
                        QStringLiteral("--range"), QStringLiteral("auto"), QStringLiteral("--zero"),
                        QStringLiteral("--factor"), QStringLiteral("2"), QStringLiteral("--note"),
                        QStringLiteral("beam A, after alignment"), QStringLiteral("--session-dir"),
                        sessions, QStringLiteral("--count"), QStringLiteral("5")});
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(flood(5, 1));
    ASSERT_TRUE(program->waitForEnd()) << program->err().toStdString();
    EXPECT_TRUE(program->endedWith(0)) << program->exitCode() << program->err().toStdString();

    // The fake is a process of its own and still answers after the program has ended, so the list
    // is complete by now.
    const QStringList writes =
        callFake(QStringLiteral("Writes")).arguments().value(0).toStringList();
    // The wavelength is sent with four digits, 633 as 0633, and auto range as SRA3.
    for (const char* command : {"SWA0633\r\n", "SRA3\r\n", "SZE\r\n"}) {
        const QString hex = QString::fromLatin1(QByteArray(command).toHex());
        // The writes are compared as hex text, SZE with its line end being 535a450d0a. Only the
        // end of a write has to match, so text in front of the bytes does no harm.
        EXPECT_TRUE(std::any_of(writes.begin(), writes.end(),
                                [&](const QString& write) { return write.endsWith(hex); }))
            << command << " not in " << writes.join(' ').toStdString();
    }
    const QList<QByteArray> logs = sessionFileContents(sessions);
    ASSERT_EQ(logs.size(), 1) << program->err().toStdString();
    const QByteArray& log = logs.first();
    // The leading line break ties each text to the start of a line. The match stops after the
    // first two digits of the time, because the rest differs from run to run.
    for (const char* line :
         {"\n# command: correction_factor=2 (at 20", "\n# command: wavelength_nm=633 (at 20",
          "\n# command: range=auto (at 20", "\n# command: zero (at 20",
          "\n# note: beam A, after alignment (at 20"})
        EXPECT_TRUE(log.contains(line)) << line << " not in\n" << log.toStdString();
    const QList<QByteArray> rows = Home::rows(log);
    ASSERT_EQ(rows.size(), 5);
    EXPECT_EQ(rows.first().split(',').value(6), "2"); // the factor's column
}
} // namespace
