// The program's options as a user types them: the command line is read into a value without
// ending anything, an unusable value gives the line saying what is accepted, and the binary
// then ends with status 1 before it touches any file.
#include "program_options.h"
#include "qt_options.h"

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <ostream>

namespace {
// Puts the program's name in front, because parseCommandLine expects the list in the form a
// process receives it, with the name first and the user's words after it. Without it the first
// option would stand in the name's place. An empty list is valid input: parse({}) is the program
// started with no options.
CommandLine parse(const QStringList& arguments) {
    return parseCommandLine(QStringList{QStringLiteral("korva-laserpower")} + arguments);
}

// One command line that must be refused, with the text its refusal has to contain.
struct Refused {
    const char* name;
    QStringList arguments;
    // A fragment of the expected line, not all of it, so the wording around it can change without
    // breaking the case. The pointer is not owned; the cases point it at string literals, which
    // live as long as the program.
    const char* says;
    // GoogleTest finds this by argument-dependent lookup and prints the case's name where it would
    // otherwise dump the parameter in a form nobody can read.
    friend void PrintTo(const Refused& refused, std::ostream* out) { *out << refused.name; }
};

// Empty on purpose: TEST_P needs a fixture type that carries the parameter, and these cases share
// no set-up.
class RefusedOption : public ::testing::TestWithParam<Refused> {};

// Runs in the test's own process, so a parser that ended the program on bad input would take the
// whole test run down with it. Outcome and text are both checked with EXPECT, so a case that fails
// on one still reports on the other, and the text actually printed is shown when the fragment is
// missing.
TEST_P(RefusedOption, GivesAClearLine) {
    const CommandLine commandLine = parse(GetParam().arguments);
    EXPECT_EQ(commandLine.outcome, CommandLine::Outcome::Refused);
    EXPECT_TRUE(commandLine.printed.contains(QLatin1String(GetParam().says)))
        << commandLine.printed.toStdString();
}

const QString kRate = QStringLiteral("--simulate-rate");
const QString kSimulate = QStringLiteral("--simulate");
const QString kHeadless = QStringLiteral("--headless");
// Shared by the cases just outside the range (0 and 1001), by a negative number and by text such
// as "ten" and "5x". The "-5" case also shows that the word after --simulate-rate is taken as its
// value even when it begins with a dash.
const char* const kRateRange = "--simulate-rate needs a whole number from 1 to 1000";
// Stops before the quoted value, so one constant serves 0, 5 and 99999999999 alike. The cases that
// care how the value is quoted look for the tail instead, such as: 4, not "5".
const char* const kMeterCount = "--simulate needs a number of meters from 1 to 4, not ";

// Whether the word after --simulate counts as its value decides which message appears. Digits do:
// "5" and "99999999999", too large for a 32-bit integer, both get the range message. "2.5" is not
// a whole number, so it is reported as a word without an option, and "-1" is read as an unknown
// option. Joined with '=', whatever follows is the value, even "two" or nothing. Several cases pin
// a limit from outside: a fifth address, a fifth --derive, meter 5, a prefix of 101 characters and
// 1065 nm. The address pair differs in letter case and still counts as given twice.
INSTANTIATE_TEST_SUITE_P(
    Values, RefusedOption,
    ::testing::Values(
        Refused{"RateZero", {kSimulate, kRate, QStringLiteral("0")}, kRateRange},
        Refused{"RateNegative", {kSimulate, kRate, QStringLiteral("-5")}, kRateRange},
        Refused{"RateAboveLimit", {kSimulate, kRate, QStringLiteral("1001")}, kRateRange},
        Refused{"RateNotANumber", {kSimulate, kRate, QStringLiteral("ten")}, kRateRange},
        Refused{"RateTrailingText", {kSimulate, kRate, QStringLiteral("5x")}, kRateRange},
        Refused{"RateWithoutSimulate", {kRate, QStringLiteral("10")}, "add --simulate"},
        Refused{"NoMeters", {kSimulate, QStringLiteral("0")}, kMeterCount},
        Refused{"FiveMeters", {kSimulate, QStringLiteral("5")}, kMeterCount},
        Refused{"FiveMetersJoined", {QStringLiteral("--simulate=5")}, "4, not \"5\"."},
        Refused{"MetersEmpty", {QStringLiteral("--simulate=")}, "4, not \"\"."},
        Refused{"MetersAWord", {QStringLiteral("--simulate=two")}, "4, not \"two\"."},
        Refused{"MetersHuge", {kSimulate, QStringLiteral("99999999999")}, kMeterCount},
        Refused{"MetersNotWhole", {kSimulate, QStringLiteral("2.5")}, "without an option: \"2.5\""},
        Refused{"MetersNegative", {kSimulate, QStringLiteral("-1")}, "Unknown option"},
        Refused{"MetersAfterAnOptionsValue",
                {kHeadless, QStringLiteral("--note"), kSimulate, QStringLiteral("2")},
                "--simulate with a number of meters stands where the option before it needs"},
        Refused{"UnknownScreen",
                {QStringLiteral("--connect-on-start"), QStringLiteral("calibrate")},
                "--connect-on-start needs one of home, chart, not \"calibrate\""},
        Refused{"OpenWithoutFile", {QStringLiteral("--open")}, "Missing value after '--open'"},
        Refused{"HeadlessOptionAlone",
                {QStringLiteral("--count"), QStringLiteral("5")},
                "--count is an option of a headless run: add --headless"},
        Refused{"BadAddress",
                {kHeadless, QStringLiteral("--address"), QStringLiteral("C0:FF:EE:00:00")},
                "--address needs a Bluetooth address"},
        Refused{"SameAddressTwice",
                {kHeadless, QStringLiteral("--address"), QStringLiteral("C0:FF:EE:00:00:01"),
                 QStringLiteral("--address"), QStringLiteral("c0:ff:ee:00:00:01")},
                "--address C0:FF:EE:00:00:01 is given twice"},
        Refused{"FiveAddresses",
                {kHeadless, QStringLiteral("--address=C0:FF:EE:00:00:01"),
                 QStringLiteral("--address=C0:FF:EE:00:00:02"),
                 QStringLiteral("--address=C0:FF:EE:00:00:03"),
                 QStringLiteral("--address=C0:FF:EE:00:00:04"),
                 QStringLiteral("--address=C0:FF:EE:00:00:05")},
                "--address can be given at most 4 times"},
        Refused{"DeriveUnknownKind",
                {QStringLiteral("--derive"), QStringLiteral("power")},
                "--derive needs ratio, ratio_db, difference or sum"},
        Refused{"DeriveSameMeter",
                {QStringLiteral("--derive"), QStringLiteral("ratio:2,2")},
                "--derive needs two different meters"},
        Refused{"DeriveFifthMeter",
                {QStringLiteral("--derive"), QStringLiteral("sum:1,5")},
                "--derive needs ratio, ratio_db, difference or sum"},
        Refused{"DeriveFiveTimes",
                {QStringLiteral("--derive=sum"), QStringLiteral("--derive=sum"),
                 QStringLiteral("--derive=sum"), QStringLiteral("--derive=sum"),
                 QStringLiteral("--derive=sum")},
                "--derive can be given at most 4 times"},
        Refused{"ToleranceWithoutDerive",
                {QStringLiteral("--pair-tolerance"), QStringLiteral("20")},
                "--pair-tolerance sets the pairing of --derive: add --derive"},
        Refused{"ToleranceZero",
                {QStringLiteral("--derive"), QStringLiteral("ratio"),
                 QStringLiteral("--pair-tolerance"), QStringLiteral("0")},
                "--pair-tolerance needs a whole number of milliseconds from 1 to 10000"},
        Refused{"BadFormat",
                {kHeadless, QStringLiteral("--format"), QStringLiteral("xml")},
                "--format needs csv or jsonl"},
        Refused{"CountZero",
                {kHeadless, QStringLiteral("--count"), QStringLiteral("0")},
                "--count needs a whole number"},
        Refused{"DurationNotANumber",
                {kHeadless, QStringLiteral("--duration"), QStringLiteral("soon")},
                "--duration needs seconds"},
        Refused{"HeadlessWithScreen",
                {kHeadless, QStringLiteral("--connect-on-start"), QStringLiteral("home")},
                "a headless run has none"},
        Refused{"HeadlessWithOpen",
                {kHeadless, QStringLiteral("--open"), QStringLiteral("a.csv")},
                "--open shows a replay window: a headless run has none"},
        Refused{"MqttBadPort",
                {QStringLiteral("--mqtt"), QStringLiteral("lab:0")},
                "--mqtt: \"lab:0\" is not HOST or HOST:PORT"},
        Refused{"MqttQosTwo",
                {QStringLiteral("--mqtt"), QStringLiteral("lab"), QStringLiteral("--mqtt-qos"),
                 QStringLiteral("2")},
                "--mqtt-qos needs 0 or 1"},
        Refused{"MqttUserWithoutBroker",
                {QStringLiteral("--mqtt-user"), QStringLiteral("me")},
                "--mqtt-user goes with --mqtt"},
        Refused{"MqttCaFileWithoutTls",
                {QStringLiteral("--mqtt"), QStringLiteral("lab"), QStringLiteral("--mqtt-cafile"),
                 QStringLiteral("/etc/ssl/certs/ca-certificates.crt")},
                "--mqtt-cafile goes with --mqtt-tls"},
        // A password file others may read is refused, so is one that is not there.
        Refused{"MqttPasswordFileOthersRead",
                {QStringLiteral("--mqtt"), QStringLiteral("lab"),
                 QStringLiteral("--mqtt-password-file"), QStringLiteral("/etc/passwd")},
                "may be read by others"},
        Refused{"MqttPasswordFileAbsent",
                {QStringLiteral("--mqtt"), QStringLiteral("lab"),
                 QStringLiteral("--mqtt-password-file"), QStringLiteral("/nonexistent/pw")},
                "does not exist"},
        Refused{"MqttPrefixWildcard",
                {QStringLiteral("--mqtt"), QStringLiteral("lab"), QStringLiteral("--mqtt-prefix"),
                 QStringLiteral("lab/#")},
                "--mqtt-prefix: \"lab/#\" holds '+', '#'"},
        Refused{"MqttPrefixEmptyLevel",
                {QStringLiteral("--mqtt"), QStringLiteral("lab"), QStringLiteral("--mqtt-prefix"),
                 QStringLiteral("lab//korva")},
                "has an empty level"},
        Refused{"MqttPrefixTooLong",
                {QStringLiteral("--mqtt"), QStringLiteral("lab"), QStringLiteral("--mqtt-prefix"),
                 QString(101, u'p')},
                "longer than 100 characters"},
        Refused{"MqttIntervalNegative",
                {QStringLiteral("--mqtt"), QStringLiteral("lab"), QStringLiteral("--mqtt-interval"),
                 QStringLiteral("-1")},
                "--mqtt-interval needs seconds from 0 to 3600"},
        Refused{"MqttIntervalNoNumber",
                {QStringLiteral("--mqtt"), QStringLiteral("lab"), QStringLiteral("--mqtt-interval"),
                 QStringLiteral("5s")},
                "--mqtt-interval needs seconds"},
        Refused{"MqttDiscoveryWithoutBroker",
                {QStringLiteral("--mqtt-ha-discovery")},
                "--mqtt-discovery goes with --mqtt"},
        Refused{"StrayWord", {QStringLiteral("bogus")}, "\"bogus\""},
        Refused{"Misspelt", {QStringLiteral("--headles")}, "Unknown option 'headles'"},
        Refused{"WavelengthOutside",
                {kHeadless, QStringLiteral("--wavelength"), QStringLiteral("1065")},
                "--wavelength needs whole nanometres from 400 to 1064"},
        Refused{"WavelengthNoNumber",
                {kHeadless, QStringLiteral("--wavelength"), QStringLiteral("633nm")},
                "--wavelength needs whole nanometres"},
        Refused{"RangeUnknown",
                {kHeadless, QStringLiteral("--range"), QStringLiteral("4")},
                "--range needs auto, 0, 1, 2 or 3"},
        Refused{"FactorZero",
                {kHeadless, QStringLiteral("--factor"), QStringLiteral("0")},
                "--factor needs a number from"},
        Refused{"NoteEmpty",
                {kHeadless, QStringLiteral("--note"), QStringLiteral("  ")},
                "--note needs a text"},
        Refused{"SessionDirEmpty",
                {kHeadless, QStringLiteral("--session-dir"), QString()},
                "--session-dir needs a folder"},
        Refused{"MeterSettingWithoutHeadless",
                {kSimulate, QStringLiteral("--wavelength"), QStringLiteral("633")},
                "--wavelength is an option of a headless run"},
        Refused{"QuietAndVerbose",
                {QStringLiteral("--quiet"), QStringLiteral("--verbose")},
                "either --quiet or --verbose"},
        Refused{"ScpiPortAlone",
                {QStringLiteral("--scpi-port"), QStringLiteral("5026")},
                "--scpi-port goes with --scpi"},
        Refused{"ScpiPortZero", {QStringLiteral("--scpi=0")}, "--scpi-port needs a port"},
        Refused{"ScpiPortText",
                {QStringLiteral("--scpi"), QStringLiteral("--scpi-port"), QStringLiteral("x")},
                "--scpi-port needs a port from 1 to 65535, not \"x\""},
        Refused{
            "ScpiElsewhereWithoutToken",
            {QStringLiteral("--scpi"), QStringLiteral("--scpi-bind"), QStringLiteral("192.0.2.7")},
            "--scpi-bind 192.0.2.7 lets other computers in"},
        Refused{"ScpiBindNoAddress",
                {QStringLiteral("--scpi"), QStringLiteral("--scpi-bind"), QStringLiteral("lab")},
                "--scpi-bind needs an IP address"},
        Refused{"ScpiTwoTokens",
                {QStringLiteral("--scpi"), QStringLiteral("--scpi-token"), QStringLiteral("a"),
                 QStringLiteral("--scpi-token-file"), QStringLiteral("/nonexistent")},
                "either --scpi-token or --scpi-token-file"}),
    [](const auto& info) { return std::string(info.param.name); });

// Both options come back as an outcome with text to print, which lets the test inspect the text
// without the process ending.
TEST(CommandLineText, HelpAndVersionArePrintedNotRun) {
    const CommandLine help = parse({QStringLiteral("--help")});
    EXPECT_EQ(help.outcome, CommandLine::Outcome::Print);
    // These lines are looked up one by one, as the rest of the help may change freely. The second
    // matters most: it tells the user that the count may be a separate word or joined with '='.
    EXPECT_TRUE(help.printed.contains(QStringLiteral("--simulate-rate <n>")));
    EXPECT_TRUE(help.printed.contains(QStringLiteral("--simulate N (or --simulate=N)")));
    EXPECT_TRUE(help.printed.contains(QStringLiteral("--quiet")));
    const CommandLine version = parse({QStringLiteral("--version")});
    EXPECT_EQ(version.outcome, CommandLine::Outcome::Print);
    // Compared whole, closing newline included. KORVA_VERSION has to be a string literal macro,
    // since the compiler joins it with the literals on either side.
    EXPECT_EQ(version.printed, QStringLiteral("korva-laserpower " KORVA_VERSION "\n"));
    // endForCommandLine turns the outcome into an exit status, here 0 for printed text. An empty
    // optional means there is no reason to end, as AGoodCommandLineRuns checks.
    EXPECT_EQ(endForCommandLine(version), std::optional<int>(0));
}

// --simulate alone, with a whole number after it, or joined to one.
struct SimulatedMeters {
    const char* name;
    QStringList arguments;
    bool simulate;
    // Stays 1 when there is no count, and also when simulate is false, so the number alone does
    // not tell whether the simulator is on.
    int meters;
    friend void PrintTo(const SimulatedMeters& meters, std::ostream* out) { *out << meters.name; }
};

class SimulatedMetersOption : public ::testing::TestWithParam<SimulatedMeters> {};

// The outcome is asserted first, so that a refused line stops the test with its own message and is
// not followed by misleading differences in the option values.
TEST_P(SimulatedMetersOption, StartsThatManyMeters) {
    const CommandLine commandLine = parse(GetParam().arguments);
    ASSERT_EQ(commandLine.outcome, CommandLine::Outcome::Run) << commandLine.printed.toStdString();
    EXPECT_EQ(commandLine.options.instrument.simulate, GetParam().simulate);
    EXPECT_EQ(commandLine.options.instrument.simulatedMeters, GetParam().meters);
}

// The count is optional, so these forms fix where it ends. In "--simulate --simulate-rate 50" the
// next word is an option, which leaves one meter and gives 50 to the rate; in "--simulate 2
// --simulate-rate 50" the 2 is the count. As the last word, --simulate again means one meter. "02"
// is read as 2, so a leading zero neither refuses the number nor changes its base. The names
// become part of the test names, so they must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Forms, SimulatedMetersOption,
    ::testing::Values(
        SimulatedMeters{"NoSimulator", {}, false, 1}, SimulatedMeters{"Flag", {kSimulate}, true, 1},
        SimulatedMeters{"OneMeter", {kSimulate, QStringLiteral("1")}, true, 1},
        SimulatedMeters{"ThreeMeters", {kSimulate, QStringLiteral("3")}, true, 3},
        SimulatedMeters{"FourJoined", {QStringLiteral("--simulate=4")}, true, 4},
        SimulatedMeters{"TwoJoined", {QStringLiteral("--simulate=2")}, true, 2},
        SimulatedMeters{"LeadingZero", {kSimulate, QStringLiteral("02")}, true, 2},
        SimulatedMeters{"FlagBeforeAnOption", {kSimulate, kRate, QStringLiteral("50")}, true, 1},
        SimulatedMeters{"CountBeforeAnOption",
                        {kSimulate, QStringLiteral("2"), kRate, QStringLiteral("50")},
                        true,
                        2},
        SimulatedMeters{"Headless",
                        {kHeadless, kSimulate, QStringLiteral("4"), QStringLiteral("--count"),
                         QStringLiteral("5")},
                        true,
                        4},
        SimulatedMeters{"FlagLast",
                        {QStringLiteral("--count"), QStringLiteral("3"), kHeadless, kSimulate},
                        true,
                        1}),
    [](const auto& info) { return std::string(info.param.name); });

