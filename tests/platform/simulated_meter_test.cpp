/*
 * Drives the simulated meter through its public calls and checks what it notifies, with a clock
 * that moves only when a test advances it. The fixture records notifications and link states, and
 * its helpers join the pieces back into lines and readings. Calls are answered through timers, so
 * a test makes a call, advances the clock and only then looks at the result. The streaming tests
 * put a second timer layer between clock and meter that fires late or stalls. Two tests use the
 * sensor model alone, without a link.
 */
#include "console_capture.h"
#include "manual_clock.h"
#include "simulated_meter.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {
const QString kService = SimulatedMeter::kServiceUuid;
const QString kCharacteristic = kMeterCharacteristicUuid;
// The ATT MTU every LE link starts with; a meter whose bridge keeps it cuts longer lines.
constexpr int kLeDefaultMtu = 23;

// The fixed seed makes long statistical runs repeatable, so their bounds either always hold or
// always fail. The arguments choose the load and the width of the link: seeded(1000, 23) asks for
// far more than the link can carry.
SimulatedMeterOptions seeded(int readingsPerSecond = 10, int mtu = SimulatedMeterOptions{}.mtu) {
    SimulatedMeterOptions options;
    options.seed = 20240315;
    options.readingsPerSecond = readingsPerSecond;
    options.mtu = mtu;
    return options;
}

// Timers that fire late, as on a busy or coarse event loop: every callback waits for the next
// multiple of `tickMs` on the clock, and none fires while the program is stalled.
class LateTimers final : public Timers {
public:
    // The tick must be at least 1, as due times are divided by it. A tick of 1 leaves them
    // unchanged.
    LateTimers(ManualClock& clock, int tickMs) : m_clock(clock), m_tickMs(tickMs) {}
    void singleShot(int milliseconds, std::function<void()> callback) override {
        const qint64 due = m_clock.now() + std::max(0, milliseconds);
        // Rounds up to the next multiple of the tick. With a tick of 50, a timer due at 130 fires
        // at (130 + 49) / 50 * 50 = 150, and one due at 150 stays there.
        const qint64 late = (due + m_tickMs - 1) / m_tickMs * m_tickMs;
        m_clock.singleShot(int(late - m_clock.now()), [this, callback = std::move(callback)] {
            // The stall is checked when the timer fires, not when it is set, so timers that were
            // already waiting when the stall began are held back too. They are set again for the
            // moment it ends.
            if (m_clock.now() < m_stalledUntil)
                m_clock.singleShot(int(m_stalledUntil - m_clock.now()), callback);
            else
                callback();
        });
    }
    // Gives the true time, not rounded to the tick. From this the meter can tell how many readings
    // fell due while its timer was late.
    [[nodiscard]] qint64 now() const override { return m_clock.now(); }
    // Nothing fires for `milliseconds`; what fell due meanwhile fires at the end.
    void stallFor(qint64 milliseconds) { m_stalledUntil = m_clock.now() + milliseconds; }

private:
    ManualClock& m_clock;
    qint64 m_tickMs;
    // Zero means no stall, as the clock's time is never below it.
    qint64 m_stalledUntil = 0;
};

// Drives one simulated meter with the manual clock and keeps everything it notifies.
class SimulatedMeterTest : public ::testing::Test {
protected:
    // Gives every test a meter with default settings. A test that needs others calls makeMeter
    // again, which replaces this meter and connects the records to the new one.
    void SetUp() override { makeMeter(seeded()); }

    void makeMeter(const SimulatedMeterOptions& options) { makeMeter(options, m_clock); }
    void makeMeter(const SimulatedMeterOptions& options, Timers& timers) {
        m_meter = std::make_unique<SimulatedMeter>(timers, options);
        QObject::connect(
            m_meter.get(), &BleCentral::valueChanged,
            [this](const QString& address, const QString& characteristic, const QByteArray& value) {
                EXPECT_EQ(address, SimulatedMeter::kAddress);
                EXPECT_EQ(characteristic, kCharacteristic);
                // Pieces are kept apart, not joined, so tests can check the size and ending of
                // each notification.
                m_notifications.push_back(value);
            });
        QObject::connect(m_meter.get(), &BleCentral::connectionStateChanged,
                         [this](const QString&, bool connected) { m_states.push_back(connected); });
    }

