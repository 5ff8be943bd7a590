// The HTTP endpoints over a real loopback socket: what each answers, the token rules and every
// kind of bad request.
#include "api_fixture.h"
#include "api_routes.h"
#include "reading_schema.h"

#include <QJsonArray>
#include <QTcpSocket>
#include <cmath>

namespace {
// Compared with the whole Content-Type value, so an added charset would fail the tests.
const QByteArray kJson = QByteArrayLiteral("application/json");

using ApiEndpoints = ApiFixture;

TEST_F(ApiEndpoints, StatusTellsTheLinkTheMeterAndTheSettings) {
    // One raw answer from the meter, several lines at once. The model and serial number are
    // expected without their two leading letters: "MORZA-10H" gives "RZA-10H" and "XN123" gives
    // "123".
    program.data->update("MORZA-10H\r\nXN123\r\nRA2\r\nWA0532\r\n");
    Global::meter().isConnected = true;
    const HttpResult result = request("GET", QStringLiteral("/api/v1/status"));
    ASSERT_EQ(result.status, 200);
    EXPECT_EQ(result.contentType, kJson);
    EXPECT_TRUE(result.body.value(QStringLiteral("connected")).toBool());
    const QJsonObject meter = result.body.value(QStringLiteral("meter")).toObject();
    EXPECT_EQ(meter.value(QStringLiteral("model")).toString(), QStringLiteral("RZA-10H"));
    EXPECT_EQ(meter.value(QStringLiteral("serialNumber")).toString(), QStringLiteral("123"));
    EXPECT_EQ(result.body.value(QStringLiteral("range")).toString(), program.data->rangeCode);
    // The program keeps an index and the API gives nanometres: index 132 is 532 nm.
    EXPECT_EQ(result.body.value(QStringLiteral("wavelengthNm")).toInt(),
              Global::meter().waveLengthIndex + 400);
    // No rate was set in this test, so this is the one the program starts with.
    EXPECT_EQ(result.body.value(QStringLiteral("refreshRate")).toString(),
              QStringLiteral("medium"));
}

TEST_F(ApiEndpoints, ReadingIsTheLastOneWithItsTimeAndSequence) {
    // Before the first reading the endpoint still answers, with a type that tells a client there
    // is nothing to read yet.
    EXPECT_EQ(request("GET", QStringLiteral("/api/v1/reading")).body.value("type").toString(),
              QStringLiteral("none"));
    reading(QStringLiteral("12.50"));
    reading(QStringLiteral("13.75"));
    const HttpResult result = request("GET", QStringLiteral("/api/v1/reading"));
    ASSERT_EQ(result.status, 200);
    EXPECT_EQ(result.body.value(QStringLiteral("type")).toString(), QStringLiteral("reading"));
    EXPECT_DOUBLE_EQ(result.body.value(QStringLiteral("power_mW")).toDouble(), 13.75);
    EXPECT_DOUBLE_EQ(result.body.value(QStringLiteral("power_raw_mW")).toDouble(), 13.75);
    // The sequence counts readings, not requests: two readings were taken, so the second carries 2
    // although the endpoint was also asked before them.
    EXPECT_EQ(result.body.value(QStringLiteral("sequence")).toInteger(), 2);
    EXPECT_TRUE(result.body.value(QStringLiteral("time_utc")).toString().endsWith(u'Z'));
    EXPECT_TRUE(result.body.value(QStringLiteral("elapsed_s")).isDouble());
}

TEST_F(ApiEndpoints, StatisticsFollowTheRecord) {
    // Before the first reading no figure is known: null everywhere, never 0.
    const QJsonObject none = request("GET", QStringLiteral("/api/v1/statistics")).body;
    EXPECT_TRUE(none.value("minMw").isNull());
    for (const char* part : {"run", "window"}) {
        const QJsonObject figures = none.value(QString::fromLatin1(part)).toObject();
        EXPECT_EQ(figures.value("count").toInt(), 0) << part;
        for (const char* key : {"meanMw", "sdMw", "peakToPeakMw", "minMw", "maxMw"})
            EXPECT_TRUE(figures.value(QString::fromLatin1(key)).isNull()) << part << " " << key;
    }
    // The energies are the exception: with nothing measured they are a true 0. The default of -1
    // makes a missing or non-numeric value fail instead of passing as 0.
    EXPECT_EQ(none.value("energyJ").toDouble(-1.0), 0.0);
    EXPECT_EQ(none.value("energySinceResetJ").toDouble(-1.0), 0.0);
    for (const char* value : {"10.00", "20.00", "30.00"}) {
        reading(QString::fromLatin1(value));
        // Puts the readings at 0, 100 and 200 ms. The last step adds no energy, because no reading
        // follows it.
        program.clock.advance(100);
    }
    const HttpResult result = request("GET", QStringLiteral("/api/v1/statistics"));
    ASSERT_EQ(result.status, 200);
    EXPECT_EQ(result.body.value(QStringLiteral("count")).toInt(), 3);
    EXPECT_DOUBLE_EQ(result.body.value(QStringLiteral("meanMw")).toDouble(), 20.0);
    EXPECT_DOUBLE_EQ(result.body.value(QStringLiteral("minMw")).toDouble(), 10.0);
    EXPECT_DOUBLE_EQ(result.body.value(QStringLiteral("maxMw")).toDouble(), 30.0);
    const QJsonObject run = result.body.value(QStringLiteral("run")).toObject();
    // The sample standard deviation, dividing by n - 1: the squares 100 + 0 + 100 over 2 give 100,
    // whose root is 10. Dividing by 3 would give about 8.16.
    EXPECT_DOUBLE_EQ(run.value(QStringLiteral("sdMw")).toDouble(), 10.0);
    EXPECT_DOUBLE_EQ(run.value(QStringLiteral("peakToPeakMw")).toDouble(), 20.0);
    EXPECT_EQ(result.body.value(QStringLiteral("window")).toObject().value("seconds").toInt(), 60);
    // 10 → 20 → 30 mW, 0.1 s apart: 1.5 mJ + 2.5 mJ.
    EXPECT_NEAR(result.body.value(QStringLiteral("energyJ")).toDouble(), 0.004, 1e-12);
    // Nothing was reset, so both energies are the same.
    EXPECT_NEAR(result.body.value(QStringLiteral("energySinceResetJ")).toDouble(), 0.004, 1e-12);
}

// Reset energy as the screens' button does it: no link needed, and only the energy since the
// reset starts again; a client without the token cannot do it.
TEST_F(ApiEndpoints, ResetEnergyRestartsTheEnergySinceTheReset) {
    // Energy is the mean of two neighbouring readings times the time between them: 20 mW and 40 mW
    // over 0.1 s each give 2 + 4 = 6 mJ.
    for (const char* value : {"10.00", "30.00", "50.00"}) {
        reading(QString::fromLatin1(value));
        program.clock.advance(100);
    }
    EXPECT_EQ(request("POST", QStringLiteral("/api/v1/reset-energy")).status, 401);
    // Read from the program itself, to show that the refused request left the energy as it was.
    EXPECT_NEAR(program.figures->energy().sinceResetJoules(), 0.006, 1e-12);

    // With the link down, a command for the meter would be answered with 409; this one must still
    // succeed.
    Global::meter().isConnected = false;
    const HttpResult reset = command(QStringLiteral("/api/v1/reset-energy"), QByteArray());
    EXPECT_EQ(reset.status, 200) << reset.body.value("error").toString().toStdString();
    EXPECT_EQ(reset.body.value(QStringLiteral("energySinceResetJ")).toDouble(-1.0), 0.0);
    EXPECT_TRUE(program.sentCommands().isEmpty());

    // The clock stands 100 ms past the last reading, so this adds 50 mW × 0.1 s. An interval is
    // counted when its closing reading arrives, so it falls wholly after the reset even though it
    // began before it.
    reading(QStringLiteral("50.00")); // 5 mJ more
    const QJsonObject statistics = request("GET", QStringLiteral("/api/v1/statistics")).body;
    EXPECT_NEAR(statistics.value(QStringLiteral("energySinceResetJ")).toDouble(), 0.005, 1e-12);
    // The total is untouched by the reset: 6 mJ before it and 5 mJ after.
    EXPECT_NEAR(statistics.value(QStringLiteral("energyJ")).toDouble(), 0.011, 1e-12);
    EXPECT_EQ(request("GET", QStringLiteral("/api/v1/reset-energy")).allow, QByteArray("POST"));
}

// ---- Commands: what goes to the meter ---------------------------------------------------------

struct CommandCase {
    const char* path;
    const char* body;
    QStringList sent; // the command frames, without CR LF
};

class ApiCommands : public ApiFixture, public ::testing::WithParamInterface<CommandCase> {};

TEST_P(ApiCommands, SendsWhatTheScreensSend) {
    Global::meter().isConnected = true;
    const CommandCase& c = GetParam();
    const HttpResult result = command(QString::fromLatin1(c.path), QByteArray(c.body));
    // 202 marks a command passed on to the meter; settings the program applies by itself answer
    // 200, as the tests below show.
    EXPECT_EQ(result.status, 202) << result.body.value("error").toString().toStdString();
    // The program's clock is simulated, so a delayed query goes out only when the clock is moved
    // past its delay.
    program.clock.advance(1000); // the delayed queries
    // The whole list is compared in order, so an extra, missing or swapped frame fails.
    EXPECT_EQ(program.sentCommands(), c.sent);
}

// Zero and range send one frame each. The wavelength sends its setting and then a query, so the
// second frame appears only after the clock has moved. 1064 is the top of the wavelength range.
INSTANTIATE_TEST_SUITE_P(
    EveryCommand, ApiCommands,
    ::testing::Values(CommandCase{"/api/v1/zero", "", {QStringLiteral("SZE")}},
                      CommandCase{"/api/v1/range", R"({"range":"1"})", {QStringLiteral("SRA1")}},
                      CommandCase{"/api/v1/range", R"({"range":"3"})", {QStringLiteral("SRA3")}},
                      CommandCase{"/api/v1/wavelength",
                                  R"({"nm":1064})",
                                  {QStringLiteral("SWA1064"), QStringLiteral("CWA")}}));

TEST_F(ApiEndpoints, RefreshRateSetsTheChartDivider) {
    Global::meter().isConnected = true;
    const HttpResult result = command(QStringLiteral("/api/v1/refresh-rate"), R"({"rate":"fast"})");
    EXPECT_EQ(result.status, 200);
    // A divider of 1 is the fastest setting. The status request that follows checks that the rate
    // is told back by the name it was set with.
    EXPECT_EQ(program.data->refreshDivider, 1);
    EXPECT_EQ(request("GET", QStringLiteral("/api/v1/status")).body.value("refreshRate"),
              QStringLiteral("fast"));
}

TEST_F(ApiEndpoints, TheLoggingIntervalIsSetForTheNextRun) {
    const HttpResult result =
        command(QStringLiteral("/api/v1/logging-interval"), R"({"seconds":10})");
    EXPECT_EQ(result.status, 200);
    // The answer carries two intervals: this one is for the next run, the other belongs to the run
    // in progress.
    EXPECT_EQ(result.body.value(QStringLiteral("loggingIntervalS")).toDouble(), 10.0);
    // The run going on keeps every reading: one file never mixes the two kinds of row.
    EXPECT_EQ(result.body.value(QStringLiteral("runLoggingIntervalS")).toDouble(-1), 0.0);
    EXPECT_EQ(program.data->loggingInterval(), 10.0);
    // 0 is a valid interval and returns to keeping every reading, whereas a fraction such as 0.5
    // is refused in the table of bad requests.
    EXPECT_EQ(command(QStringLiteral("/api/v1/logging-interval"), R"({"seconds":0})").status, 200);
    EXPECT_EQ(program.data->loggingInterval(), 0.0);
}

// A mark needs no link: it is made at once, numbered when it has no text, and answered with its
// place in the run.
TEST_F(ApiEndpoints, MarkIsMadeAtOnceAndAnsweredWithItsTimeAndText) {
    Global::meter().isConnected = false;
    reading(QStringLiteral("12.50"));
    // Puts the marks 1.5 s after the reading, so that their elapsed time can be told from 0.
    program.clock.advance(1500);
    const HttpResult untitled = command(QStringLiteral("/api/v1/mark"));
    ASSERT_EQ(untitled.status, 200) << untitled.body.value("error").toString().toStdString();
    EXPECT_EQ(untitled.contentType, kJson);
    EXPECT_EQ(untitled.body.value(QStringLiteral("mark")).toInt(), 1);
    EXPECT_EQ(untitled.body.value(QStringLiteral("text")).toString(), QStringLiteral("Mark 1"));
    const HttpResult titled =
        command(QStringLiteral("/api/v1/mark"), R"({"text":"  beam A, 2nd pass "})");
    ASSERT_EQ(titled.status, 200) << titled.body.value("error").toString().toStdString();
    // The untitled mark used number 1; a mark with its own text is counted in the same series.
    EXPECT_EQ(titled.body.value(QStringLiteral("mark")).toInt(), 2);
    // Spaces at both ends are trimmed, while the comma and the inner spaces stay.
    EXPECT_EQ(titled.body.value(QStringLiteral("text")).toString(),
              QStringLiteral("beam A, 2nd pass"));

    const QList<RunMark>& marks = program.data->marks().all();
    ASSERT_EQ(marks.size(), 2);
    EXPECT_EQ(marks[1].text, QStringLiteral("beam A, 2nd pass"));
    // The answer gives the time to the millisecond while the stored mark keeps its full precision,
    // so the stored value is rounded the same way: 1.50049 s becomes 1500 / 1000 = 1.5.
    EXPECT_DOUBLE_EQ(titled.body.value(QStringLiteral("elapsed_s")).toDouble(),
                     std::round(marks[1].elapsedS * 1000) / 1000);
    EXPECT_GE(marks[1].elapsedS, 1.5);
    // The expected text comes from the function the readings' schema uses, so marks and readings
    // must write time alike.
    EXPECT_EQ(titled.body.value(QStringLiteral("time_utc")).toString(),
              QString::fromLatin1(reading_schema::utcText(marks[1].utcMs)));
    EXPECT_TRUE(program.sentCommands().isEmpty());
}

// ---- The token rules --------------------------------------------------------------------------

struct TokenCase {
    const char* name;
    // False starts the API with an empty hash, which means that no token has been set.
    bool tokenSet;
    const char* authorization; // empty: no header
    int status;
};

class ApiTokens : public ApiFixture, public ::testing::WithParamInterface<TokenCase> {};

TEST_P(ApiTokens, CommandsNeedTheRightBearerToken) {
    const TokenCase& c = GetParam();
    // Starts the API anew for each row, as the token's hash is given to it at the start.
    ASSERT_TRUE(startApi(c.tokenSet ? api_token::hash(kToken) : QByteArray()));
    Global::meter().isConnected = true;
    const HttpResult result =
        request("POST", QStringLiteral("/api/v1/zero"), QByteArray(), QByteArray(c.authorization));
    EXPECT_EQ(result.status, c.status);
    // Checks both directions: a frame goes to the meter exactly when the answer is 202.
    EXPECT_EQ(program.sentCommands().isEmpty(), c.status != 202);
    // Reading needs no token.
    EXPECT_EQ(request("GET", QStringLiteral("/api/v1/status")).status, 200);
}

// The scheme's name may be in any case, but the token must match whole. It contains a space, so
// the Prefix row sends the part before it and catches a parser that stops there. A wrong or
// missing token gives 401; with none set the answer is 403 even for a well-formed header, because
// no token could be right.
INSTANTIATE_TEST_SUITE_P(
    Table, ApiTokens,
    ::testing::Values(TokenCase{"Right", true, "Bearer lab-bench-7 token", 202},
                      TokenCase{"SchemeInLowerCase", true, "bearer lab-bench-7 token", 202},
                      TokenCase{"SchemeInUpperCase", true, "BEARER lab-bench-7 token", 202},
                      TokenCase{"SchemeAlone", true, "Bearer ", 401},
                      TokenCase{"Missing", true, "", 401},
                      TokenCase{"Wrong", true, "Bearer lab-bench-7 tokem", 401},
                      TokenCase{"Prefix", true, "Bearer lab-bench-7", 401},
                      TokenCase{"OtherScheme", true, "Basic bGFiOnRva2Vu", 401},
                      TokenCase{"NoneSetRightHeader", false, "Bearer lab-bench-7 token", 403},
                      TokenCase{"NoneSetNoHeader", false, "", 403}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ApiToken, HashesCompareEqualOnlyWhenWhole) {
    const QByteArray hash = api_token::hash(QStringLiteral("abc"));
    EXPECT_TRUE(api_token::isValidHash(hash));
    EXPECT_TRUE(api_token::equalInConstantTime(hash, api_token::hash(QStringLiteral("abc"))));
    EXPECT_FALSE(api_token::equalInConstantTime(hash, api_token::hash(QStringLiteral("abd"))));
    // A shortened hash agrees in every character it has, so the lengths must be compared as well;
    // the empty one would otherwise match with nothing to compare.
    EXPECT_FALSE(api_token::equalInConstantTime(hash, hash.left(63)));
    EXPECT_FALSE(api_token::equalInConstantTime(hash, QByteArray()));
}

// ---- Bad requests -----------------------------------------------------------------------------

struct BadCase {
    const char* name;
    const char* method;
    const char* path;
    QByteArray body;
    bool withToken;
    // The rows about a faulty body have the link and the token in place, so their 400 can come
    // only from the body.
    bool connected;
    int status;
    const char* allow = "";
    const char* host = ""; // empty: the address the client connects to
};

class ApiBadRequests : public ApiFixture, public ::testing::WithParamInterface<BadCase> {};

// Besides the status, every refusal must explain itself in JSON and leave no trace: no frame sent
// to the meter and no mark made.
TEST_P(ApiBadRequests, AnswerWithAJsonErrorAndTheRightStatus) {
    const BadCase& c = GetParam();
    Global::meter().isConnected = c.connected;
    const HttpResult result =
        request(c.method, QString::fromLatin1(c.path), c.body,
                c.withToken ? "Bearer " + kToken.toUtf8() : QByteArray(), QByteArray(c.host));
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.contentType, kJson);
    EXPECT_FALSE(result.body.value(QStringLiteral("error")).toString().isEmpty());
    // The Allow header is expected only with 405; the other rows leave it empty, so a stray one
    // fails too.
    EXPECT_EQ(result.allow, QByteArray(c.allow));
    EXPECT_TRUE(program.sentCommands().isEmpty());
    EXPECT_TRUE(program.data->marks().isEmpty());
}

// Valid JSON with a valid range, padded past 5000 bytes, so only its size can be the reason for
// the refusal.
const QByteArray kBigBody = "{\"range\":\"1\",\"pad\":\"" + QByteArray(5000, 'x') + "\"}";

INSTANTIATE_TEST_SUITE_P(
    Table, ApiBadRequests,
    ::testing::Values(
        BadCase{"NotJson", "POST", "/api/v1/range", "{range:1", true, true, 400},
        BadCase{"JsonArray", "POST", "/api/v1/range", "[1]", true, true, 400},
        BadCase{"RangeOutOfSet", "POST", "/api/v1/range", R"({"range":"4"})", true, true, 400},
        BadCase{"RangeAsNumber", "POST", "/api/v1/range", R"({"range":1})", true, true, 400},
        BadCase{"WavelengthLow", "POST", "/api/v1/wavelength", R"({"nm":399})", true, true, 400},
        BadCase{"WavelengthFraction", "POST", "/api/v1/wavelength", R"({"nm":532.5})", true, true,
                400},
        BadCase{"RateUnknown", "POST", "/api/v1/refresh-rate", R"({"rate":"warp"})", true, true,
                400},
        BadCase{"IntervalTooShort", "POST", "/api/v1/logging-interval", R"({"seconds":0.5})", true,
                true, 400},
        BadCase{"IntervalAsText", "POST", "/api/v1/logging-interval", R"({"seconds":"10"})", true,
                true, 400},
        BadCase{"MarkTextNotAText", "POST", "/api/v1/mark", R"({"text":5})", true, true, 400},
        BadCase{"MarkTextWithALineBreak", "POST", "/api/v1/mark", R"({"text":"a\nb"})", true, true,
                400},
        BadCase{"MarkTextWithAControlCharacter", "POST", "/api/v1/mark", R"({"text":"a\u0007"})",
                true, true, 400},
        BadCase{"MarkTextTooLong", "POST", "/api/v1/mark",
                "{\"text\":\"" + QByteArray(201, 'x') + "\"}", true, true, 400},
        BadCase{"MarkNotJson", "POST", "/api/v1/mark", "beam A", true, true, 400},
        BadCase{"MarkWithoutToken", "POST", "/api/v1/mark", "", false, true, 401},
        BadCase{"GetAMark", "GET", "/api/v1/mark", "", true, true, 405, "POST"},
        BadCase{"UnknownPath", "GET", "/api/v1/nothing", "", false, true, 404},
        BadCase{"OutsideTheApi", "GET", "/", "", false, true, 404},
        BadCase{"PostToARead", "POST", "/api/v1/status", "", true, true, 405, "GET"},
        BadCase{"GetACommand", "GET", "/api/v1/zero", "", true, true, 405, "POST"},
        BadCase{"DeleteACommand", "DELETE", "/api/v1/range", "", true, true, 405, "POST"},
        BadCase{"BodyOverLimit", "POST", "/api/v1/range", kBigBody, true, true, 413},
        BadCase{"NoToken", "POST", "/api/v1/range", R"({"range":"1"})", false, true, 401},
        BadCase{"NotConnected", "POST", "/api/v1/range", R"({"range":"1"})", true, false, 409},
        BadCase{"ZeroNotConnected", "POST", "/api/v1/zero", "", true, false, 409},
        BadCase{"HostIsAName", "GET", "/api/v1/status", "", false, true, 403, "",
                "rebound.example:8765"},
        BadCase{"HostIsANameForACommand", "POST", "/api/v1/zero", "", true, true, 403, "",
                "rebound.example"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ApiEndpoints, AddressesAndLocalhostAreAcceptedHosts) {
    // The port plays no part and localhost may be in any case. An address is accepted even when it
    // is not a loopback one, since no name lookup stands behind it.
    for (const char* host : {"localhost:1", "LOCALHOST", "127.0.0.1", "[::1]:80", "10.0.0.2:9"})
        EXPECT_EQ(request("GET", QStringLiteral("/api/v1/status"), {}, {}, host).status, 200)
            << host;
}

TEST_F(ApiEndpoints, NoTokenAtAllRefusesCommandsWith403) {
    ASSERT_TRUE(startApi(QByteArray()));
    Global::meter().isConnected = true;
    const HttpResult result = command(QStringLiteral("/api/v1/range"), R"({"range":"1"})");
    // The body is valid and the link is up, so the missing token setting alone decides the answer.
    EXPECT_EQ(result.status, 403);
    EXPECT_TRUE(program.sentCommands().isEmpty());
}

TEST_F(ApiEndpoints, AHugeRequestIsRefusedBeforeItIsWhole) {
    // Announces 4 MiB and sends a part: the answer comes at once, without waiting for (and
    // keeping) the rest.
    QTcpSocket client;
    client.connectToHost(QHostAddress(QHostAddress::LocalHost), api.port());
    // 4194304 is 4 × 1024 × 1024, of which 64 KiB are sent. The right token is included so that
    // the refusal is for the size and not for the sender.
    client.write("POST /api/v1/range HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 4194304\r\n"
                 "Authorization: Bearer " +
                 kToken.toUtf8() + "\r\n\r\n" + QByteArray(64 * 1024, 'x'));
    QByteArray answer;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // The brace after the blank line shows that the JSON error has begun to arrive, not
            // just the head.
            answer += client.readAll();
            return answer.contains("\r\n\r\n{");
        },
        5000));
    EXPECT_TRUE(answer.startsWith("HTTP/1.1 413 ")) << answer.left(40).constData();
    EXPECT_TRUE(program.sentCommands().isEmpty());
    // The first client is still there with its body unfinished; another request must be answered
    // all the same.
    EXPECT_EQ(request("GET", QStringLiteral("/api/v1/status")).status, 200);
}

} // namespace
