// The API of a run with two meters and a channel derived from them: /meters lists them, every
// per-meter route takes ?meter=N and works on that meter alone, and the stream names the added
// meter and the channel in their messages while the first meter's stay as they were.
#include "api_fixture.h"
#include "api_json.h"
#include "derived_channels.h"
#include "meter_set.h"

#include <QJsonArray>

namespace {
const QString kFirst = QStringLiteral("C8:47:8C:00:12:34");
const QString kSecond = QStringLiteral("C8:47:8C:00:00:02");

// Adds a second meter to the fixture's program. Index 0 is the program's own meter at kFirst, and
// index 1 is the one at kSecond, labelled "reference". Each test starts with both connected and
// their range told, but without a reading.
class ApiMeters : public ApiFixture {
protected:
    void SetUp() override {
        ApiFixture::SetUp();
        // Both devices have to exist in the fake central before anything connects to them.
        program.central.addDevice(FakeCentral::meter(kFirst));
        program.central.addDevice(FakeCentral::meter(kSecond));
        // The set is built around the program's existing core, which becomes meter 0, and shares
        // the program's fake clock, store, central and notifier. Moving program.clock therefore
        // moves both meters.
        meters = std::make_unique<MeterSet>(
            *program.core,
            InstrumentPorts{program.clock, program.store, program.central, program.notifier},
            InstrumentCore::Places{program.dir.path(), QStringLiteral("test")});
        derived = std::make_unique<DerivedChannels>(*meters, program.clock, QStringLiteral("test"));
        // From here on the API knows of the added meters and channels, not just of the program's
        // own meter.
        api.follow(*meters, *derived);
        // The first meter connects through the program's own manager, the second by being added to
        // the set.
        program.bleManager->connectDevice(kFirst);
        ASSERT_EQ(meters->add(kSecond, QStringLiteral("reference")), MeterSet::AddResult::Added);
        // Gives the links 400 ms of fake time to come up. The loop below checks that they did, and
        // a failed check there keeps the test body from running.
        program.clock.advance(400);
        for (int i = 0; i < 2; ++i) {
            ASSERT_TRUE(meters->display(i).isConnected) << "meter " << i;
            // The readout takes readings once the meter has said its range.
            program.central.notify(meters->address(i), kMeterCharacteristicUuid, "RA0\r\n");
        }
    }
    void TearDown() override {
        // The order matters: the API follows both objects, so it stops first, and the channels
        // were built on the meter set, so they go before it.
        api.stop();
        derived.reset();
        meters.reset();
    }

    // One reading of each meter at the same moment, then 100 ms on.
    void both(const QByteArray& first, const QByteArray& second) {
        // Unlike reading(), this enters at the fake central under the meter's address, so each
        // reading has to find its own meter. "30.00" is sent as "PO30.00\r\n".
        program.central.notify(kFirst, kMeterCharacteristicUuid, "PO" + first + "\r\n");
        program.central.notify(kSecond, kMeterCharacteristicUuid, "PO" + second + "\r\n");
        program.clock.advance(100);
    }