// Guards against the count upsetting the words after it. Here 3 goes to --simulate, 7 to --count,
// 20 to the rate and 5030, joined with '=', to the SCPI port; a parser that left the 3 in the list
// would report it as a stray word.
TEST(CommandLineText, TheOtherOptionsReadOnAfterAMeterCount) {
    const CommandLine commandLine =
        parse({kHeadless, kSimulate, QStringLiteral("3"), QStringLiteral("--count"),
               QStringLiteral("7"), kRate, QStringLiteral("20"), QStringLiteral("--scpi=5030")});
    ASSERT_EQ(commandLine.outcome, CommandLine::Outcome::Run) << commandLine.printed.toStdString();
    EXPECT_EQ(commandLine.options.instrument.simulatedMeters, 3);
    EXPECT_EQ(commandLine.options.instrument.simulatedRate, 20);
    EXPECT_EQ(commandLine.options.headlessRun.count, std::optional<qint64>(7));
    EXPECT_EQ(commandLine.options.instrument.scpiPort, std::optional<quint16>(5030));
    // A number that is the value of the option before it stays that option's.
    const CommandLine counted =
        parse({kHeadless, kSimulate, QStringLiteral("--count"), QStringLiteral("2")});
    // The counterpart: in "--simulate --count 2" the number follows --count, so the run takes 2
    // readings from one meter and not readings from two meters.
    ASSERT_EQ(counted.outcome, CommandLine::Outcome::Run) << counted.printed.toStdString();
    EXPECT_EQ(counted.options.instrument.simulatedMeters, 1);
    EXPECT_EQ(counted.options.headlessRun.count, std::optional<qint64>(2));
}

