// Writes to the meter: long commands in link-sized pieces, one write after another, and what the
// user is told when a command cannot go out.
#include "ble_fixture.h"
#include "data_process.h"

#include <optional>

using namespace bletest;

namespace {

// A failed user command must show exactly this text. It is kept as a std::string to match what
// notifier.messages() returns, and converted to QString where notifier.count() needs one.
const std::string kNotSent = "The device is not connected and cannot send data!";

// `size` bytes of a calibration block: "SSS", then rows ending in CR LF.
QByteArray calibrationBlock(int size) {
    // Each row is 12 bytes, so 45 bytes take "SSS" and four rows (51 bytes), and left() then cuts
    // the last row short. The row number runs through the text, so pieces that were lost, doubled
    // or swapped would change the joined bytes. A size of 5 gives just "SSS40".
    QByteArray block = "SSS";
    for (int row = 0; block.size() < size; ++row)
        block += QByteArray::number(400 + row) + ",1.0" + QByteArray::number(row % 10) + "00\r\n";
    return block.left(size);
}

class BleWrite : public LinkFixture {
protected:
    // Keeps the order in which the central received the writes, and drops their times and
    // characteristics.
    [[nodiscard]] QList<QByteArray> writtenBytes() const {
        QList<QByteArray> bytes;
        for (const FakeCentral::Write& write : central.writes)
            bytes << write.bytes;
        return bytes;
    }
    // Writes `bytes` through the link manager; the returned list gets each answer.
    std::shared_ptr<QStringList> write(const QByteArray& bytes) {
        // The list is shared because an answer may come long after this method has returned, when
        // the test advances the clock. No entry means no answer yet, an empty string means
        // success, and other text is the error.
        auto answers = std::make_shared<QStringList>();
        manager->writeData(bytes, [answers](const QString& error) { answers->append(error); });
        return answers;
    }
};

// --- Pieces

struct PieceCase {
    const char* name;
    int mtu; // what the central says; 0: nothing
    // Bytes that fit in one write. In the table this is the MTU less 3, held between 20 and 512:
    // 50 gives 47, 10 is raised to 20, 517 is cut to 512, and an MTU of 0 gives 20.
    int payload;
    int size;
    // Sizes of the writes in the order they leave. They add up to `size`, and only the last may be
    // smaller than the payload.
    std::vector<int> pieces;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in a failure
// instead of its raw bytes.
void PrintTo(const PieceCase& c, std::ostream* os) {
    *os << c.name;
}

class WritePieces : public BleWrite, public ::testing::WithParamInterface<PieceCase> {};

TEST_P(WritePieces, GoOutInOrderEachAfterThePreviousWasAccepted) {
    // Set before connecting, so the central already has its answer when the link comes up.
    central.device(kMeterAddress)->mtu = GetParam().mtu;
    // With a latency above zero, pieces that did not wait for each other would all leave at offset
    // 0 and fail the check on the offsets.
    central.writeLatencyMs = 7;
    connectMeter();
    const QByteArray block = calibrationBlock(GetParam().size);
    // Taken after connecting, so the time spent on that does not count in the offsets.
    const qint64 start = clock.now();
    const auto answers = write(block);
    // Far more than the slowest case needs: five pieces of 7 ms are through after 35 ms.
    clock.advance(1000);

    std::vector<int> sizes;
    std::vector<qint64> offsets;
    QByteArray joined;
    for (const FakeCentral::Write& piece : central.writes) {
        sizes.push_back(int(piece.bytes.size()));
        offsets.push_back(piece.at - start);
        joined += piece.bytes;
        EXPECT_EQ(piece.characteristic, kMeterCharacteristicUuid);
    }
    EXPECT_EQ(sizes, GetParam().pieces);
    // Sizes alone would not show a wrong order or a repeated slice, so the pieces are also put
    // back together and compared with the block.
    EXPECT_EQ(joined, block);
    std::vector<qint64> expectedOffsets;
    // Piece i leaves once i pieces before it were accepted: for five pieces the offsets are 0, 7,
    // 14, 21 and 28 ms.
    for (std::size_t i = 0; i < GetParam().pieces.size(); ++i)
        expectedOffsets.push_back(qint64(i) * central.writeLatencyMs);
    EXPECT_EQ(offsets, expectedOffsets);
    EXPECT_EQ(*answers, QStringList{QString()}); // answered once, when the last piece is out
    EXPECT_EQ(manager->writePayload(kMeterAddress), GetParam().payload);
}

// The sizes lie on both sides of a piece's end: 20 bytes go out whole, while 21 leave a second
// piece of a single byte. With the largest payload, 1030 bytes split into 512, 512 and 6.
INSTANTIATE_TEST_SUITE_P(Mtus, WritePieces,
                         ::testing::Values(PieceCase{"Unknown", 0, 20, 100, {20, 20, 20, 20, 20}},
                                           PieceCase{"Default", 23, 20, 45, {20, 20, 5}},
                                           PieceCase{"ShortCommand", 23, 20, 5, {5}},
                                           PieceCase{"ExactlyOnePiece", 23, 20, 20, {20}},
                                           PieceCase{"OneByteOver", 23, 20, 21, {20, 1}},
                                           PieceCase{"BelowTheMinimum", 10, 20, 30, {20, 10}},
                                           PieceCase{"Medium", 50, 47, 100, {47, 47, 6}},
                                           PieceCase{"Large", 247, 244, 300, {244, 56}},
                                           PieceCase{
                                               "LargestAttribute", 517, 512, 1030, {512, 512, 6}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BleWrite, AFailedPieceStopsTheRestAndIsReportedOnce) {
    central.device(kMeterAddress)->mtu = 23;
    connectMeter();
    central.writeError = QStringLiteral("Failed to initiate write");
    // Counts from zero, so write 0 succeeds and write 1 fails. Of the five pieces that 100 bytes
    // need, the last three must stay unsent.
    central.writeErrorFrom = 1;
    const auto answers = write(calibrationBlock(100));
    clock.advance(1000);
    EXPECT_EQ(central.writes.size(), 2); // the first piece, and the one that failed
    EXPECT_EQ(*answers, QStringList{QStringLiteral("Failed to initiate write")});
}

TEST_F(BleWrite, ALaterWriteWaitsForEveryPieceOfTheOneBefore) {
    central.device(kMeterAddress)->mtu = 23;
    central.writeLatencyMs = 5;
    connectMeter();
    const QByteArray block = calibrationBlock(50);
    const auto first = write(block);
    // Handed over while the first piece of the block is still waiting for the central. Without a
    // queue, "CCC" would land between the pieces and break up the block on the meter's side.
    const auto second = write("CCC\r\n");
    clock.advance(1000);
    // The 50 bytes go out as 20, 20 and 10, accepted at 5, 10 and 15 ms. Only then does the second
    // command leave.
    EXPECT_EQ(writtenBytes(),
              (QList<QByteArray>{block.left(20), block.mid(20, 20), block.mid(40), "CCC\r\n"}));
    EXPECT_EQ(*first, QStringList{QString()});
    EXPECT_EQ(*second, QStringList{QString()});
}

// The clock stands still in this test, so no write is ever accepted and the queue can only grow.
// The limit keeps a dead link from piling up commands without end.
TEST_F(BleWrite, AStuckLinkHoldsABoundedNumberOfWrites) {
    connectMeter();
    central.writeLatencyMs = 60'000; // the central sits on the first write
    std::vector<std::shared_ptr<QStringList>> answers;
    for (std::size_t i = 0; i < BleManager::kMaxWaitingWrites + 2; ++i)
        answers.push_back(write("CMO\r\n"));
    // One under way and the full queue behind it wait; the one more is refused at once.
    for (std::size_t i = 0; i + 1 < answers.size(); ++i)
        EXPECT_TRUE(answers[i]->isEmpty()) << i;
    // The refusal comes inside the call itself, with no time passed. Its text is left open; it
    // only has to be non-empty, since an empty answer would mean success.
    EXPECT_EQ(answers.back()->size(), 1);
    EXPECT_FALSE(answers.back()->value(0).isEmpty());
    // The waiting writes are held on this side of the link: the central has seen just the first
    // one.
    EXPECT_EQ(central.writes.size(), 1);
}

TEST_F(BleWrite, PiecesStopWhenTheLinkGoesDownBetweenThem) {
    central.device(kMeterAddress)->mtu = 23;
    central.writeLatencyMs = 5;
    connectMeter();
    const auto answers = write(calibrationBlock(100));
    clock.advance(6); // the first piece is accepted and the second is on its way
    // The second piece left at 5 ms and would be accepted at 10 ms, so at 6 ms the link drops in
    // the middle of it. Three pieces are still unsent and must not follow.
    central.dropLink(kMeterAddress);
    clock.advance(1000);
    EXPECT_EQ(central.writes.size(), 2);
    // Stops the test here if there is no answer, because front() on an empty list is undefined. It
    // also rules out a second answer for the piece that was under way.
    ASSERT_EQ(answers->size(), 1);
    EXPECT_FALSE(answers->front().isEmpty());
}

// --- Which characteristic

struct TargetCase {
    const char* name;
    // std::nullopt stands for a discovery that found no characteristic to write to.
    std::optional<QString> found; // the characteristic the discovery settled on
    QStringList writtenTo;        // the characteristic of every write the central received
    bool toldNotSent;
};

void PrintTo(const TargetCase& c, std::ostream* os) {
    *os << c.name;
}

class WriteTarget : public BleWrite, public ::testing::WithParamInterface<TargetCase> {};

TEST_P(WriteTarget, GoesToTheCharacteristicThatWasFound) {
    central.device(kMeterAddress)->mtu = 23;
    connectMeter();
    // Shows that connecting really fills in this value, so that replacing it below tests the field
    // the writes use.
    ASSERT_EQ(manager->targetCharacteristic, kMeterCharacteristicUuid);
    manager->targetCharacteristic = GetParam().found;
    bool sent = false;
    // The 30 bytes need two pieces (20 and 10), so a target used for the first piece only would
    // show up as well.
    manager->commands().sendData(calibrationBlock(30), Commands::Sender::User,
                                 [&] { sent = true; });
    clock.advance(100);

    QStringList writtenTo;
    for (const FakeCentral::Write& write : central.writes)
        writtenTo << write.characteristic;
    // Compared as one line of text, so a failure prints readable UUIDs. With no writes both sides
    // are empty strings.
    EXPECT_EQ(writtenTo.join(QLatin1Char(' ')).toStdString(),
              GetParam().writtenTo.join(QLatin1Char(' ')).toStdString());
    EXPECT_EQ(sent, !GetParam().toldNotSent);
    EXPECT_EQ(notifier.count(QString::fromStdString(kNotSent)), GetParam().toldNotSent ? 1 : 0);
}

// Discovery accepts only the exact lower-case UUID; the other spellings stand for whatever
// record it kept, which is what the writes must use.
const QString kOtherSpelling = QStringLiteral("0000FFF1-0000-1000-8000-00805F9B34FB");

INSTANTIATE_TEST_SUITE_P(
    Found, WriteTarget,
    ::testing::Values(TargetCase{"TheMetersCharacteristic",
                                 kMeterCharacteristicUuid,
                                 {kMeterCharacteristicUuid, kMeterCharacteristicUuid},
                                 false},
                      TargetCase{
                          "AnotherRecord", kOtherSpelling, {kOtherSpelling, kOtherSpelling}, false},
                      TargetCase{"NoneFound", std::nullopt, {}, true}),
    [](const auto& info) { return std::string(info.param.name); });

// --- What the user is told

TEST_F(BleWrite, WriteDataTellsSuccessOnlyAfterTheLastPiece) {
    central.device(kMeterAddress)->mtu = 23;
    central.writeLatencyMs = 5;
    connectMeter();
    bool sent = false;
    manager->commands().sendData(calibrationBlock(100), Commands::Sender::User,
                                 [&] { sent = true; });
    clock.advance(20); // four of the five pieces are out
    EXPECT_FALSE(sent);
    // The fifth and last piece is accepted at 5 x 5 = 25 ms, and success is reported at that
    // moment.
    clock.advance(5);
    EXPECT_TRUE(sent);
    EXPECT_EQ(notifier.count(QString::fromStdString(kNotSent)), 0);
}

struct UserCommandCase {
    const char* name;
    bool linkUp;
    // Given to the central as its answer to writes; an empty string lets them succeed.
    QString writeError;
    int writes; // attempts that reached the central
};

void PrintTo(const UserCommandCase& c, std::ostream* os) {
    *os << c.name;
}

class UserCommandNotSent : public BleWrite,
                           public ::testing::WithParamInterface<UserCommandCase> {};

TEST_P(UserCommandNotSent, TellsTheUserOnceAndNeverSuccess) {
    if (GetParam().linkUp)
        connectMeter();
    central.writeError = GetParam().writeError;
    // Connecting may already have shown messages. Only those added after this point are compared.
    const int before = int(notifier.documents.size());
    bool sent = false;
    manager->commands().sendData(calibrationBlock(60), Commands::Sender::User,
                                 [&] { sent = true; });
    manager->commands().sendString(QStringLiteral("SRA2"));
    clock.advance(1000);
    EXPECT_FALSE(sent);
    const std::vector<std::string> all = notifier.messages();
    const std::vector<std::string> told(all.begin() + before, all.end());
    // Two commands were given, the block and the string, so the message comes twice: once per
    // command, however many pieces the block would have had.
    EXPECT_EQ(told, (std::vector<std::string>{kNotSent, kNotSent}));
    EXPECT_EQ(central.writes.size(), GetParam().writes);
    EXPECT_TRUE(console.contains(QStringLiteral("发送数据失败")));
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, UserCommandNotSent,
    ::testing::Values(UserCommandCase{"LinkDown", false, QString(), 0},
                      // The block's first piece fails, and so does the frame after it.
                      UserCommandCase{"WriteFails", true, QStringLiteral("GATT error"), 2}),
    [](const auto& info) { return std::string(info.param.name); });

// The program's own commands: the queries after connecting and the decoder's range re-query.
enum class Provocation { QueriesRefused, LinkLostDuringQueries, RangeReQueryRefused };

struct ProgramCommandCase {
    const char* name;
    Provocation provocation;
    // A refused write counts too, since the central has seen it.
    QStringList attempted; // the writes that reached the central
};

void PrintTo(const ProgramCommandCase& c, std::ostream* os) {
    *os << c.name;
}

class ProgramCommandNotSent : public BleWrite,
                              public ::testing::WithParamInterface<ProgramCommandCase> {};

// Nobody pressed a button for these commands, so their failure is written to the console and the
// user gets no message about it.
TEST_P(ProgramCommandNotSent, OnlyReachesTheConsole) {
    connectMeter();
    switch (GetParam().provocation) {
    case Provocation::QueriesRefused:
        central.writeError = QStringLiteral("GATT error");
        // The last query is due 1800 ms after the first moment of the series, so all eight are
        // tried although each one fails.
        runUntil(kQueriesAt + 2000);
        break;
    case Provocation::LinkLostDuringQueries:
        // At 900 ms the fourth query (800 ms) is out and the fifth (1000 ms) is not. The link
        // drops in that gap, so the attempts end with "CTP".
        runUntil(kQueriesAt + 900);
        central.dropLink(kMeterAddress);
        runUntil(kQueriesAt + 2000);
        break;
    case Provocation::RangeReQueryRefused:
        central.writeError = QStringLiteral("GATT error");
        // Two power lines in a row lead to one "CRA". The expected list has no "CMO", so the
        // queries after connecting have not begun and cannot be the source of the failure.
        central.notify(kMeterAddress, kMeterCharacteristicUuid, "PO12.5\r\n");
        central.notify(kMeterAddress, kMeterCharacteristicUuid, "PO12.5\r\n");
        clock.advance(100);
        break;
    }
    EXPECT_EQ(writtenTexts(), GetParam().attempted);
    const std::vector<std::string> told = notifier.messages();
    // Counts this one text instead of expecting no messages, because the link coming up or going
    // down may have its own.
    EXPECT_EQ(std::count(told.begin(), told.end(), kNotSent), 0);
    EXPECT_TRUE(console.contains(QStringLiteral("发送数据失败")));
}

INSTANTIATE_TEST_SUITE_P(
    Senders, ProgramCommandNotSent,
    ::testing::Values(ProgramCommandCase{"QueriesRefused",
                                         Provocation::QueriesRefused,
                                         {"CMO", "CRA", "CWA", "CTP", "CVE", "CBD", "CXN", "CFA"}},
                      ProgramCommandCase{"LinkLostDuringQueries",
                                         Provocation::LinkLostDuringQueries,
                                         {"CMO", "CRA", "CWA", "CTP"}},
                      ProgramCommandCase{
                          "RangeReQueryRefused", Provocation::RangeReQueryRefused, {"CRA"}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