    std::unique_ptr<MeterSet> meters;
    std::unique_ptr<DerivedChannels> derived;
};

TEST_F(ApiMeters, MetersListsEveryMeterAndEveryDerivedChannel) {
    // Meter 0 divided by meter 1: with the readings below, 30.00 / 10.00 = 3.
    ASSERT_EQ(derived->add({DerivedKind::Ratio, 0, 1, std::nullopt}),
              DerivedChannels::AddResult::Added);
    // Five rounds cover 500 ms of fake time. The check after the loop makes sure the channel has
    // worked out a value before the API is asked for it.
    for (int n = 0; n < 5; ++n)
        both("30.00", "10.00");
    ASSERT_TRUE(derived->lastValue(0).has_value());

    const HttpResult result = request("GET", QStringLiteral("/api/v1/meters"));
    ASSERT_EQ(result.status, 200);
    const QJsonArray list = result.body.value("meters").toArray();
    ASSERT_EQ(list.size(), 2);
    const QJsonObject first = list.at(0).toObject();
    const QJsonObject second = list.at(1).toObject();
    // The default of -1 tells a missing index from a real 0, which a plain toInt() would not.
    EXPECT_EQ(first.value("index").toInt(-1), 0);
    EXPECT_EQ(first.value("address").toString(), kFirst);
    EXPECT_EQ(first.value("name").toString(), meters->name(0));
    // isNull() is false for a key that is absent, so this demands that "label" is present and
    // null. The same goes for the second meter's "serialNumber" below.
    EXPECT_TRUE(first.value("label").isNull());
    EXPECT_TRUE(first.value("connected").toBool());
    EXPECT_DOUBLE_EQ(first.value("reading").toObject().value("power_mW").toDouble(), 30.0);
    EXPECT_EQ(second.value("index").toInt(), 1);
    EXPECT_EQ(second.value("name").toString(), QStringLiteral("reference"));
    // The name given to add() shows up both as the name and as the label, while the first meter
    // has a name but a null label.
    EXPECT_EQ(second.value("label").toString(), QStringLiteral("reference"));
    EXPECT_EQ(second.value("address").toString(), kSecond);
    EXPECT_TRUE(second.value("serialNumber").isNull());
    EXPECT_TRUE(second.value("connected").toBool());
    EXPECT_DOUBLE_EQ(second.value("reading").toObject().value("power_mW").toDouble(), 10.0);

    const QJsonArray channels = result.body.value("channels").toArray();
    ASSERT_EQ(channels.size(), 1);
    const QJsonObject ratio = channels.at(0).toObject();
    EXPECT_EQ(ratio.value("index").toInt(-1), 0);
    EXPECT_EQ(ratio.value("name").toString(), derived->name(0));
    EXPECT_EQ(ratio.value("kind").toString(), QStringLiteral("ratio"));
    // The "?" would come back if the unit were missing or not a string, so this asks for a unit
    // that is there and blank: a ratio has no dimension.
    EXPECT_EQ(ratio.value("unit").toString(QStringLiteral("?")), QString());
    EXPECT_EQ(ratio.value("meterA").toInt(-1), 0);
    EXPECT_EQ(ratio.value("meterB").toInt(-1), 1);
    EXPECT_DOUBLE_EQ(ratio.value("value").toDouble(), 3.0);
    const QJsonObject figures = ratio.value("statistics").toObject();
    // How often the channel was worked out in five rounds is left open; one value is enough. The
    // maximum is still exact, since the two powers stay the same in each round.
    EXPECT_GE(figures.value("count").toInt(), 1);
    EXPECT_DOUBLE_EQ(figures.value("max").toDouble(), 3.0);
}

TEST_F(ApiMeters, AChannelWithoutAValueYetListsNull) {
    // The meters are given in reverse, 1 then 0, so meterA has to be 1. A listing that used a
    // fixed order would fail here.
    ASSERT_EQ(derived->add({DerivedKind::Difference, 1, 0, std::nullopt}),
              DerivedChannels::AddResult::Added);
    const QJsonObject channel = request("GET", QStringLiteral("/api/v1/meters"))
                                    .body.value("channels")
                                    .toArray()
                                    .at(0)
                                    .toObject();
    EXPECT_EQ(channel.value("kind").toString(), QStringLiteral("difference"));
    EXPECT_EQ(channel.value("unit").toString(), QStringLiteral("mW"));
    EXPECT_EQ(channel.value("meterA").toInt(-1), 1);
    // No reading has been sent, so there is nothing to subtract. The channel is listed all the
    // same, with null for its value and its mean instead of a 0 that would look measured.
    EXPECT_TRUE(channel.value("value").isNull());
    EXPECT_TRUE(channel.value("statistics").toObject().value("mean").isNull());
    // Before its first reading a meter's reading is null too.
    EXPECT_TRUE(request("GET", QStringLiteral("/api/v1/meters"))
                    .body.value("meters")
                    .toArray()
                    .at(1)
                    .toObject()
                    .value("reading")
                    .isNull());
}

// ---- Reads: the meter ?meter names, the first without it ----------------------------------

struct ReadCase {
    // Appended as it stands to the path of each route.
    const char* query;
    // The index of the meter that has to answer.
    int meter;
};

// Each case runs on a fresh pair of meters, so sequences and counts start anew.
class ApiMeterReads : public ApiMeters, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(ApiMeterReads, AnswerForTheMeterNamed) {
    const ReadCase& c = GetParam();
    // Two rising rounds make the latest reading differ from the first and also be the maximum, so
    // the one expected value serves both /reading and /statistics: 32 for meter 0 and 12 for meter
    // 1.
    both("30.00", "10.00");
    both("32.00", "12.00");
    const QString query = QString::fromLatin1(c.query);
    const double last = c.meter == 0 ? 32.0 : 12.0;