    // Returns the error text, empty on success. The text "not called" survives if the delay passes
    // without an answer, which keeps a missing callback from looking like success.
    QString connectNow() {
        QString result = QStringLiteral("not called");
        m_meter->connectToDevice(SimulatedMeter::kAddress,
                                 [&result](const QString& error) { result = error; });
        m_clock.advance(m_meter->options().connectDelayMs);
        return result;
    }

    void connectAndSubscribe() {
        ASSERT_EQ(connectNow(), QString());
        QString result = QStringLiteral("not called");
        m_meter->subscribe(SimulatedMeter::kAddress, kService, kCharacteristic,
                           [&result](const QString& error) { result = error; });
        m_clock.advance(0);
        ASSERT_EQ(result, QString());
        // Leaves the test with an empty record on a link that is already streaming. The link
        // states are kept, so they still begin with the connection.
        m_notifications.clear();
    }

    // Sends bytes without adding a line end. Tests use it for several commands in one write and
    // for one command cut into pieces.
    void write(const QByteArray& bytes) {
        m_meter->writeWithoutResponse(SimulatedMeter::kAddress, kService, kCharacteristic, bytes,
                                      [](const QString& error) { EXPECT_EQ(error, QString()); });
    }
    // A command as the program frames it.
    void send(const QString& command) { write(command.toUtf8() + "\r\n"); }

    // Every line notified so far, without the power stream's lines.
    [[nodiscard]] QStringList replyLines() const {
        QStringList lines;
        for (const QString& line : allLines())
            if (!line.startsWith(u"PO"))
                lines.append(line);
        return lines;
    }
    [[nodiscard]] QStringList allLines() const {
        // All pieces are joined before splitting, because a line can start in one notification and
        // end in the next. The part after the last line end must be empty, or the record stops
        // inside a line.
        QByteArray joined;
        for (const QByteArray& piece : m_notifications)
            joined += piece;
        QStringList lines = QString::fromUtf8(joined).split(QStringLiteral("\r\n"));
        EXPECT_EQ(lines.takeLast(), QString()) << "the stream ends inside a line";
        return lines;
    }
    [[nodiscard]] std::vector<double> readings() const {
        std::vector<double> values;
        for (const QString& line : allLines()) {
            if (!line.startsWith(u"PO"))
                continue;
            bool ok = false;
            // The conversion is checked, since a damaged line would otherwise count as a reading
            // of 0.
            values.push_back(line.mid(2).toDouble(&ok));
            EXPECT_TRUE(ok) << line.toStdString();
        }
        return values;
    }
    // Sends a command and lets the answer arrive.
    QStringList ask(const QString& command) {
        // Earlier output is dropped first, so the result holds only what arrived in the 500 ms
        // after this command. Power lines from the running stream are left out.
        m_notifications.clear();
        send(command);
        m_clock.advance(500);
        return replyLines();
    }

    // Declared before the meter, so it is still there when the meter is destroyed.
    ManualClock m_clock;
    std::unique_ptr<SimulatedMeter> m_meter;
    std::vector<QByteArray> m_notifications;
    std::vector<bool> m_states;
};