// The port can come from the bare flag's default, from a value joined to --scpi, or from
// --scpi-port beside the flag. All three end up in the same scpiPort field.
TEST(CommandLineText, ScpiTakesItsPortEitherWay) {
    const CommandLine flag = parse({QStringLiteral("--scpi")});
    ASSERT_EQ(flag.outcome, CommandLine::Outcome::Run) << flag.printed.toStdString();
    EXPECT_EQ(flag.options.instrument.scpiPort, std::optional<quint16>(5025));
    // No bind address is filled in when none was given, so code that reads this field has to treat
    // empty as "not chosen".
    EXPECT_TRUE(flag.options.instrument.scpiBind.isEmpty());
    const CommandLine joined = parse({kHeadless, QStringLiteral("--scpi=5030")});
    ASSERT_EQ(joined.outcome, CommandLine::Outcome::Run) << joined.printed.toStdString();
    EXPECT_EQ(joined.options.instrument.scpiPort, std::optional<quint16>(5030));
    // An address that lets other computers in is accepted here because a token comes with it; the
    // same --scpi-bind without one is among the refused cases above.
    const CommandLine elsewhere =
        parse({QStringLiteral("--scpi"), QStringLiteral("--scpi-port"), QStringLiteral("5031"),
               QStringLiteral("--scpi-bind"), QStringLiteral("192.0.2.7"),
               QStringLiteral("--scpi-token"), QStringLiteral("lab 7")});
    ASSERT_EQ(elsewhere.outcome, CommandLine::Outcome::Run) << elsewhere.printed.toStdString();
    EXPECT_EQ(elsewhere.options.instrument.scpiPort, std::optional<quint16>(5031));
    EXPECT_EQ(elsewhere.options.instrument.scpiBind, QStringLiteral("192.0.2.7"));
    // The options carry a hash and not the token as typed: "lab 7" has five characters, the field
    // has 64. The space in the token also shows that it may hold more than one word.
    EXPECT_EQ(elsewhere.options.instrument.scpiTokenHash.size(), 64);
    // Without --scpi the optional is empty, which proves that the 5025 above comes from the flag
    // and is not a default that is present on each run.
    EXPECT_FALSE(parse({}).options.instrument.scpiPort.has_value());
}