    const HttpResult reading = request("GET", QStringLiteral("/api/v1/reading") + query);
    ASSERT_EQ(reading.status, 200);
    EXPECT_DOUBLE_EQ(reading.body.value("power_mW").toDouble(), last);
    // Sequences count per meter: four readings came in altogether, but each meter had two.
    EXPECT_EQ(reading.body.value("sequence").toInteger(), 2);
    // An added meter's reading names it, as its stream messages do; the first's is as before.
    EXPECT_EQ(reading.body.contains("meter"), c.meter > 0);
    if (c.meter > 0) {
        EXPECT_EQ(reading.body.value("meter").toString(), QStringLiteral("reference"));
    }

    const HttpResult status = request("GET", QStringLiteral("/api/v1/status") + query);
    ASSERT_EQ(status.status, 200);
    EXPECT_EQ(status.body.value("address").toString(), meters->address(c.meter));
    EXPECT_TRUE(status.body.value("connected").toBool());
    // The range comes from the "RA0" that SetUp sent to each meter.
    EXPECT_EQ(status.body.value("range").toString(), QStringLiteral("0"));

    const HttpResult statistics = request("GET", QStringLiteral("/api/v1/statistics") + query);
    ASSERT_EQ(statistics.status, 200);
    EXPECT_EQ(statistics.body.value("count").toInt(), 2);
    EXPECT_DOUBLE_EQ(statistics.body.value("maxMw").toDouble(), last);
}

INSTANTIATE_TEST_SUITE_P(Meters, ApiMeterReads,
                         ::testing::Values(ReadCase{"", 0}, ReadCase{"?meter=0", 0},
                                           ReadCase{"?meter=1", 1}));

// The routes run in the named meter's scope: its link state, not the first meter's.
TEST_F(ApiMeters, StatusTellsTheNamedMetersOwnLink) {
    // Only the first link is dropped. A route that looked at the first meter's state for both
    // would then report meter 1 as disconnected and refuse its zero as well.
    program.central.dropLink(kFirst);
    program.clock.advance(100);
    EXPECT_FALSE(request("GET", QStringLiteral("/api/v1/status")).body.value("connected").toBool());
    EXPECT_TRUE(
        request("GET", QStringLiteral("/api/v1/status?meter=1")).body.value("connected").toBool());
    // A command to a meter without a link is refused with 409, while the same command to the
    // connected one is accepted with 202.
    EXPECT_EQ(command(QStringLiteral("/api/v1/zero")).status, 409);
    EXPECT_EQ(command(QStringLiteral("/api/v1/zero?meter=1")).status, 202);
}

// ---- An index that names no meter ---------------------------------------------------------

struct NoMeterCase {
    // The method and path are sent as they stand; status is the refusal expected.
    const char* method;
    const char* path;
    int status;
};

class ApiNoSuchMeter : public ApiMeters, public ::testing::WithParamInterface<NoMeterCase> {};

// A bad index must be answered with an error and must not fall back to the first meter, where a
// POST would then act on the wrong device.
TEST_P(ApiNoSuchMeter, IsRefusedWithAJsonError) {
    const NoMeterCase& c = GetParam();
    const HttpResult result =
        request(c.method, QString::fromLatin1(c.path), QByteArray(), "Bearer " + kToken.toUtf8());
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.contentType, QByteArray("application/json"));
    EXPECT_FALSE(result.body.value("error").toString().isEmpty());
    // For a GET this holds whatever was written. For the POST cases it demands that no write
    // reached the fake central.
    EXPECT_TRUE(program.central.writes.isEmpty() || c.method == QByteArray("GET"));
    EXPECT_TRUE(program.sentCommands().isEmpty());
}