TEST_F(SimulatedMeterTest, AdvertisesAsAKorvaMeterWhileScanning) {
    std::vector<ScanResult> results;
    QObject::connect(m_meter.get(), &BleCentral::scanResult,
                     [&results](const ScanResult& result) { results.push_back(result); });
    EXPECT_EQ(m_meter->adapterState(), AdapterState::On);
    m_meter->startScan();
    EXPECT_TRUE(results.empty()) << "a scan result inside startScan";
    m_clock.advance(1000);
    ASSERT_FALSE(results.empty());
    EXPECT_EQ(results.front().address, SimulatedMeter::kAddress);
    EXPECT_TRUE(results.front().name.contains(kMeterNamePart));

    m_meter->stopScan();
    // Compared with the count at the moment of stopping, because the meter may have advertised
    // more than once by then.
    const std::size_t seen = results.size();
    m_clock.advance(10'000);
    EXPECT_EQ(results.size(), seen);
}

TEST_F(SimulatedMeterTest, ConnectCompletesAfterTheDelayThenReportsConnected) {
    std::vector<QString> order;
    QObject::connect(m_meter.get(), &BleCentral::connectionStateChanged,
                     [&order](const QString& address, bool connected) {
                         order.push_back(QStringLiteral("state %1 %2").arg(address).arg(connected));
                     });
    m_meter->connectToDevice(SimulatedMeter::kAddress, [&order](const QString& error) {
        order.push_back(QStringLiteral("done '%1'").arg(error));
    });
    // Stops one millisecond short and then adds it, which pins the answer to the exact delay and
    // not merely to some time before it.
    m_clock.advance(m_meter->options().connectDelayMs - 1);
    EXPECT_TRUE(order.empty());
    m_clock.advance(1);
    // The callback must come before the state signal. Both write to one vector, so their order is
    // visible.
    EXPECT_EQ(order, (std::vector<QString>{QStringLiteral("done ''"),
                                           QStringLiteral("state 5A:1C:00:00:20:01 1")}));
    EXPECT_EQ(m_meter->maximumMtu(SimulatedMeter::kAddress), m_meter->options().mtu);
}

TEST_F(SimulatedMeterTest, ConnectingAnotherAddressFails) {
    QString result = QStringLiteral("not called");
    m_meter->connectToDevice(QStringLiteral("00:11:22:33:44:55"),
                             [&result](const QString& error) { result = error; });
    m_clock.advance(10'000);
    // Two checks are needed: the starting text "not called" isn't empty either, so the first alone
    // would pass without any callback.
    EXPECT_FALSE(result.isEmpty());
    EXPECT_NE(result, QStringLiteral("not called"));
    EXPECT_TRUE(m_states.empty());
}

TEST_F(SimulatedMeterTest, OffersTheMeterServiceAndCharacteristic) {
    ASSERT_EQ(connectNow(), QString());
    QStringList services, characteristics;
    m_meter->services(SimulatedMeter::kAddress,
                      [&services](const QStringList& items, const QString& error) {
                          EXPECT_EQ(error, QString());
                          services = items;
                      });
    EXPECT_TRUE(services.isEmpty()) << "answered inside the call";
    m_clock.advance(0);
    // The meter's own service comes second, after another one. Code that simply took the first
    // service would pick the wrong one.
    ASSERT_EQ(services.size(), 2);
    // In the long text form of a 16-bit UUID the short number is the fifth to eighth digit, which
    // is what mid(4, 4) cuts out.
    EXPECT_NE(services.first().toUpper().mid(4, 4), kMeterServiceShortUuid);
    EXPECT_EQ(services.last().toUpper().mid(4, 4), kMeterServiceShortUuid);

    m_meter->characteristics(SimulatedMeter::kAddress, services.last(),
                             [&characteristics](const QStringList& items, const QString& error) {
                                 EXPECT_EQ(error, QString());
                                 characteristics = items;
                             });
    m_clock.advance(0);
    EXPECT_TRUE(characteristics.contains(kCharacteristic));
}

// No connection is made here. The refusal still arrives through the callback, after the call has
// returned.
TEST_F(SimulatedMeterTest, RefusesGattRequestsWithoutALink) {
    QString servicesError, writeError;
    m_meter->services(
        SimulatedMeter::kAddress,
        [&servicesError](const QStringList&, const QString& error) { servicesError = error; });
    m_meter->writeWithoutResponse(SimulatedMeter::kAddress, kService, kCharacteristic, "CMO\r\n",
                                  [&writeError](const QString& error) { writeError = error; });
    m_clock.advance(0);
    EXPECT_FALSE(servicesError.isEmpty());
    EXPECT_FALSE(writeError.isEmpty());
}

// A command with the pattern of each line it should bring. An empty list means the meter must stay
// silent.
struct QueryCase {
    const char* command;
    std::vector<const char*> replies; // one pattern per expected line, in order
};

// The parameter comes from WithParamInterface because the fixture is already a gtest Test, and
// TestWithParam would add that base a second time.
class SimulatedMeterQuery : public SimulatedMeterTest,
                            public ::testing::WithParamInterface<QueryCase> {};

TEST_P(SimulatedMeterQuery, IsAnsweredWithItsCode) {
    connectAndSubscribe();
    const QStringList lines = ask(QString::fromLatin1(GetParam().command));
    // The line count is fatal, as the loop uses each line's index to find its pattern.
    ASSERT_EQ(lines.size(), qsizetype(GetParam().replies.size())) << lines.join(u'|').toStdString();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // Anchored so that the whole line has to match. Otherwise "RA3" would also accept "RA30".
        const QRegularExpression pattern(QRegularExpression::anchoredPattern(
            QString::fromLatin1(GetParam().replies[std::size_t(i)])));
        EXPECT_TRUE(pattern.match(lines[i]).hasMatch()) << lines[i].toStdString();
    }
}

// Covers queries with one line, the parameter query with seven, set commands that aren't answered
// and an unknown code. Tests are named after the first three letters, since "STA1.5" holds a dot
// that a test name may not have.
INSTANTIATE_TEST_SUITE_P(
    Simulated, SimulatedMeterQuery,
    ::testing::Values(
        QueryCase{"CMO", {"MORZA-20H"}}, QueryCase{"CVE", {"VE\\S+"}}, QueryCase{"CBD", {"BD\\S+"}},
        QueryCase{"CXN", {"XN\\S+"}}, QueryCase{"CTP", {"TP[1-4][0-9]\\.[0-9]"}},
        QueryCase{"CRA", {"RA3"}}, QueryCase{"CWA", {"WA0450"}},
        QueryCase{"CFA", {"FA\\S+", "FB\\S+", "FC\\S+", "FD\\S+", "FE\\S+", "FF\\S+", "FG\\S+"}},
        QueryCase{"SZE", {}}, QueryCase{"STA1.5", {}}, QueryCase{"SWA0532", {}},
        QueryCase{"XYZ", {}}),
    [](const auto& info) { return std::string(info.param.command).substr(0, 3); });

TEST_F(SimulatedMeterTest, AnswersEveryCommandOfOneWriteInOrder) {
    connectAndSubscribe();
    // Three commands in a single write. The meter has to split them at the line ends and keep
    // their order in the replies.
    write("CMO\r\nCRA\r\nCWA\r\n");
    m_clock.advance(500);
    EXPECT_EQ(replyLines(), (QStringList{QStringLiteral("MORZA-20H"), QStringLiteral("RA3"),
                                         QStringLiteral("WA0450")}));
}

TEST_F(SimulatedMeterTest, NothingIsAnsweredInsideTheWrite) {
    connectAndSubscribe();
    m_clock.advance(10'000); // let the stream settle into its rhythm
    m_notifications.clear();
    // Even with the stream running, a reply must wait for the clock. A caller never gets a
    // notification while it is still inside its own write.
    send(QStringLiteral("CMO"));
    EXPECT_TRUE(m_notifications.empty());
}

class SimulatedMeterRange : public SimulatedMeterTest, public ::testing::WithParamInterface<int> {};

// The reply alone could be a mere echo, so a second query shows that the range was stored. A new
// meter starts in range 3.
TEST_P(SimulatedMeterRange, SelectingARangeIsAnsweredAndRemembered) {
    connectAndSubscribe();
    const QString digit = QString::number(GetParam());
    EXPECT_EQ(ask(QStringLiteral("SRA") + digit), QStringList{QStringLiteral("RA") + digit});
    EXPECT_EQ(ask(QStringLiteral("CRA")), QStringList{QStringLiteral("RA") + digit});
}

INSTANTIATE_TEST_SUITE_P(Simulated, SimulatedMeterRange, ::testing::Values(0, 1, 2, 3),
                         [](const auto& info) { return "Range" + std::to_string(info.param); });

// An unknown digit brings no reply and leaves the starting range 3 in place.
TEST_F(SimulatedMeterTest, AnInvalidRangeIsIgnored) {
    connectAndSubscribe();
    EXPECT_EQ(ask(QStringLiteral("SRA7")), QStringList());
    EXPECT_EQ(ask(QStringLiteral("CRA")), QStringList{QStringLiteral("RA3")});
}

class SimulatedMeterWavelength : public SimulatedMeterTest,
                                 public ::testing::WithParamInterface<const char*> {};

// Setting a wavelength is silent, so only the query shows the result. The leading zero has to
// survive: "0400" must not come back as "400".
TEST_P(SimulatedMeterWavelength, IsRememberedAndReportedInFourDigits) {
    connectAndSubscribe();
    const QString digits = QString::fromLatin1(GetParam());
    EXPECT_EQ(ask(QStringLiteral("SWA") + digits), QStringList());
    EXPECT_EQ(ask(QStringLiteral("CWA")), QStringList{QStringLiteral("WA") + digits});
}

INSTANTIATE_TEST_SUITE_P(Simulated, SimulatedMeterWavelength,
                         ::testing::Values("0400", "0532", "0808", "1064"),
                         [](const auto& info) { return std::string("Nm") + info.param; });

class SimulatedMeterParameter : public SimulatedMeterTest,
                                public ::testing::WithParamInterface<char> {};

TEST_P(SimulatedMeterParameter, SettingIsEchoedAndKeptForTheQuery) {
    connectAndSubscribe();
    const QString letter = QString(QLatin1Char(GetParam()));
    // The letter is added to the value to make it different for each parameter. For 'A' the
    // command is "SFA12.5A" and the reply "FA12.5A", so a value kept under the wrong letter would
    // be noticed.
    const QString value = QStringLiteral("12.5") + letter;
    EXPECT_EQ(ask(QStringLiteral("SF") + letter + value),
              QStringList{QStringLiteral("F") + letter + value});
    EXPECT_TRUE(ask(QStringLiteral("CFA")).contains(QStringLiteral("F") + letter + value));
}

INSTANTIATE_TEST_SUITE_P(Simulated, SimulatedMeterParameter,
                         ::testing::Values('A', 'B', 'C', 'D', 'E', 'F', 'G'),
                         [](const auto& info) { return std::string(1, info.param); });

// The third letter selects the value, here 'C'. As the command gets no reply, the stored text is
// read from the meter object itself.
TEST_F(SimulatedMeterTest, CalibrationValuesAreStoredSilently) {
    connectAndSubscribe();
    EXPECT_EQ(ask(QStringLiteral("STC0.987")), QStringList());
    EXPECT_EQ(m_meter->calibrationValue('C'), QStringLiteral("0.987"));
}

TEST_F(SimulatedMeterTest, CalibrationTableArrivesInBridgeSizedPiecesOfWholeLines) {
    makeMeter(seeded(10, kLeDefaultMtu));
    connectAndSubscribe();
    const QStringList lines = ask(QStringLiteral("CCC"));

    const int payload = m_meter->notificationBytes();
    // Three bytes of the MTU go to the ATT header, which leaves 20 for the lines.
    ASSERT_EQ(payload, kLeDefaultMtu - 3);
    ASSERT_GE(lines.size(), 3);
    for (const QString& line : lines)
        EXPECT_TRUE(line.startsWith(u"CC") && line.size() > 2) << line.toStdString();
    // Makes sure the table really tests the cutting: with its line end, at least one line must be
    // longer than the 20 bytes of a notification.
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [payload](const QString& line) {
        return line.size() + 2 > payload;
    })) << "no line needs more than one notification";
    for (const QByteArray& piece : m_notifications)
        EXPECT_LE(piece.size(), payload);
    // A cut line must show up as a piece that doesn't finish with a line end.
    EXPECT_TRUE(std::any_of(m_notifications.begin(), m_notifications.end(),
                            [](const QByteArray& piece) { return !piece.endsWith("\r\n"); }));
}