// Reads one line with the topic options set and one with the broker alone, so that given values
// and defaults are both fixed.
TEST(CommandLineText, TheMqttTopicsIntervalAndDiscoveryAreRead) {
    const CommandLine commandLine =
        parse({QStringLiteral("--mqtt"), QStringLiteral("lab"), QStringLiteral("--mqtt-prefix"),
               QStringLiteral("site/bench-2"), QStringLiteral("--mqtt-interval"),
               QStringLiteral("2.5"), QStringLiteral("--mqtt-ha-discovery")});
    ASSERT_EQ(commandLine.outcome, CommandLine::Outcome::Run);
    // A reference into commandLine, which lives until the end of the test. It must not be bound to
    // the result of a temporary parse call, whose options would be gone after the statement.
    const std::optional<MqttOptions>& mqtt = commandLine.options.instrument.mqtt;
    // Has to stop the test when it fails, because the lines below reach through the optional, and
    // doing that on an empty one is undefined behaviour.
    ASSERT_TRUE(mqtt);
    EXPECT_EQ(mqtt->prefix, QStringLiteral("site/bench-2"));
    // The fraction has to survive: an interval read as a whole number would give 2 here.
    EXPECT_DOUBLE_EQ(mqtt->intervalS, 2.5);
    EXPECT_TRUE(mqtt->discovery);
    const CommandLine plain = parse({QStringLiteral("--mqtt"), QStringLiteral("lab")});
    ASSERT_TRUE(plain.options.instrument.mqtt);
    // With only a broker named, the prefix falls back to "korva" and discovery stays off, so
    // discovery is something the user has to ask for.
    EXPECT_EQ(plain.options.instrument.mqtt->prefix, QStringLiteral("korva"));
    EXPECT_FALSE(plain.options.instrument.mqtt->discovery);
}