// A whole number that no meter has gives 404; with two meters, 2 is the first such index. A value
// that cannot be an index, such as -1, a word or nothing after the equals sign, gives 400.
INSTANTIATE_TEST_SUITE_P(Indexes, ApiNoSuchMeter,
                         ::testing::Values(NoMeterCase{"GET", "/api/v1/reading?meter=7", 404},
                                           NoMeterCase{"GET", "/api/v1/status?meter=2", 404},
                                           NoMeterCase{"GET", "/api/v1/statistics?meter=-1", 400},
                                           NoMeterCase{"GET", "/api/v1/status?meter=one", 400},
                                           NoMeterCase{"GET", "/api/v1/status?meter=", 400},
                                           NoMeterCase{"POST", "/api/v1/zero?meter=7", 404},
                                           NoMeterCase{"POST", "/api/v1/mark?meter=9", 404}));

TEST_F(ApiMeters, ARemovedMetersIndexNamesNoMeterAnyMore) {
    both("30.00", "10.00");
    // Shows that the index worked before the removal, so the 404 below is due to remove() alone.
    ASSERT_EQ(request("GET", QStringLiteral("/api/v1/reading?meter=1")).status, 200);
    ASSERT_TRUE(meters->remove(1));
    const HttpResult gone = request("GET", QStringLiteral("/api/v1/reading?meter=1"));
    EXPECT_EQ(gone.status, 404);
    EXPECT_EQ(gone.body.value("error").toString(), QStringLiteral("no such meter: 1"));
    EXPECT_EQ(
        request("GET", QStringLiteral("/api/v1/meters")).body.value("meters").toArray().size(), 1);
}

// ---- Commands go to the meter named and no other ------------------------------------------

TEST_F(ApiMeters, ZeroOfTheSecondMeterWritesToItsAddressOnly) {
    // Drops whatever was written while connecting, so that the first write looked at below belongs
    // to the command.
    program.central.writes.clear();
    const HttpResult result = command(QStringLiteral("/api/v1/zero?meter=1"));
    ASSERT_EQ(result.status, 202) << result.body.value("error").toString().toStdString();
    EXPECT_EQ(result.body.value("sent").toString(), QStringLiteral("SZE"));
    // The 202 says that the command was accepted, not that the meter has it. The fake clock moves
    // on before the writes are examined.
    program.clock.advance(2000);
    ASSERT_FALSE(program.central.writes.isEmpty());
    // The answer names the bare command, while the bytes on the link also carry the line ending.
    EXPECT_EQ(QString::fromUtf8(program.central.writes.front().bytes), QStringLiteral("SZE\r\n"));
    for (const FakeCentral::Write& write : program.central.writes)
        EXPECT_EQ(write.address, kSecond) << write.bytes.constData();
    // The first meter's commands go to the recorded writer: nothing went there.
    EXPECT_TRUE(program.sentCommands().isEmpty()) << program.sentCommands().join(' ').toStdString();
}

TEST_F(ApiMeters, AMarkOfTheSecondMeterGoesToItsRunOnly) {
    const HttpResult result =
        command(QStringLiteral("/api/v1/mark?meter=1"), R"({"text":"beam B"})");
    ASSERT_EQ(result.status, 200) << result.body.value("error").toString().toStdString();
    // Marks are numbered within a meter's own run, so the first one on meter 1 is number 1.
    EXPECT_EQ(result.body.value("mark").toInt(), 1);
    EXPECT_EQ(meters->core(1).data().marks().all().size(), 1);
    EXPECT_TRUE(meters->core(0).data().marks().isEmpty());
}

