// The SCPI session over the program's controls: a table of messages with the replies and the
// error-queue entries each gives, then the waits (READ?, confirmations) and the token gate.
#include "api_token.h"
#include "scpi_fixture.h"

#include <cmath>

namespace {

// One row of the table: the meter's state, the input, and what has to come out as replies, queued
// errors and commands to the meter.
struct ScpiCase {
    // Suffix of the test name: unique, and only letters, digits or underscores.
    const char* name;
    // False leaves the meter unconnected, so commands that need it queue the -240 entry while
    // settings kept in the program still work.
    bool connected;
    QStringList meterLines; // before the input
    // Within a line, a command after a semicolon continues on the path of the one before:
    // "SENS:WAV 633;POW:RANG 1" sets SENS:POW:RANG. A leading colon returns to the root, which is
    // why "CONF:POW;CONF?" fails and "CONF:POW;:CONF?" answers.
    QByteArray input;       // lines separated by LF
    // One entry for each reply line, without its LF. The queries of one message share a line,
    // joined by semicolons: "*ESR?;*ESR?" gives "32;0", the second 0 because reading the register
    // clears it.
    QList<QByteArray> replies;
    // Each the beginning of an entry of the error queue, in order; then the queue is empty.
    QList<QByteArray> errors;
    // The commands the meter is sent (after the connection's own); empty: not checked.
    QStringList sent = {};
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name in failures instead
// of its raw bytes.
void PrintTo(const ScpiCase& c, std::ostream* os) {
    *os << c.name;
}

// Stands above kCases because the table copies it during static initialisation, which runs in
// order of definition within a file.
const QByteArray kNotConnected = R"(-240,"Hardware error;meter not connected")";

class ScpiCases : public ::testing::TestWithParam<ScpiCase> {};

// Each row gets a fresh session. The meter's lines go in before the input, so the queries see the
// state they set up.
TEST_P(ScpiCases, RepliesAndQueuesErrors) {
    const ScpiCase& c = GetParam();
    ScpiSessionFixture scpi;
    if (c.connected)
        scpi.connectMeter();
    scpi.meter(c.meterLines);
    // Forgets what connecting sent to the meter, so sentCommands() holds only what the input
    // caused.
    scpi.program.written.clear();
    scpi.send(c.input);
    QList<QByteArray> replies;
    // Copied before drainErrors(), after which scpi.replies no longer holds them.
    for (const QByteArray& line : scpi.replies) {
        // Checked before the last byte is cut; without the LF the cut would remove a byte of the
        // reply itself.
        ASSERT_TRUE(line.endsWith('\n')) << line.constData();
        replies.append(line.chopped(1));
    }
    EXPECT_EQ(replies, c.replies);
    const QList<QByteArray> errors = scpi.drainErrors();
    // Stops on a different count, because the loop below indexes both lists with the same i.
    ASSERT_EQ(errors.size(), c.errors.size()) << errors.join(" | ").constData();
    // Compares beginnings, so a row may give just a code such as "-113," or the full text.
    for (qsizetype i = 0; i < errors.size(); ++i)
        EXPECT_TRUE(errors[i].startsWith(c.errors[i])) << errors[i].constData();
    if (!c.sent.isEmpty()) {
        EXPECT_EQ(scpi.program.sentCommands(), c.sent);
    }
}

// Some values are worked out. PO12.50 is 12.5 mW: 1.25E-02 W, or 10·log10(12.5) = 10.9691 dBm.
// Range 3 stands for automatic, so AUTO ON sends 3, and AUTO OFF sends 2, the highest fixed range.
// Status byte 36 is 32 for the enabled event summary plus 4 for a queue that is not empty. In
// QueueOverflow, 22 bad headers meet a queue of 20: 19 entries stay and the last place holds -350.
const ScpiCase kCases[] = {
    {"IdentityFromTheMeter",
     true,
     {"MORZA-20H", "XN20-0042", "BD2.1"},
     "*IDN?",
     {"KORVA,RZA-20H,20-0042,2.1"},
     {}},
    {"IdentityNotYetSaidIsZero", true, {}, "*idn?", {"KORVA,0,0,0"}, {}},
    {"ShortLongAndMixedCase",
     false,
     {},
     "SYSTem:VERSion?;:syst:vers?;:SyStEm:VeRsIoN?",
     {"1999.0;1999.0;1999.0"},
     {}},
    {"CompoundStaysOnThePath",
     true,
     {},
     "SENS:WAV 633;POW:RANG 1",
     {},
     {},
     {Command::setWavelength(633), Command::setRange(1)}},
    {"OptionalSenseNode",
     true,
     {"WA0532"},
     "WAV?;:SENS:CORR:WAV?;:SENSE:WAVELENGTH?",
     {"532;532;532"},
     {}},
    {"UndefinedHeader", false, {}, "FOO:BAR?", {}, {R"(-113,"Undefined header;FOO:BAR?")"}},
    {"SyntaxError", false, {}, "SENS:WAV$ 5", {}, {R"(-102,"Syntax error)"}},
    {"OpenString", false, {}, "SYST:AUTH \"abc", {}, {R"(-102,"Syntax error)"}},
    {"CommandErrorDropsTheRestOfTheMessage", false, {}, "FOO;*IDN?\n*OPC?", {"1"}, {"-113,"}},
    {"WavelengthOutOfRange", true, {}, "SENS:WAV 2000", {}, {R"(-222,"Data out of range)"}},
    {"WavelengthLimits", false, {}, "SENS:WAV? MIN;WAV? MAX;WAV? DEF", {"400;1064;450"}, {}},
    {"WavelengthMinimum", true, {}, "SENS:WAV MIN", {}, {}, {Command::setWavelength(400)}},
    {"WavelengthInMicrometres",
     true,
     {},
     "SENS:WAV 0.633UM",
     {},
     {},
     {Command::setWavelength(633)}},
    {"WavelengthWithExponent",
     true,
     {},
     "SENS:WAV 6.33E2NM",
     {},
     {},
     {Command::setWavelength(633)}},
    {"BadUnitSuffix", true, {}, "SENS:WAV 633 KG", {}, {R"(-131,"Invalid suffix;KG")"}},
    {"TextForANumber", false, {}, "SENS:CORR abc", {}, {R"(-104,"Data type error)"}},
    {"StringForANumber", false, {}, "SENS:CORR \"2\"", {}, {"-104,"}},
    {"MissingParameter", false, {}, "SENS:CORR", {}, {R"(-109,"Missing parameter")"}},
    {"ParameterTooMany", false, {}, "SENS:CORR 1,2", {}, {R"(-108,"Parameter not allowed")"}},
    {"QueryTakesNoParameter", false, {}, "*IDN? 1", {}, {"-108,"}},
    {"ReadWithoutTheMeter", false, {}, "READ?", {"9.91E+37"}, {kNotConnected}},
    {"MeasureWithoutTheMeter", false, {}, "MEAS:POW?", {"9.91E+37"}, {kNotConnected}},
    {"SettingWithoutTheMeter", false, {}, "SENS:WAV 633", {}, {kNotConnected}},
    {"ZeroWithoutTheMeter", false, {}, "CAL:ZERO", {}, {kNotConnected}},
    {"ZeroGoesToTheMeter", true, {}, "CAL:ZERO", {}, {}, {Command::zero}},
    {"ZeroIsNoQuery", true, {}, "CAL:ZERO?", {}, {"-113,"}},
    {"CorrectionFactor", false, {}, "SENS:CORR 2.5;CORR?", {"2.5"}, {}},
    {"CorrectionFactorLimits", false, {}, "SENS:CORR 1e7", {}, {"-222,"}},
    {"UnitDbm", false, {}, "UNIT:POW DBM;POW?", {"DBM"}, {}},
    {"UnitNotKnown", false, {}, "UNIT:POW KW", {}, {R"(-224,"Illegal parameter value)"}},
    {"FetchInWatts", true, {"PO12.50"}, "FETC?", {"1.250000E-02"}, {}},
    {"FetchInDbm", true, {"PO12.50"}, "UNIT:POW DBM;:FETC?", {"1.096910E+01"}, {}},
    {"FetchBeforeAnyReading",
     true,
     {},
     "FETC?",
     {"9.91E+37"},
     {R"(-230,"Data corrupt or stale;no reading yet")"}},
    {"FetchArrayThenNothingNew",
     true,
     {"PO1.00", "PO2.00", "PO3.00"},
     "FETC:ARR?\nTRAC:DATA?",
     {"1.000000E-03,2.000000E-03,3.000000E-03", ""},
     {}},
    {"Averaging", false, {}, "SENS:AVER:COUN 10;COUN?", {"10"}, {}},
    {"AveragingOff", false, {}, "SENS:AVER:COUN 10;COUN 0;COUN?", {"1"}, {}},
    {"AveragingTooLong", false, {}, "SENS:AVER:COUN 5000", {}, {"-222,"}},
    {"ResetReturnsTheDefaults",
     false,
     {},
     "UNIT:POW DBM;:SENS:CORR 2;AVER:COUN 5;*RST;:UNIT:POW?;:SENS:CORR?;AVER:COUN?",
     {"W;1;1"},
     {}},
    {"RangeReported", true, {}, "SENS:POW:RANG?;RANG:AUTO?", {"3;1"}, {}},
    {"RangeLimits", false, {}, "SENS:POW:RANG? MIN;RANG? MAX", {"0;3"}, {}},
    {"RangeNotWhole", true, {}, "SENS:POW:RANG 1.5", {}, {"-224,"}},
    {"RangeTooHigh", true, {}, "SENS:POW:RANG 4", {}, {"-222,"}},
    {"AutoRangeOn", true, {"RA1"}, "SENS:POW:RANG:AUTO ON", {}, {}, {Command::setRange(3)}},
    {"AutoRangeOffGoesHighest", true, {}, "SENS:POW:RANG:AUTO OFF", {}, {}, {Command::setRange(2)}},
    {"AutoRangeNotBoolean", true, {}, "SENS:POW:RANG:AUTO maybe", {}, {"-104,"}},
    {"SuffixOne", true, {"WA0633"}, "SENS1:WAV?", {"633"}, {}},
    {"SuffixOutOfRange", true, {}, "SENS2:WAV?", {}, {R"(-114,"Header suffix out of range)"}},
    {"OperationConnected", true, {}, "STAT:OPER:COND?", {"256"}, {}},
    {"OperationNotConnected", false, {}, "STAT:OPER:COND?", {"0"}, {}},
    {"NoError", false, {}, "SYST:ERR?;:SYST:ERR:NEXT?", {R"(0,"No error";0,"No error")"}, {}},
    {"EventStatusAfterACommandError", false, {}, "FOO\n*ESR?;*ESR?", {"32;0"}, {"-113,"}},
    {"EventStatusAfterAnExecutionError",
     false,
     {},
     "READ?\n*ESR?",
     {"9.91E+37", "16"},
     {kNotConnected}},
    {"StatusByteShowsTheQueue", false, {}, "FOO\n*STB?", {"4"}, {"-113,"}},
    {"StatusByteSummaryWithEnable",
     false,
     {},
     "*ESE 32;*ESE?\nFOO\n*STB?",
     {"32", "36"},
     {"-113,"}},
    {"ClearStatus", false, {}, "FOO\n*CLS;*STB?;*ESR?", {"0;0"}, {}},
    {"OperationCompleteBit", false, {}, "*OPC;*ESR?", {"1"}, {}},
    {"PathRuleAppliesToQueriesToo", false, {}, "CONF:POW;CONF?", {}, {"-113,"}},
    {"Configure", false, {}, "CONF:POW;:CONF?", {R"("POW")"}, {}},
    {"QuotedSemicolonStaysInTheString", false, {}, "SYST:AUTH \"a;b\";*OPC?", {"1"}, {}},
    {"QueueOverflow",
     false,
     {},
     "A\nB\nC\nD\nE\nF\nG\nH\nI\nJ\nK\nL\nM\nN\nO\nP\nQ\nR\nS\nT\nU\nV",
     {},
     {"-113,", "-113,", "-113,", "-113,", "-113,",
      "-113,", "-113,", "-113,", "-113,", "-113,",
      "-113,", "-113,", "-113,", "-113,", "-113,",
      "-113,", "-113,", "-113,", "-113,", R"(-350,"Queue overflow")"}},
};

// The lambda turns each row's name into the test's suffix, so a failure shows the row instead of
// an index.
INSTANTIATE_TEST_SUITE_P(Table, ScpiCases, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ScpiSession, ReadWaitsForTheNextReadingAndLaterInputWaitsBehindIt) {
    ScpiSessionFixture scpi;
    scpi.connectMeter();
    // A reading from before READ?, which must not be used as its answer.
    scpi.meter({QStringLiteral("PO1.00")});
    scpi.send("READ?");
    // Needs nothing from the meter and could be answered at once, but replies have to keep the
    // order of the input.
    scpi.send("*IDN?");
    EXPECT_TRUE(scpi.replies.isEmpty());
    EXPECT_TRUE(scpi.session->isWaiting());
    // One new reading ends the wait and releases the held line: 7.5 mW gives 7.500000E-03 W, then
    // the identity follows.
    scpi.meter({QStringLiteral("PO7.50")});
    ASSERT_EQ(scpi.replies.size(), 2);
    EXPECT_EQ(scpi.replies[0], "7.500000E-03\n");
    EXPECT_EQ(scpi.replies[1], "KORVA,0,0,0\n");
    EXPECT_TRUE(scpi.drainErrors().isEmpty());
}

TEST(ScpiSession, ReadGivesUpAfterTwoSeconds) {
    ScpiSessionFixture scpi;
    scpi.connectMeter();
    scpi.send("READ?;*OPC?");
    // One millisecond short of the limit nothing may be sent yet; the next step of 1 ms ends the
    // wait.
    scpi.program.clock.advance(ScpiSession::kWaitLimitMs - 1);
    EXPECT_TRUE(scpi.replies.isEmpty());
    scpi.program.clock.advance(1);
    ASSERT_EQ(scpi.replies.size(), 1);
    // 9.91E+37 is SCPI's "not a number". The rest of the message still runs, so *OPC? adds its 1
    // to the same line.
    EXPECT_EQ(scpi.replies[0], "9.91E+37;1\n");
    EXPECT_EQ(scpi.drainErrors(),
              QList<QByteArray>{R"(-230,"Data corrupt or stale;no reading within 2 s")"});
    // A reading after the wait ended answers nothing.
    scpi.meter({QStringLiteral("PO1.00")});
    EXPECT_TRUE(scpi.replies.isEmpty());
}

TEST(ScpiSession, QueryOfASettingWaitsUntilTheMeterConfirmsIt) {
    ScpiSessionFixture scpi;
    scpi.connectMeter();
    // Gives the session a confirmed old value: a query answered too early would say 450.
    scpi.meter({QStringLiteral("WA0450")});
    // The set and the query share a message, so the query runs while the meter has not yet
    // reported 633.
    scpi.send("SENS:WAV 633;WAV?");
    EXPECT_TRUE(scpi.replies.isEmpty());
    // The meter answers the re-query; the next reading lets the session look again.
    scpi.meter({QStringLiteral("WA0633"), QStringLiteral("PO1.00")});
    ASSERT_EQ(scpi.replies.size(), 1);
    EXPECT_EQ(scpi.replies[0], "633\n");
    EXPECT_TRUE(scpi.drainErrors().isEmpty());
}

TEST(ScpiSession, OperationCompleteGivesUpOnAMeterThatDoesNotConfirm) {
    ScpiSessionFixture scpi;
    scpi.connectMeter();
    // No RA1 line follows, so the range stays unconfirmed and *OPC? has to wait for it.
    scpi.send("SENS:POW:RANG 1;*OPC?");
    EXPECT_TRUE(scpi.replies.isEmpty());
    scpi.program.clock.advance(ScpiSession::kWaitLimitMs);
    ASSERT_EQ(scpi.replies.size(), 1);
    // The client still gets its 1 so that it does not hang; that the setting was not confirmed
    // shows only in the error queue.
    EXPECT_EQ(scpi.replies[0], "1\n");
    const QList<QByteArray> errors = scpi.drainErrors();
    ASSERT_EQ(errors.size(), 1);
    // Only the beginning is compared; whatever follows "range 1" is left open.
    EXPECT_TRUE(errors[0].startsWith(R"(-230,"Data corrupt or stale;the meter did not confirm )"
                                     "range 1"))
        << errors[0].constData();
}

TEST(ScpiSession, LineOverTheBoundIsAnInputBufferOverrun) {
    ScpiSessionFixture scpi;
    // Called directly, without a server: the number passed in is the one quoted in the entry.
    scpi.session->lineTooLong(4096);
    EXPECT_EQ(scpi.drainErrors(),
              QList<QByteArray>{R"(-363,"Input buffer overrun;line over 4096 bytes")"});
}

TEST(ScpiSession, FetchArrayKeepsTheNewestAndSaysHowManyWent) {
    ScpiSessionFixture scpi;
    scpi.connectMeter();
    // Five more readings than are kept. The values run from 0 to 99 mW and repeat, so the first
    // few differ and show which ones were dropped.
    for (std::size_t i = 0; i < ScpiSession::kMaxUnfetched + 5; ++i)
        scpi.meter({QStringLiteral("PO%1.00").arg(i % 100)});
    scpi.send("FETC:ARR?");
    ASSERT_EQ(scpi.replies.size(), 1);
    // Values are separated by commas, so their number is one more than the commas.
    EXPECT_EQ(scpi.replies[0].count(',') + 1, qsizetype(ScpiSession::kMaxUnfetched));
    // The oldest five went: the first kept is the sixth reading.
    EXPECT_TRUE(scpi.replies[0].startsWith("5.000000E-03,")) << scpi.replies[0].left(40).data();
    // The loss is reported as a single entry with the count, not as one entry for each dropped
    // reading.
    EXPECT_EQ(scpi.drainErrors(),
              QList<QByteArray>{R"(-223,"Too much data;5 readings dropped; at most 10000 are )"
                                R"(kept between fetches")"});
}

TEST(ScpiSession, TokenGateRefusesEverythingButTheToken) {
    // Giving the fixture a token hash switches the gate on; the client sends the token itself.
    ScpiSessionFixture scpi(api_token::hash(QStringLiteral("bench 7")));
    scpi.send("*IDN?");
    EXPECT_TRUE(scpi.replies.isEmpty());
    scpi.send("SYST:AUTH \"bench 7\"");
    // One entry only, from the refused *IDN?: the accepted token adds none.
    EXPECT_EQ(scpi.drainErrors(),
              QList<QByteArray>{R"(-203,"Command protected;send SYST:AUTH ""token"" first")"});
    scpi.send("*IDN?");
    EXPECT_EQ(scpi.replies, QList<QByteArray>{"KORVA,0,0,0\n"});
}

TEST(ScpiSession, WrongTokensCloseTheConnection) {
    ScpiSessionFixture scpi(api_token::hash(QStringLiteral("bench 7")));
    // Two wrong tokens are still tolerated. The count carries over to the next send, where the
    // third one closes the connection, once.
    scpi.send("SYST:AUTH \"guess 1\"\nSYST:AUTH \"guess 2\"");
    EXPECT_EQ(scpi.closes, 0);
    scpi.send("SYST:AUTH \"guess 3\"");
    EXPECT_EQ(scpi.closes, 1);
}

} // namespace