// The program writes the table in one piece or, on a link with a small MTU, in pieces sent one
// right after the other.
class WrittenCalibrationTable : public SimulatedMeterTest,
                                public ::testing::WithParamInterface<int> {};

TEST_P(WrittenCalibrationTable, IsReadBackWhole) {
    connectAndSubscribe();
    const QStringList rows{QStringLiteral("T9,V2.0"), QStringLiteral("0450,1.0000,0.9990,1.0010"),
                           QStringLiteral("1064,1.3000,1.2990,1.3010")};
    const QByteArray block =
        "SSS" + (rows.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8();
    // The block is 66 bytes long. Steps of 1000 send it in one write, steps of 20 in four and
    // steps of 7 in ten, which puts cuts at places unrelated to the line ends.
    for (qsizetype at = 0; at < block.size(); at += GetParam()) {
        write(block.mid(at, GetParam()));
        m_clock.advance(0); // the next piece follows once this one was accepted
    }
    m_clock.advance(500);
    // Storing a table is silent. A reply here would mean that some piece was taken for a command
    // of its own.
    EXPECT_EQ(replyLines(), QStringList());

    // On reading, each row comes back as a line of its own with "CC" in front. The "SSS" that
    // opened the write is not part of the table.
    QStringList expected;
    for (const QString& row : rows)
        expected.append(QStringLiteral("CC") + row);
    EXPECT_EQ(ask(QStringLiteral("CCC")), expected);
}

INSTANTIATE_TEST_SUITE_P(Pieces, WrittenCalibrationTable, ::testing::Values(1000, 20, 7),
                         [](const auto& info) { return "Of" + std::to_string(info.param); });

TEST_F(SimulatedMeterTest, ALongCommandInPiecesIsOneCommand) {
    connectAndSubscribe();
    // This makes 35 bytes, sent as 20 and 15. The first piece has no line end, so the meter must
    // keep it until the second completes the command.
    const QByteArray command = "SFA" + QByteArray(30, '1') + "\r\n";
    m_notifications.clear();
    for (qsizetype at = 0; at < command.size(); at += 20) {
        write(command.mid(at, 20));
        m_clock.advance(0);
    }
    m_clock.advance(500);
    EXPECT_EQ(replyLines(), QStringList{QStringLiteral("FA") + QString(30, u'1')});
}

// The link is up but nothing is subscribed. The write itself still succeeds, while neither the
// reply nor the power stream is notified.
TEST_F(SimulatedMeterTest, RepliesAreNotHeardWithoutNotifications) {
    ASSERT_EQ(connectNow(), QString());
    send(QStringLiteral("CMO"));
    m_clock.advance(5000);
    EXPECT_TRUE(m_notifications.empty());
}

struct StreamCase {
    int readingsPerSecond;
    int tickMs; // how far apart the timers fire: 1 on time, more when the event loop is late
};

class SimulatedMeterStream : public SimulatedMeterTest,
                             public ::testing::WithParamInterface<StreamCase> {};

// However late the timers fire, every reading that fell due goes out: the meter counts by the
// clock, not by its ticks, and packs several lines into a notification when they are waiting.
TEST_P(SimulatedMeterStream, DeliversEveryReadingDueOverTenSeconds) {
    const int rate = GetParam().readingsPerSecond;
    LateTimers timers(m_clock, GetParam().tickMs);
    makeMeter(seeded(rate), timers);
    connectAndSubscribe();
    // The first second is left out, so that the count covers a stream that is already running.
    m_clock.advance(1000);
    m_notifications.clear();
    ConsoleCapture console;
    m_clock.advance(10'000);

    const std::vector<double> values = readings();
    // The count may differ by one, because a reading can fall on either side of the window's
    // edges. At 250 a second, 2499 to 2501 readings pass.
    EXPECT_GE(values.size(), std::size_t(rate * 10 - 1));
    EXPECT_LE(values.size(), std::size_t(rate * 10 + 1));
    EXPECT_EQ(replyLines(), QStringList());
    const QRegularExpression twoDecimals(QStringLiteral("^PO-?[0-9]+\\.[0-9]{2}$"));
    for (const QString& line : allLines())
        EXPECT_TRUE(twoDecimals.match(line).hasMatch()) << line.toStdString();
    // One notification per 10 ms connection event at most, each within the link's payload.
    EXPECT_LE(m_notifications.size(), 1000u);
    for (const QByteArray& notification : m_notifications)
        EXPECT_LE(notification.size(), m_meter->notificationBytes());
    EXPECT_EQ(console.count(QStringLiteral("dropped")), 0)
        << console.lines.join(u'\n').toStdString();
}

// The same rates run with punctual timers and with a tick of 50 ms. At 1000 a second the late case
// has about 50 readings waiting at each tick.
INSTANTIATE_TEST_SUITE_P(Simulated, SimulatedMeterStream,
                         ::testing::Values(StreamCase{1, 1}, StreamCase{3, 1}, StreamCase{10, 1},
                                           StreamCase{100, 1}, StreamCase{250, 1},
                                           StreamCase{1000, 1}, StreamCase{10, 50},
                                           StreamCase{100, 50}, StreamCase{250, 50},
                                           StreamCase{1000, 50}),
                         [](const auto& info) {
                             return "PerSecond" + std::to_string(info.param.readingsPerSecond) +
                                    "Tick" + std::to_string(info.param.tickMs) + "ms";
                         });

// After a stall the overdue readings are not sent in one burst: only the last second's go out, and
// the console says how many were dropped.
class SimulatedMeterStall : public SimulatedMeterTest, public ::testing::WithParamInterface<int> {};

TEST_P(SimulatedMeterStall, SendsOnlyTheLastSecondsOverdueReadings) {
    const int rate = GetParam();
    LateTimers timers(m_clock, 1);
    makeMeter(seeded(rate), timers);
    connectAndSubscribe();
    m_clock.advance(1000);
    m_notifications.clear();
    ConsoleCapture console;
    // Set before the clock moves, so the whole first advance lies inside the stall. Waiting timers
    // fire at its end, and the second advance then adds one normal second.
    timers.stallFor(10'000);
    m_clock.advance(10'000);
    m_clock.advance(1000);

    // One second's readings from the stall, and the second after it.
    const std::vector<double> values = readings();
    EXPECT_GE(values.size(), std::size_t(2 * rate - 1));
    EXPECT_LE(values.size(), std::size_t(2 * rate + 1));
    EXPECT_EQ(console.count(QStringLiteral("overdue readings dropped")), 1)
        << console.lines.join(u'\n').toStdString();
    // Ten seconds fell due and the last one is kept, so nine are dropped. At 250 readings a second
    // the console must name 2250.
    EXPECT_TRUE(console.contains(QString::number(9 * rate) + QStringLiteral(" overdue")))
        << console.lines.join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Simulated, SimulatedMeterStall, ::testing::Values(10, 250, 1000),
                         [](const auto& info) { return "PerSecond" + std::to_string(info.param); });

// A link too narrow for the readings (LE default MTU at 1000 readings/s): what it cannot carry is
// dropped in whole lines, with a console line now and then, instead of piling up in the meter.
TEST_F(SimulatedMeterTest, OutputTheLinkCannotCarryIsDroppedNotHoarded) {
    // At one notification of 20 bytes every 10 ms the link carries 2000 bytes a second. A thousand
    // readings need several times that, as even "PO1.23" and its line end take 8 bytes.
    makeMeter(seeded(1000, kLeDefaultMtu));
    connectAndSubscribe();
    ConsoleCapture console;
    for (int second = 0; second < 60; ++second) {
        m_clock.advance(1000);
        // Checked after every second and not only at the end, because the limit has to hold all
        // the time.
        ASSERT_LE(m_meter->waitingBytes(), SimulatedMeter::kMaxWaitingBytes) << second << " s";
    }
    const std::vector<double> values = readings(); // every line whole and well formed
    // Over 60 seconds this is more than one reading for each of the 100 notifications a second.
    EXPECT_GT(values.size(), 60u * 100u) << "the link carries what it can";
    const qsizetype warnings = console.count(QStringLiteral("lines dropped"));
    EXPECT_GE(warnings, 1);
    // One line for each of the 60 seconds, and one more for the edge of the run.
    EXPECT_LE(warnings, 61) << "at most one console line a second";
}

// Over a long run each range shows readings that suit it, and now and then one beyond its limit.
class SimulatedMeterLongRun : public SimulatedMeterTest,
                              public ::testing::WithParamInterface<int> {};

TEST_P(SimulatedMeterLongRun, ReadingsSuitTheRangeAndSometimesOverflow) {
    connectAndSubscribe();
    const int range = GetParam();
    ask(QStringLiteral("SRA%1").arg(range));
    m_notifications.clear();
    m_clock.advance(180'000);
    std::vector<double> values = readings();
    // Ten readings a second for 180 seconds. The exact count matters below, where index 900 is
    // used as the middle.
    ASSERT_EQ(values.size(), 1800u);

    const double fullScale[] = {200.0, 2000.0, 20000.0};
    // A reading counts as overflow from 110 % of full scale: 220 in range 0. Range 3 chooses the
    // scale automatically, so only the highest one limits it, at 22000.
    const double limit = 1.1 * fullScale[range == 3 ? 2 : range];
    const auto over =
        std::count_if(values.begin(), values.end(), [limit](double v) { return v >= limit; });
    EXPECT_GT(over, 0);
    // 90 is five percent of the 1800 readings.
    EXPECT_LT(over, 90) << "overflow should be occasional";

    // Counts readings from low up to but not including high. Neighbouring bands therefore never
    // count the same reading twice.
    const auto inBand = [&](double low, double high) {
        return std::count_if(values.begin(), values.end(),
                             [=](double v) { return v >= low && v < high; });
    };
    if (range == 3) {
        // Automatic ranging: the beam wanders through all three bands.
        EXPECT_GT(inBand(0.0, 1.1 * fullScale[0]), 50);
        EXPECT_GT(inBand(1.1 * fullScale[0], 1.1 * fullScale[1]), 50);
        EXPECT_GT(inBand(1.1 * fullScale[1], 1.1 * fullScale[2]), 50);
    } else {
        // Puts the median at index 900 without sorting everything. The other values are moved
        // around, which doesn't matter to the count that follows.
        std::nth_element(values.begin(), values.begin() + 900, values.end());
        EXPECT_GT(values[900], 0.2 * fullScale[range]);
        EXPECT_LT(values[900], fullScale[range]);
        // Nearly all of the 1800 readings must lie between 5 % of full scale and the overflow
        // limit. For range 0 that is from 10 to 220.
        EXPECT_GT(inBand(0.05 * fullScale[range], limit), 1700);
    }
}

INSTANTIATE_TEST_SUITE_P(Simulated, SimulatedMeterLongRun, ::testing::Values(0, 1, 2, 3),
                         [](const auto& info) { return "Range" + std::to_string(info.param); });

// Both sensors are built alike and read once per round, so they stay in step and their noise
// cancels out. What remains is the offset that zero() took away: above 0 and below one percent of
// 200.
TEST(SimulatedSensorTest, ZeroRemovesTheDetectorOffsetOnly) {
    SimulatedSensor plain(200, 7);
    SimulatedSensor zeroed(200, 7);
    zeroed.setRange(0);
    plain.setRange(0);
    zeroed.zero();
    for (int i = 0; i < 50; ++i) {
        const double difference = plain.nextReading(0.1) - zeroed.nextReading(0.1);
        EXPECT_GT(difference, 0.0);
        EXPECT_LT(difference, 0.01 * 200);
    }
}

// The third argument halves the beam. Dividing each pair of readings shows whether both sensors
// still follow the same noise, as only then does the ratio stay near 0.5.
TEST(SimulatedSensorTest, AWeakerBeamScalesTheLevelNotTheNoiseSequence) {
    SimulatedSensor full(200, 7);
    SimulatedSensor weaker(200, 7, 0.5);
    full.setRange(0);
    weaker.setRange(0);
    int halved = 0;
    constexpr int kReadings = 300;
    for (int i = 0; i < kReadings; ++i) {
        const double ratio = weaker.nextReading(0.1) / full.nextReading(0.1);
        halved += ratio > 0.47 && ratio < 0.53 ? 1 : 0;
    }
    // All but the spikes beyond the range, which a weaker beam has too.
    EXPECT_GE(halved, kReadings * 95 / 100);
}

TEST_F(SimulatedMeterTest, DisconnectStopsTheStreamAndReportsDisconnected) {
    connectAndSubscribe();
    m_clock.advance(1000);
    ASSERT_FALSE(readings().empty());

    QString result = QStringLiteral("not called");
    m_meter->disconnectFromDevice(SimulatedMeter::kAddress,
                                  [&result](const QString& error) { result = error; });
    // Closing the link is answered later as well, never inside the call.
    EXPECT_EQ(result, QStringLiteral("not called"));
    // Emptied after the request, so anything recorded from here on was sent by a meter that should
    // have stopped.
    m_notifications.clear();
    m_clock.advance(10'000);
    EXPECT_EQ(result, QString());
    EXPECT_EQ(m_states, (std::vector<bool>{true, false}));
    EXPECT_TRUE(m_notifications.empty());
    EXPECT_FALSE(m_meter->isStreaming());
}

TEST_F(SimulatedMeterTest, LinkLossStopsTheStreamAndReportsDisconnected) {
    connectAndSubscribe();
    m_meter->simulateLinkLoss();
    // Unlike a requested disconnect, a lost link has no callback. The state signal is the only
    // notice, and it too waits for the clock.
    EXPECT_EQ(m_states, std::vector<bool>{true}) << "reported inside the call";
    m_notifications.clear();
    m_clock.advance(10'000);
    EXPECT_EQ(m_states, (std::vector<bool>{true, false}));
    EXPECT_TRUE(m_notifications.empty());
    EXPECT_FALSE(m_meter->isConnected());
}

TEST_F(SimulatedMeterTest, AnswerInFlightIsDroppedWithTheLink) {
    // The small MTU spreads the table over many notifications, so some are still waiting when the
    // link goes down.
    makeMeter(seeded(10, kLeDefaultMtu));
    connectAndSubscribe();
    send(QStringLiteral("CCC"));
    m_clock.advance(30); // the first pieces are out, the rest still queued
    m_meter->simulateLinkLoss();
    m_clock.advance(1000);
    connectAndSubscribe();
    m_clock.advance(2000);
    // After the new connection only power lines may arrive. A leftover piece of the table would
    // show up here as a reply line.
    EXPECT_EQ(replyLines(), QStringList());
}

TEST_F(SimulatedMeterTest, DestroyedMeterIgnoresItsPendingTimers) {
    connectAndSubscribe();
    send(QStringLiteral("CFA"));
    // Both the reply and the stream still have timers in the clock at this point. The test passes
    // if running them does no harm, so it has no value to compare.
    m_meter.reset();
    m_clock.advance(5000); // must not touch the gone meter
    SUCCEED();
}
} // namespace