// Sets each meter option once in a single headless run, including values at the edge of what is
// accepted and text that needs tidying.
TEST(CommandLineText, TheMeterSettingsOfAHeadlessRunAreRead) {
    const CommandLine commandLine =
        parse({kHeadless, QStringLiteral("--wavelength"), QStringLiteral("1064"),
               QStringLiteral("--range"), QStringLiteral("auto"), QStringLiteral("--zero"),
               QStringLiteral("--factor"), QStringLiteral("0.5"), QStringLiteral("--session-dir"),
               QStringLiteral("/tmp/x"), QStringLiteral("--note"), QStringLiteral(" beam A ")});
    ASSERT_EQ(commandLine.outcome, CommandLine::Outcome::Run) << commandLine.printed.toStdString();
    const HeadlessOptions& run = commandLine.options.headlessRun;
    // 1064 is the highest wavelength accepted; together with the refused 1065 it fixes the upper
    // limit as inclusive.
    EXPECT_EQ(run.wavelengthNm, std::optional<int>(1064));
    // The word "auto" does not reach the run as text: it is stored as the number 3 in the same
    // field as the numbered ranges.
    EXPECT_EQ(run.range, std::optional<int>(3));
    EXPECT_TRUE(run.zero);
    // Comparing exactly is fine here because 0.5 has an exact binary form; a factor such as 0.1
    // would depend on both sides rounding the same way.
    EXPECT_EQ(run.factor, std::optional<double>(0.5));
    EXPECT_EQ(run.sessionDirectory, QStringLiteral("/tmp/x"));
    // Spaces around the note are removed and the one inside stays. This fits the refused case of a
    // note made of two spaces, which has nothing left once it is trimmed.
    EXPECT_EQ(run.note, QStringLiteral("beam A"));
}