// ---- The stream -----------------------------------------------------------------------------

TEST_F(ApiMeters, TheStreamNamesTheAddedMeterAndTheChannelOnly) {
    ASSERT_EQ(derived->add({DerivedKind::Ratio, 0, 1, std::nullopt}),
              DerivedChannels::AddResult::Added);
    StreamClient client(url("/api/v1/stream", "ws"));
    // Waits until the API counts the client, because readings sent before that would not reach it
    // and the totals below would not add up.
    ASSERT_TRUE(QTest::qWaitFor([&] { return api.streamClients() == 1; }, 5000));
    // The first meter's messages, exactly as a one-meter run sends them.
    std::optional<Reading> firstReading;
    // Keeps the first meter's latest reading for its wavelength, which the end of the message text
    // is compared with.
    auto heard = program.data->readings().subscribe(
        [&firstReading](const Reading& reading) { firstReading = reading; });
    QByteArray firstText;
    // A second handler keeps the raw text, since parsing into a QJsonObject would hide how it was
    // written. It takes the first message that has neither a "meter" nor a "channel" key, which is
    // one from the first meter.
    QObject::connect(client.socket.get(), &QWebSocket::textMessageReceived,
                     [&firstText](const QString& text) {
                         if (!text.contains(QStringLiteral("\"meter\"")) &&
                             !text.contains(QStringLiteral("\"channel\"")) && firstText.isEmpty())
                             firstText = text.toUtf8();
                     });
    for (int n = 0; n < 5; ++n)
        both("30.00", "10.00");
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // Five rounds of two meters make 10 readings. Derived messages are not in that count,
            // so at least one is waited for separately.
            return std::any_of(client.messages.begin(), client.messages.end(),
                               [](const QJsonObject& m) { return m.contains("channel"); }) &&
                   client.readings() == 10;
        },
        5000))
        << client.messages.size();

    int first = 0;
    int second = 0;
    for (const QJsonObject& message : client.messages) {
        const QString type = message.value("type").toString();
        // Derived messages are checked and skipped here, so whatever is left has to be a reading.
        // Without a "meter" key it counts for the first meter, with one for the second.
        if (type == QStringLiteral("derived")) {
            EXPECT_EQ(message.value("channel").toString(), derived->name(0));
            EXPECT_EQ(message.value("kind").toString(), QStringLiteral("ratio"));
            EXPECT_EQ(message.value("unit").toString(QStringLiteral("?")), QString());
            EXPECT_DOUBLE_EQ(message.value("value").toDouble(), 3.0);
            EXPECT_FALSE(message.contains("meter"));
            EXPECT_FALSE(message.contains("power_mW"));
            continue;
        }
        ASSERT_EQ(type, QStringLiteral("reading"));
        EXPECT_FALSE(message.contains("channel"));
        if (message.contains("meter")) {
            ++second;
            EXPECT_EQ(message.value("meter").toString(), QStringLiteral("reference"));
            EXPECT_DOUBLE_EQ(message.value("power_mW").toDouble(), 10.0);
        } else {
            ++first;
            EXPECT_DOUBLE_EQ(message.value("power_mW").toDouble(), 30.0);
        }
    }
    // The split matters as well as the sum: ten readings under one name would pass the wait above
    // but fail here.
    EXPECT_EQ(first, 5);
    EXPECT_EQ(second, 5);
    ASSERT_TRUE(firstReading.has_value());
    EXPECT_FALSE(firstText.isEmpty());
    // The keys are in alphabetical order, so the text has to open with "correction_factor". An
    // extra key that sorts earlier, such as "channel", would break this.
    EXPECT_TRUE(firstText.startsWith("{\"correction_factor\":1,\"elapsed_s\":"))
        << firstText.data();
    // "wavelength_nm" sorts last, so the closing brace right after its value shows that no later
    // key was added.
    EXPECT_TRUE(firstText.endsWith(",\"type\":\"reading\",\"wavelength_nm\":" +
                                   QByteArray::number(firstReading->wavelengthNm) + "}"))
        << firstText.data();
}
} // namespace