// The address ending in 02 is given first and must stay first, which a parser that sorts would
// fail. It is typed in lower case and comes back in upper case.
TEST(CommandLineText, SeveralAddressesAreReadInOrder) {
    const CommandLine commandLine =
        parse({kHeadless, QStringLiteral("--address"), QStringLiteral("c0:ff:ee:00:00:02"),
               QStringLiteral("--address"), QStringLiteral("C0:FF:EE:00:00:01")});
    ASSERT_EQ(commandLine.outcome, CommandLine::Outcome::Run) << commandLine.printed.toStdString();
    // The extra parentheses around the list are needed: the preprocessor does not treat braces as
    // grouping, so the comma between the two addresses would otherwise split the macro's
    // arguments.
    EXPECT_EQ(
        commandLine.options.headlessRun.addresses,
        (QStringList{QStringLiteral("C0:FF:EE:00:00:02"), QStringLiteral("C0:FF:EE:00:00:01")}));
}

// Meters are numbered from 1 on the command line and from 0 in the options. "ratio" without meters
// means the first two, stored as 0 and 1; "difference:3,2" becomes 2 and 1.
TEST(CommandLineText, DerivedChannelsAreReadWithTheirMetersAndTolerance) {
    const CommandLine commandLine =
        parse({QStringLiteral("--derive"), QStringLiteral("ratio"), QStringLiteral("--derive"),
               QStringLiteral("difference:3,2"), QStringLiteral("--pair-tolerance"),
               QStringLiteral("40")});
    ASSERT_EQ(commandLine.outcome, CommandLine::Outcome::Run) << commandLine.printed.toStdString();
    const auto& channels = commandLine.options.instrument.derivedChannels;
    // Asserted before the elements are read, since indexing past the end of a shorter list would
    // be undefined behaviour.
    ASSERT_EQ(channels.size(), 2u);
    EXPECT_EQ(channels[0].kind, DerivedKind::Ratio);
    EXPECT_EQ(channels[0].meterA, 0);
    EXPECT_EQ(channels[0].meterB, 1);
    EXPECT_EQ(channels[1].kind, DerivedKind::Difference);
    // Meter A is the one typed first, not the lower one. The order must be kept because swapping
    // the two would turn the sign of a difference around.
    EXPECT_EQ(channels[1].meterA, 2);
    EXPECT_EQ(channels[1].meterB, 1);
    // The tolerance is an option of its own, not part of the --derive text, yet it is stored with
    // the channel.
    EXPECT_EQ(channels[1].toleranceMs, std::optional<qint64>(40));
}

TEST(CommandLineText, AGoodCommandLineRuns) {
    const CommandLine commandLine =
        parse({QStringLiteral("--simulate"), QStringLiteral("--headless"),
               QStringLiteral("--count"), QStringLiteral("5"), QStringLiteral("--quiet")});
    ASSERT_EQ(commandLine.outcome, CommandLine::Outcome::Run) << commandLine.printed.toStdString();
    EXPECT_TRUE(commandLine.options.headless);
    EXPECT_TRUE(commandLine.options.instrument.simulate);
    EXPECT_EQ(commandLine.options.headlessRun.count, std::optional<qint64>(5));
    EXPECT_EQ(commandLine.options.console, ConsoleLevel::Quiet);
    // An empty optional, as opposed to status 0, is what tells the caller to carry on and run the
    // program.
    EXPECT_EQ(endForCommandLine(commandLine), std::nullopt);
}

// The binary itself, over SSH: no display at all, and the X11 platform asked for, as a desktop
// user's environment does. An unusable command line ends it with status 1 and the line, before
// it touches a file or loads a platform plugin; --help and --version print and end with 0.
struct ProgramEnd {
    QString console;
    // These defaults are what runWithoutDisplay returns when the program did not finish. A crash
    // exit with status -1 matches neither a refusal nor a printed text, so both tests built on it
    // fail in that case.
    QProcess::ExitStatus exitStatus = QProcess::CrashExit;
    int exitCode = -1;
};

// Starts the real binary and collects how it ended. The caller owns the temporary home and has to
// keep it until this returns, as the child's data and config folders are placed inside it.
ProgramEnd runWithoutDisplay(const QTemporaryDir& home, const QStringList& arguments) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The display variables go so that no window system can be reached even when the tests run on
    // a desktop. QT_LOGGING_RULES goes because a developer's own rules could add log lines to the
    // console text that is compared.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_LOGGING_RULES"})
        environment.remove(QLatin1String(name));
    // With xcb asked for and no display, creating a GUI application aborts. A normal end therefore
    // shows that the command line was settled before that point.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // Both folders lie in the temporary home and are not created here, so anything that appears
    // there was made by the program. This is set for the child alone; the test's own environment
    // stays as it is.
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    QProcess program;
    program.setProcessEnvironment(environment);
    // Joins standard output and standard error, so a check on the text does not depend on which of
    // them the program writes to.
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(QStringLiteral(KORVA_PROGRAM), arguments);
    // Also false when the program could not be started at all. On a timeout, the QProcess
    // destructor kills the child, so a hanging program does not outlive its test.
    if (!program.waitForFinished(30000))
        return {};
    return {QString::fromUtf8(program.readAll()), program.exitStatus(), program.exitCode()};
}

class RefusedByTheProgram : public ::testing::TestWithParam<QStringList> {};

TEST_P(RefusedByTheProgram, EndsWithStatusOneAndTouchesNothing) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const ProgramEnd end = runWithoutDisplay(home, GetParam());
    EXPECT_EQ(end.exitStatus, QProcess::NormalExit) << end.console.toStdString();
    EXPECT_EQ(end.exitCode, 1) << end.console.toStdString();
    // The expected text comes from parsing the same arguments in this process, so the message is
    // not copied here and the binary is held to exactly what the parser says.
    EXPECT_TRUE(end.console.contains(parse(GetParam()).printed)) << end.console.toStdString();
    // Hidden entries are counted too, since a dot file would otherwise go unnoticed; "." and ".."
    // are left out because they exist in any folder.
    EXPECT_TRUE(QDir(home.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
}

// Covers different reasons for a refusal: a value out of range or unknown, a misspelt or unknown
// option, a stray word, and options such as --format csv and --count 3 whose values are fine but
// which need --headless. No name generator is given, so the tests are numbered from 0.
INSTANTIATE_TEST_SUITE_P(
    Lines, RefusedByTheProgram,
    ::testing::Values(QStringList{QStringLiteral("--simulate"), QStringLiteral("--simulate-rate"),
                                  QStringLiteral("0")},
                      QStringList{QStringLiteral("--headless"), QStringLiteral("--format"),
                                  QStringLiteral("xml")},
                      QStringList{QStringLiteral("--headles")},
                      QStringList{QStringLiteral("--bogus")},
                      QStringList{QStringLiteral("--format"), QStringLiteral("csv")},
                      QStringList{QStringLiteral("--count"), QStringLiteral("3"),
                                  QStringLiteral("--simulate")},
                      QStringList{QStringLiteral("--simulate"), QStringLiteral("stray")},
                      QStringList{QStringLiteral("--simulate=5")}));

struct Printed {
    const char* name;
    QStringList arguments;
    // The beginning of the expected console text; the help cases give just the start of the usage
    // line, as the rest is long and may change.
    const char* startsWith;
    friend void PrintTo(const Printed& printed, std::ostream* out) { *out << printed.name; }
};

class PrintedByTheProgram : public ::testing::TestWithParam<Printed> {};

// Shows that help and version work over a connection without a display, where they must end with 0
// and not fail on the missing window system.
TEST_P(PrintedByTheProgram, WithoutADisplay) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const ProgramEnd end = runWithoutDisplay(home, GetParam().arguments);
    EXPECT_EQ(end.exitStatus, QProcess::NormalExit) << end.console.toStdString();
    EXPECT_EQ(end.exitCode, 0) << end.console.toStdString();
    // Checks the start and not merely the presence of the text: both channels are merged, so a
    // warning printed ahead of it would fail the test.
    EXPECT_TRUE(end.console.startsWith(QLatin1String(GetParam().startsWith)))
        << end.console.toStdString();
}

// The version case includes its newline, so a longer version string that merely begins with the
// same characters does not pass.
INSTANTIATE_TEST_SUITE_P(
    Texts, PrintedByTheProgram,
    ::testing::Values(
        Printed{"Help", {QStringLiteral("--help")}, "Usage: korva-laserpower ["},
        Printed{"HelpAll", {QStringLiteral("--help-all")}, "Usage: korva-laserpower ["},
        Printed{"Version", {QStringLiteral("--version")}, "korva-laserpower " KORVA_VERSION "\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// Covers the forms Qt's options take: a value as the next word (-platform offscreen), a value
// joined with '=' (-style=Fusion) and a flag with two dashes and no value (--reverse). The value
// has to go together with its option, or "offscreen" would remain as a stray word and the line
// would be refused.
TEST(CommandLineText, QtsOwnWindowOptionsAreHandedOnNotRefused) {
    const QStringList arguments = qt_options::withoutQtOptions(
        {QStringLiteral("korva-laserpower"), QStringLiteral("-platform"),
         QStringLiteral("offscreen"), QStringLiteral("--simulate"), QStringLiteral("-style=Fusion"),
         QStringLiteral("--reverse")});
    EXPECT_EQ(arguments,
              (QStringList{QStringLiteral("korva-laserpower"), QStringLiteral("--simulate")}));
    // Calls parseCommandLine directly because the list already begins with the program's name,
    // which the parse helper would add a second time.
    EXPECT_EQ(parseCommandLine(arguments).outcome, CommandLine::Outcome::Run);
}
} // namespace
