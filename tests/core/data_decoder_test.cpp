/*
 * Tests how raw notification bytes become state. Data::update gathers bytes up to a line feed,
 * decodes the finished line and lets its two-letter code decide whether it sets a text, the
 * wavelength, the ranges or a power reading. A reading goes on to the recording, the average and
 * the chart, and every nth one, as set by refreshDivider, also updates the readout in
 * Global::meter(). Model and range lines are fed before readings because they decide band, unit
 * and full scale. The tests move a clock by hand to check the indicator, the range query and the
 * handling of unfinished lines.
 */
#include "data_fixture.h"

#include <QMap>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>

namespace {
using Decoder = DataFixture;

// Every text the meter's identity replies write, by name.
QMap<QString, QString> identity(const Data& d) {
    // Comparing the whole map instead of a single field also catches a reply that writes into some
    // other field.
    return {{"temperatureText", d.temperatureText},
            {"model", d.model},
            {"hwVersion", d.hwVersion},
            {"fwVersion", d.fwVersion},
            {"serialNumber", d.serialNumber},
            {"calibrateData", d.calibrateData},
            {"rangeCode", d.rangeCode},
            {"powerText", d.powerText},
            {"valueFA", d.valueFA},
            {"valueFB", d.valueFB},
            {"valueFC", d.valueFC},
            {"valueFD", d.valueFD},
            {"valueFE", d.valueFE},
            {"valueFF", d.valueFF},
            {"valueFG", d.valueFG}};
}

// ---- Reply codes: each writes exactly its own field ----------------------------------------

struct ReplyCase {
    const char* name;
    QByteArray notification;
    const char* field; // the one identity field that changes
    QString expected;
    int rebuilds; // of the showing screen
};

class ReplyCode : public Decoder, public ::testing::WithParamInterface<ReplyCase> {};

TEST_P(ReplyCode, WritesOnlyItsFieldAndRebuildsTheScreen) {
    const ReplyCase& c = GetParam();
    showScreen();
    auto expected = identity(*data);
    // Cases that expect no change name a field that is still empty; a null and an empty QString
    // compare equal, so the entry stays the same.
    expected[QString::fromLatin1(c.field)] = c.expected;

    feed(c.notification);
    endFrame();

    EXPECT_EQ(identity(*data), expected);
    EXPECT_EQ(screen.rebuilds, c.rebuilds);
    EXPECT_EQ(data->pendingLineLength(), 0);
}

// A line ends at the line feed and loses the one character before it, normally the carriage
// return; without that, "TP25.1" is left with "25.". Codes are case-sensitive, and pieces shorter
// than a code are passed over without harm to the next line. Calibration rows add up, with CR LF
// put back after each. Only those rows and the range reply rebuild the screen here, once per line
// even when two lines share a notification.
INSTANTIATE_TEST_SUITE_P(
    Lines, ReplyCode,
    ::testing::Values(ReplyCase{"Temperature", "TP25.1\r\n", "temperatureText",
                                QStringLiteral("25.1 \u00B0C"), 0},
                      ReplyCase{"Model", "MORZA-40H\r\n", "model", "RZA-40H", 0},
                      ReplyCase{"HardwareVersion", "VEH2.1\r\n", "hwVersion", "H2.1", 0},
                      ReplyCase{"FirmwareVersion", "BDV1.07\r\n", "fwVersion", "V1.07", 0},
                      ReplyCase{"SerialNumber", "XN2024-0042\r\n", "serialNumber", "2024-0042", 0},
                      ReplyCase{"CalibrationRow", "CC1,2,3\r\n", "calibrateData", "1,2,3\r\n", 1},
                      ReplyCase{"CalibrationRowsAccumulate", "CCa\r\nCCb\r\n", "calibrateData",
                                "a\r\nb\r\n", 2},
                      ReplyCase{"Range", "RA2\r\n", "rangeCode", "2", 1},
                      ReplyCase{"ParameterA", "FA10\r\n", "valueFA", "10", 0},
                      ReplyCase{"ParameterB", "FB11\r\n", "valueFB", "11", 0},
                      ReplyCase{"ParameterC", "FC12\r\n", "valueFC", "12", 0},
                      ReplyCase{"ParameterD", "FD13\r\n", "valueFD", "13", 0},
                      ReplyCase{"ParameterE", "FE14\r\n", "valueFE", "14", 0},
                      ReplyCase{"ParameterF", "FF15\r\n", "valueFF", "15", 0},
                      ReplyCase{"ParameterG", "FG16\r\n", "valueFG", "16", 0},
                      ReplyCase{"LineFeedWithoutCarriageReturnLosesLastCharacter", "TP25.1\n",
                                "temperatureText", QStringLiteral("25. \u00B0C"), 0},
                      ReplyCase{"LowerCaseCodeIsUnknown", "tp25.1\r\n", "temperatureText", "", 0},
                      ReplyCase{"UnknownCode", "ZZ123\r\n", "model", "", 0},
                      ReplyCase{"ShortPiecesAreSkipped", "\r\nX\r\nTP7\r\n", "temperatureText",
                                QStringLiteral("7 \u00B0C"), 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Decoder, UnknownCodeLeavesAConsoleLine) {
    feedLine("ZZ123");
    EXPECT_TRUE(console.contains("ZZ123"));
}

// ---- Wavelength ---------------------------------------------------------------------------

struct WavelengthCase {
    const char* name;
    QByteArray payload;
    int index;
};

class Wavelength : public Decoder, public ::testing::WithParamInterface<WavelengthCase> {};

TEST_P(Wavelength, SetsTheIndexFromTheFourDigitPayload) {
    // No accepted payload below gives 123, so finding it unchanged proves that the reply was
    // ignored.
    Global::meter().waveLengthIndex = 123;
    feedLine("WA" + GetParam().payload);
    EXPECT_EQ(Global::meter().waveLengthIndex, GetParam().index);
}

// The index is the wavelength minus 400, so "1064" gives 664. One leading zero is removed before
// parsing, which leaves nothing of a lone "0". The lowest int is included because subtracting 400
// from it would overflow; the highest gives 2147483247 and fits.
INSTANTIATE_TEST_SUITE_P(Payloads, Wavelength,
                         ::testing::Values(WavelengthCase{"Padded450", "0450", 50},
                                           WavelengthCase{"Full1064", "1064", 664},
                                           WavelengthCase{"Lowest400", "0400", 0},
                                           WavelengthCase{"OnlyOneZeroDropped", "00450", 50},
                                           WavelengthCase{"NotANumberIsIgnored", "0abc", 123},
                                           WavelengthCase{"DecimalIsIgnored", "0450.5", 123},
                                           WavelengthCase{"EmptyIsIgnored", "", 123},
                                           WavelengthCase{"LoneZeroIsIgnored", "0", 123},
                                           WavelengthCase{"NegativeIsIgnored", "-0100", 123},
                                           WavelengthCase{"LowestIntIsIgnored", "-2147483648", 123},
                                           WavelengthCase{"HighestIntIsKept", "2147483647",
                                                          2147483647 - 400}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Model table --------------------------------------------------------------------------

struct ModelCase {
    const char* model;
    // Full scales in mW, each ten times the one before. The labels state the same values as text,
    // in W from 1000 mW up.
    int fs0, fs1, fs2;
    const char *label0, *label1, *label2;
};

class ModelTable : public Decoder, public ::testing::WithParamInterface<ModelCase> {};

TEST_P(ModelTable, SetsFullScalesAndRangeLabels) {
    const ModelCase& c = GetParam();
    feedLine(QByteArray("MO") + c.model);
    EXPECT_EQ(Global::meter().fullScale0, c.fs0);
    EXPECT_EQ(Global::meter().fullScale1, c.fs1);
    EXPECT_EQ(Global::meter().fullScale2, c.fs2);
    EXPECT_EQ(Global::meter().rangeLabel0, QString::fromUtf8(c.label0));
    EXPECT_EQ(Global::meter().rangeLabel1, QString::fromUtf8(c.label1));
    EXPECT_EQ(Global::meter().rangeLabel2, QString::fromUtf8(c.label2));
}

TEST_P(ModelTable, AnUnknownModelKeepsThePreviousRanges) {
    const ModelCase& c = GetParam();
    feedLine(QByteArray("MO") + c.model);
    // These miss the table by their number, by case, by a trailing space and by being empty: only
    // an exact match may change the ranges.
    for (const char* other : {"RZA-30H", "rza-10h", "RZA-10H ", ""})
        feedLine(QByteArray("MO") + other);
    // The model text itself is replaced even by an unknown name, last by the empty one, while full
    // scales and labels stay.
    EXPECT_EQ(data->model, QString());
    EXPECT_EQ(Global::meter().fullScale0, c.fs0);
    EXPECT_EQ(Global::meter().fullScale2, c.fs2);
    EXPECT_EQ(Global::meter().rangeLabel1, QString::fromUtf8(c.label1));
}

INSTANTIATE_TEST_SUITE_P(
    Models, ModelTable,
    ::testing::Values(ModelCase{"RZA-10H", 100, 1000, 10000, "100mW", "1 W", "10 W"},
                      ModelCase{"RZA-20H", 200, 2000, 20000, "200mW", "2 W", "20 W"},
                      ModelCase{"RZA-40H", 400, 4000, 40000, "400mW", "4 W", "40 W"}),
    [](const auto& info) {
        std::string name = info.param.model;
        // GoogleTest accepts only letters, digits and underscores in a parameter name, so the
        // hyphens have to go.
        name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
        return name;
    });

// ---- Range reply ---------------------------------------------------------------------------

TEST_F(Decoder, RangeReplySetsMarksAndHighlightsOnlyItsButton) {
    // A colour made up for the test shows that the highlight is taken from the screen and is not a
    // fixed value.
    showScreen().primary = 0xFF123456;
    feedLine("RA1");
    EXPECT_EQ(data->rangeCode, QStringLiteral("1"));
    // No model line was fed, so the mark comes from the full scales in place at the start, where
    // range 1 ends at 2000 mW.
    EXPECT_EQ(data->powerMark4, QStringLiteral("2.0 W"));
    EXPECT_EQ(Global::meter().colorRangeBt0, kRangeButtonIdleColor);
    EXPECT_EQ(Global::meter().colorRangeBt1, 0xFF123456u);
    EXPECT_EQ(Global::meter().colorRangeBt2, kRangeButtonIdleColor);
    EXPECT_EQ(Global::meter().colorRangeBt3, kRangeButtonIdleColor);
    EXPECT_EQ(screen.rebuilds, 1);
}

// ---- Lines split across notifications ----------------------------------------------------

TEST_F(Decoder, ALineCutAnywhereIsReassembled) {
    // "号" is three bytes in UTF-8, so some cuts fall inside a character.
    const QByteArray whole = "TP25.1\r\nMORZA-10H\r\nXN\xE5\x8F\xB7"
                             "001\r\nPO12.50\r\n";
    // The literal above is broken after \xB7 because a hex escape swallows all hex digits that
    // follow, here 001. The loop includes both ends, where one of the two notifications is empty.
    for (qsizetype cut = 0; cut <= whole.size(); ++cut) {
        SCOPED_TRACE(cut);
        // Each cut starts from reset globals and a new Data, so no value left by the previous cut
        // can satisfy the checks. The storage is declared before the Data built on it and is
        // therefore destroyed after it.
        Global::reset();
        DataStorage freshStorage(dir.path());
        Data fresh(freshStorage, store, clock);
        fresh.update(whole.left(cut));
        fresh.update(whole.mid(cut));
        EXPECT_EQ(fresh.temperatureText, QStringLiteral("25.1 \u00B0C"));
        EXPECT_EQ(fresh.model, QStringLiteral("RZA-10H"));
        EXPECT_EQ(fresh.serialNumber, QStringLiteral("\u53F7001"));
        EXPECT_EQ(fresh.powerText, QStringLiteral("12.50"));
        EXPECT_EQ(fresh.avgCount, 1);
        EXPECT_EQ(fresh.pendingLineLength(), 0);
    }
}

TEST_F(Decoder, ALineMayArriveInManyPieces) {
    feed("XN1");
    feed("23");
    EXPECT_EQ(data->serialNumber, QString());
    EXPECT_EQ(data->pendingLineLength(), 5);
    // A carriage return alone does not finish the line. The line feed in the next piece does, and
    // the rest of that piece already begins a new pending line.
    feed("4\r");
    feed("\nTP3");
    EXPECT_EQ(data->serialNumber, QStringLiteral("1234"));
    EXPECT_EQ(data->pendingLineLength(), 3);
}

TEST_F(Decoder, TheTextAfterTheLastLineFeedWaitsForTheNextNotification) {
    // Without its CR LF the serial number is not taken yet; its end completes it.
    feed("TP25.1\r\nXN1234");
    EXPECT_EQ(data->temperatureText, QStringLiteral("25.1 \u00B0C"));
    EXPECT_EQ(data->serialNumber, QString());
    feed("\r\n");
    EXPECT_EQ(data->serialNumber, QStringLiteral("1234"));
}

TEST_F(Decoder, ClearingThePendingLineForgetsIt) {
    feed("XN12");
    data->clearPendingLine();
    EXPECT_EQ(data->pendingLineLength(), 0);
    feed("34\r\n"); // "34\r" has no code of its own
    EXPECT_EQ(data->serialNumber, QString());
}

TEST_F(Decoder, APendingLineIsBoundedAt4096Bytes) {
    const QByteArray atLimit = "XN" + QByteArray(Data::kMaxPendingLine - 2, '7');
    feed(atLimit);
    EXPECT_EQ(data->pendingLineLength(), Data::kMaxPendingLine);
    // The limit applies to text without a line end. A line that fills it exactly can still be
    // completed, although CR LF brings the total two bytes above it.
    feed("\r\n");
    EXPECT_EQ(data->serialNumber.size(), Data::kMaxPendingLine - 2);

    feed("XN" + QByteArray(2048, '1'));
    EXPECT_FALSE(console.contains("without an end"));
    // 2050 bytes are waiting and 2047 more make 4097. The whole unfinished text is dropped, not
    // just the excess, so the next line starts from an empty buffer.
    feed(QByteArray(Data::kMaxPendingLine - 2048 - 1, '2')); // one byte over in total
    EXPECT_EQ(data->pendingLineLength(), 0);
    EXPECT_TRUE(console.contains("without an end"));
    feed("TP1\r\n"); // the next line is unaffected
    EXPECT_EQ(data->temperatureText, QStringLiteral("1 \u00B0C"));
}

TEST_F(Decoder, AnInvalidByteDropsOnlyTheLineThatHoldsIt) {
    feedLine("RA3");
    // Decoding goes line by line, so the bad byte costs only the XN line: the readings on both
    // sides of it count, which makes three.
    feed("PO21.00\r\nPO22.00\r\nXN\xFF\r\nPO23.00\r\nMO\xE5\x8F\xB7\r\nVE");
    EXPECT_EQ(data->avgCount, 3);
    EXPECT_EQ(data->powerText, QStringLiteral("23.00"));
    EXPECT_EQ(data->serialNumber, QString());
    EXPECT_EQ(data->model, QStringLiteral("\u53F7")); // valid UTF-8 beside the bad line
    EXPECT_EQ(console.count(QStringLiteral("not valid UTF-8")), 1);
    // The dropped line is logged as hex bytes, here X, N and the byte FF, since it cannot be
    // turned into text.
    EXPECT_TRUE(console.contains(QStringLiteral("58 4e ff")));
    feed("1\r\n"); // the unfinished line waited for its end
    EXPECT_EQ(data->hwVersion, QStringLiteral("1"));
}

TEST_F(Decoder, InvalidBytesInAnUnfinishedLineDoNotDropTheFinishedOnes) {
    // Validity can only be judged once the line has ended, because a character cut between two
    // notifications also looks invalid until its remaining bytes arrive.
    feed("TP1\r\nXN\xFF");
    EXPECT_EQ(data->temperatureText, QStringLiteral("1 \u00B0C"));
    feed("\r\nMOx\r\n"); // completes the bad line: only that line goes
    EXPECT_EQ(data->serialNumber, QString());
    EXPECT_EQ(data->model, QStringLiteral("x"));
}

// ---- Power lines --------------------------------------------------------------------------

TEST_F(Decoder, PowerInRangeZeroShowsThePayloadUnchanged) {
    data->refreshDivider = 1;
    feedLine("RA0");
    feedLine("PO12.50");
    EXPECT_EQ(Global::meter().powerDisplay, QStringLiteral("12.50"));
    EXPECT_EQ(Global::meter().powerUnit, QStringLiteral("mW"));
    // Progress is the reading over the full scale of range 0: 12.5 ÷ 200 = 0.0625. The readout
    // shows the payload text itself, so its trailing zero survives.
    EXPECT_DOUBLE_EQ(data->progressValue, 12.5 / 200);
    EXPECT_EQ(data->powerText, QStringLiteral("12.50"));
}

TEST_F(Decoder, EveryPowerLineOfANotificationReachesTheChart) {
    Global::meter().combinPowerCount = 2;
    feed("PO10\r\nPO20\r\nPO30\r\nPO40\r\nPO50\r\n");
    // The points are (10 + 20) ÷ 2 and (30 + 40) ÷ 2, while the fifth reading waits in combineSum
    // for a partner. The average counts readings and not points, hence 5.
    EXPECT_EQ(data->powerPointsDy, (QList<double>{15, 35}));
    EXPECT_EQ(data->combineCount, 1);
    EXPECT_DOUBLE_EQ(data->combineSum, 50);
    EXPECT_EQ(data->avgCount, 5);
    EXPECT_EQ(data->lisenedPoints.points.size(), 2);
}

TEST_F(Decoder, AcceptedPayloadsAreRecordedAsSent) {
    for (int i = 1; i <= 12; ++i)
        feedLine("PO" + QByteArray::number(i) + ".0");
    // The cache is written out once it holds ten payloads, so the last two are still in memory.
    // The text is stored as received: "1.0" does not become "1".
    EXPECT_EQ(recordingFile(), QByteArray("1.0,2.0,3.0,4.0,5.0,6.0,7.0,8.0,9.0,10.0,"));
    EXPECT_EQ(data->cacheText, QStringLiteral("11.0,12.0,"));
}

TEST_F(Decoder, HoldIgnoresPowerLinesCompletely) {
    showScreen();
    feedLine("RA0");
    // Ends the frame opened by the range reply, so that a rebuild still due from it is not blamed
    // on the power lines.
    endFrame();
    const int rebuildsBefore = screen.rebuilds;
    Global::meter().isHold = true;
    data->refreshDivider = 1;
    // Twelve lines would be enough to write out the cache and refresh the readout if hold let them
    // through, so the checks below would notice.
    for (int i = 0; i < 12; ++i)
        feedLine("PO5");
    EXPECT_EQ(data->powerText, QString());
    EXPECT_EQ(data->cacheCount, 0);
    EXPECT_EQ(recordingFile(), QByteArray());
    EXPECT_EQ(data->refreshCount, 0);
    EXPECT_EQ(data->combineCount, 0);
    EXPECT_EQ(data->avgCount, 0);
    EXPECT_TRUE(data->powerPointsDy.isEmpty());
    EXPECT_EQ(Global::meter().powerDisplay, QStringLiteral("---- "));
    EXPECT_EQ(screen.rebuilds, rebuildsBefore);
    EXPECT_EQ(clock.pending(), 0u);
    EXPECT_TRUE(Global::meter().hideFlash);
}

// A payload that is no finite number is dropped as a whole.
class BadPower : public Decoder, public ::testing::WithParamInterface<const char*> {};

TEST_P(BadPower, IsDroppedWithoutAnyEffect) {
    showScreen();
    feedLine("RA0");
    feedLine("PO5"); // medium refresh: counts one towards the next refresh
    const int rebuilds = screen.rebuilds;
    feedLine(QByteArray("PO") + GetParam());
    EXPECT_EQ(data->powerText, QStringLiteral("5"));
    EXPECT_EQ(data->cacheText, QStringLiteral("5,"));
    // A bad line that was counted would be the second one and set off a refresh at this setting,
    // so it must not touch the counter.
    EXPECT_EQ(data->refreshCount, 1);
    EXPECT_EQ(data->avgCount, 1);
    EXPECT_EQ(data->powerPointsDy, QList<double>{5});
    EXPECT_EQ(data->maxPowerText, QStringLiteral("5.00mW"));
    EXPECT_EQ(screen.rebuilds, rebuilds);
    EXPECT_TRUE(console.contains("power reply is not a number"));
}

// Text such as nan or inf can parse as a double and 1e999 is too large for one, so the value must
// also be finite. A unit behind the number or a decimal comma spoils the whole payload; no leading
// part of it is used.
INSTANTIATE_TEST_SUITE_P(Payloads, BadPower,
                         ::testing::Values("abc", "nan", "NaN", "inf", "-inf", "", "1e999",
                                           "12.5mW", "1,5"),
                         [](const auto& info) {
                             // The prefix gives the empty payload a name. The cast is needed
                             // because isalnum is undefined for negative char values. Replacing
                             // other characters still keeps "inf" and "-inf" apart, as pinf and
                             // p_inf.
                             std::string name = "p";
                             for (const char* c = info.param; *c; ++c)
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             return name;
                         });

// ---- Display refresh: bands ---------------------------------------------------------------

constexpr double kUnchanged = std::numeric_limits<double>::quiet_NaN();

struct BandCase {
    const char* name;
    const char* model;
    const char* range;
    const char* payload;
    const char* display;
    const char* unit;
    double progress;   // kUnchanged: the previous value stays
    const char* mark4; // the full-scale mark after the refresh
};

class Band : public Decoder, public ::testing::WithParamInterface<BandCase> {};

TEST_P(Band, ShowsTheValueInTheBandOfItsRange) {
    const BandCase& c = GetParam();
    data->refreshDivider = 1;
    // The model goes first so that its full scales are in place when the range line and the
    // reading are handled.
    feedLine(QByteArray("MO") + c.model);
    feedLine(QByteArray("RA") + c.range);
    // No case yields 0.25, so finding it afterwards shows that OverFlow left the progress alone.
    data->progressValue = 0.25;
    const QString markBefore = data->powerMark4;

    feedLine(QByteArray("PO") + c.payload);

    EXPECT_EQ(Global::meter().powerDisplay, QString::fromUtf8(c.display));
    EXPECT_EQ(Global::meter().powerUnit, QString::fromUtf8(c.unit));
    if (std::isnan(c.progress))
        EXPECT_EQ(data->progressValue, 0.25);
    else
        EXPECT_DOUBLE_EQ(data->progressValue, c.progress);
    EXPECT_EQ(data->powerMark4, c.mark4 ? QString::fromUtf8(c.mark4) : markBefore);
}

// A band reaches up to, but not including, 1.1 times its full scale. In doubles 200 × 1.1 lies
// just above 220, so 220 stays in mW, while 2000 × 1.1 is exactly 2200 and that value moves on.
// Progress is relative to the plain full scale and may pass 1: 219.99 ÷ 200 = 1.09995. Range 0
// shows the payload itself, range 1 watts with three decimals and range 2 with two, so 21999 reads
// 22.00. Only automatic ranging moves to the next band; a fixed range shows OverFlow.
INSTANTIATE_TEST_SUITE_P(
    Values, Band,
    ::testing::Values(
        // Automatic ranging follows the band and sets its marks.
        BandCase{"Auto_JustBelowMilliwattLimit", "RZA-20H", "3", "219.99", "219.99", "mW",
                 219.99 / 200, "200mW"},
        BandCase{"Auto_220StaysInMilliwatts", "RZA-20H", "3", "220", "220", "mW", 220.0 / 200,
                 "200mW"},
        // 200 × 1.1 in double precision is 220.00000000000003: that value is the next band.
        BandCase{"Auto_AtTheComputedLimit", "RZA-20H", "3", "220.00000000000003", "0.220", "W",
                 220.00000000000003 / 2000, "2.0 W"},
        BandCase{"Auto_230InWatts", "RZA-20H", "3", "230", "0.230", "W", 230.0 / 2000, "2.0 W"},
        BandCase{"Auto_2199ThreeDecimals", "RZA-20H", "3", "2199", "2.199", "W", 2199.0 / 2000,
                 "2.0 W"},
        BandCase{"Auto_2200TwoDecimals", "RZA-20H", "3", "2200", "2.20", "W", 2200.0 / 20000,
                 "20.0 W"},
        BandCase{"Auto_21999", "RZA-20H", "3", "21999", "22.00", "W", 21999.0 / 20000, "20.0 W"},
        BandCase{"Auto_22000OverFlow", "RZA-20H", "3", "22000", "OverFlow", "-", kUnchanged,
                 nullptr},
        BandCase{"Auto_NegativeInMilliwatts", "RZA-20H", "3", "-5", "-5", "mW", -5.0 / 200,
                 "200mW"},
        BandCase{"Auto_10H_110InWatts", "RZA-10H", "3", "110.5", "0.111", "W", 110.5 / 1000,
                 "1.0 W"},
        BandCase{"Auto_40H_1100", "RZA-40H", "3", "1100", "1.100", "W", 1100.0 / 4000, "4.0 W"},
        BandCase{"Auto_40H_44000OverFlow", "RZA-40H", "3", "44000", "OverFlow", "-", kUnchanged,
                 nullptr},
        // Fixed ranges keep the marks of their RA line.
        BandCase{"Range0_Payload", "RZA-20H", "0", "220", "220", "mW", 220.0 / 200, "200mW"},
        BandCase{"Range0_AtTheComputedLimit", "RZA-20H", "0", "220.00000000000003", "OverFlow", "-",
                 kUnchanged, "200mW"},
        BandCase{"Range0_OverFlow", "RZA-20H", "0", "220.01", "OverFlow", "-", kUnchanged, "200mW"},
        BandCase{"Range1_SmallValueInWatts", "RZA-20H", "1", "12.5", "0.013", "W", 12.5 / 2000,
                 "2.0 W"},
        BandCase{"Range1_HalfRoundsAwayFromZero", "RZA-20H", "1", "1.5", "0.002", "W", 1.5 / 2000,
                 "2.0 W"},
        BandCase{"Range1_NegativeHalfRoundsAwayFromZero", "RZA-20H", "1", "-0.5", "-0.001", "W",
                 -0.5 / 2000, "2.0 W"},
        BandCase{"Range1_NegativeRoundsToZeroWithoutSign", "RZA-20H", "1", "-0.4", "0.000", "W",
                 -0.4 / 2000, "2.0 W"},
        BandCase{"Range1_2200OverFlow", "RZA-20H", "1", "2200", "OverFlow", "-", kUnchanged,
                 "2.0 W"},
        BandCase{"Range2_DecimalHalf", "RZA-20H", "2", "2225", "2.23", "W", 2225.0 / 20000,
                 "20.0 W"},
        BandCase{"Range2_SmallValue", "RZA-20H", "2", "4", "0.00", "W", 4.0 / 20000, "20.0 W"},
        BandCase{"Range2_OverFlow", "RZA-20H", "2", "22000", "OverFlow", "-", kUnchanged,
                 "20.0 W"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Refresh divider, flash and range query -----------------------------------------------

class RefreshDivider : public Decoder, public ::testing::WithParamInterface<int> {};

TEST_P(RefreshDivider, OnlyEveryNthLineUpdatesTheReadoutButAllCount) {
    const int divider = GetParam();
    showScreen();
    feedLine("RA0");
    endFrame();
    screen.rebuilds = 0;
    data->refreshDivider = divider;

    QStringList shown;
    for (int i = 1; i <= 6; ++i) {
        feedLine("PO" + QByteArray::number(i));
        shown << Global::meter().powerDisplay;
        // 100 ms give the indicator time to go dark and the screen time to show it before the next
        // line. With shorter steps, rebuilds could merge and the count below would not hold.
        clock.advance(100);
    }

    // Works out the readout from the divider. With 3 it shows dashes for two lines, then 3 for
    // three lines, then 6.
    QStringList expected;
    QString display = QStringLiteral("---- ");
    for (int i = 1; i <= 6; ++i) {
        if (i % divider == 0)
            display = QString::number(i);
        expected << display;
    }
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(screen.rebuilds, 2 * (6 / divider)); // lit and dark again per refresh
    EXPECT_EQ(data->avgCount, 6);
    EXPECT_EQ(data->powerPointsDy.size(), 6);
    EXPECT_EQ(data->cacheCount, 6);
}

INSTANTIATE_TEST_SUITE_P(Settings, RefreshDivider, ::testing::Values(1, 2, 3),
                         [](const auto& info) { return "Every" + std::to_string(info.param); });

TEST_F(Decoder, TheDataIndicatorLightsFor30Milliseconds) {
    showScreen();
    feedLine("RA0");
    // The frame must be over before the reading arrives, or the rebuild for the lit indicator
    // would wait for its end instead of coming at once.
    endFrame();
    screen.rebuilds = 0;
    data->refreshDivider = 1;
    feedLine("PO1");
    EXPECT_FALSE(Global::meter().hideFlash);
    EXPECT_EQ(screen.rebuilds, 1);
    clock.advance(29);
    EXPECT_FALSE(Global::meter().hideFlash);
    EXPECT_EQ(screen.rebuilds, 1);
    clock.advance(1);
    EXPECT_TRUE(Global::meter().hideFlash);
    // The screen shows it dark at the end of the frame its lighting opened.
    clock.advance(kScreenFrameMilliseconds - 31);
    EXPECT_EQ(screen.rebuilds, 1);
    clock.advance(1);
    EXPECT_EQ(screen.rebuilds, 2);
}

TEST_F(Decoder, WithoutAKnownRangeARefreshAsksForTheRangeAtMostOnceASecond) {
    showScreen();
    // Medium refresh: every second power line refreshes the display.
    feedLine("PO1");
    clock.advance(100);
    feedLine("PO2"); // refresh at 100 ms
    // The query goes out 10 ms after the refresh that asks for it, so at 109 ms nothing has been
    // sent.
    clock.advance(9);
    EXPECT_TRUE(sent.empty());
    clock.advance(1);
    EXPECT_EQ(sent, (std::vector<SentCommand>{{110, "CRA"}}));
    EXPECT_EQ(Global::meter().powerDisplay, QStringLiteral("---- "));
    EXPECT_FALSE(Global::meter().hideFlash); // the indicator lights even so
    clock.advance(90);

    // A meter that does not answer: the refreshes of the next second ask nothing.
    for (int i = 0; i < 9; ++i) {
        // The loop starts at 200 ms and refreshes at 250, 350 and so on up to 1050 ms. The last of
        // these comes 950 ms after the refresh that asked first, still inside the second.
        feedLine("PO3");
        clock.advance(50);
        feedLine("PO4");
        clock.advance(50);
    }
    EXPECT_EQ(sent, (std::vector<SentCommand>{{110, "CRA"}}));
    feedLine("PO3");
    feedLine("PO4"); // refresh at 1100 ms: a second after the first query
    clock.advance(100);
    EXPECT_EQ(sent, (std::vector<SentCommand>{{110, "CRA"}, {1110, "CRA"}}));
    // Two queries leave a single message, so a silent meter does not fill the log; their number is
    // reported when the range arrives.
    EXPECT_EQ(console.count(QStringLiteral("获取量程已再次发送！")), 1);

    feedLine("RA0");
    EXPECT_TRUE(console.contains(QStringLiteral("after 2 queries")));
    // The range is known now, so this refresh shows the reading and sends no further query.
    feedLine("PO5");
    feedLine("PO6");
    clock.advance(100);
    EXPECT_EQ(sent.size(), 2u);
    EXPECT_EQ(Global::meter().powerDisplay, QStringLiteral("6"));
}

TEST_F(Decoder, WithoutASenderTheRangeQueryIsOnlyLogged) {
    // With an empty sender there is nothing to hand the command to, yet the refresh must still run
    // through and leave its message.
    data->setDelayedSender({});
    data->refreshDivider = 1;
    feedLine("PO1");
    clock.advance(100);
    EXPECT_TRUE(sent.empty());
    EXPECT_TRUE(console.contains(QStringLiteral("获取量程已再次发送！")));
}
} // namespace

// ---- An unfinished line followed by a new reply after a pause ----------------------------------

namespace {
// A fragment is dropped only if more than 60 ms have passed and the next piece starts with a reply
// code. Both are needed: a late piece without a code can only be the rest of the line, and one
// that follows at once may merely look like a new reply.
struct PieceGap {
    const char* name;
    qint64 gapMs;
    QByteArray next;
    bool joined; // whether the fragment "XN777" is completed by `next`
};

class UnfinishedLine : public DataFixture, public ::testing::WithParamInterface<PieceGap> {};

TEST_P(UnfinishedLine, IsJoinedBackToBackAndDroppedBeforeANewReplyAfterAPause) {
    const PieceGap& c = GetParam();
    feed("TP26.5\r\nXN777");
    clock.advance(c.gapMs);
    feed(c.next);
    if (c.joined) {
        // chopped(2) takes off the CR LF. Joined with PO8.88 the serial number reads 777PO8.88,
        // and no power reading may come out of the same bytes.
        EXPECT_EQ(data->serialNumber, QString::fromLatin1("777" + c.next.chopped(2)));
        EXPECT_EQ(data->powerText, QString());
    } else {
        EXPECT_EQ(data->serialNumber, QString());
        EXPECT_EQ(data->powerText, QStringLiteral("8.88"));
        EXPECT_EQ(data->cacheCount, 1); // the reading is recorded
        EXPECT_TRUE(console.contains(QStringLiteral("unfinished reply line dropped")));
    }
}

// 60 and 61 ms lie on the two sides of the limit, and the limit itself still joins. The piece "12"
// has no code, so even after five seconds it completes the line to 77712.
INSTANTIATE_TEST_SUITE_P(
    Gaps, UnfinishedLine,
    ::testing::Values(PieceGap{"NextReplyAfterAPause", 100, "PO8.88\r\n", false},
                      PieceGap{"NextReplyJustAfterTheLimit", 61, "PO8.88\r\n", false},
                      PieceGap{"PieceAtTheLimit", 60, "PO8.88\r\n", true},
                      PieceGap{"PieceBackToBack", 0, "PO8.88\r\n", true},
                      PieceGap{"SlowPieceWithoutACode", 5000, "12\r\n", true}),
    [](const auto& info) { return std::string(info.param.name); });

// A meter streaming replies through a BLE UART bridge: the byte stream cut into 20-byte pieces,
// delivered back to back, at every offset of the first cut.
TEST_F(Decoder, AStreamCutInto20BytePiecesAtAnyOffsetLosesNoLine) {
    const QByteArray stream = "TP26.5\r\nXN777123456789\r\nPO8.88\r\nMORZA-20H\r\nPO9.99\r\n"
                              "VE1.2.3\r\nPO10.5\r\n";
    // Offsets 0 to 19 are all the ways to lay a 20-byte grid over the stream; 20 would repeat the
    // cuts of 0.
    for (qsizetype offset = 0; offset < 20; ++offset) {
        SCOPED_TRACE(offset);
        Global::reset();
        DataStorage freshStorage(dir.path());
        Data fresh(freshStorage, store, clock);
        qsizetype at = 0;
        // The first piece is as long as the offset, or 20 bytes at offset 0, and the loop step
        // sets the size to 20 after it. The last piece may be shorter, since mid stops at the end
        // of the stream.
        for (qsizetype size = offset == 0 ? 20 : offset; at < stream.size(); size = 20) {
            fresh.update(stream.mid(at, size));
            at += size;
            // 7 ms stay far below the 60 ms after which a pending fragment can be dropped.
            clock.advance(7); // one connection event or so between pieces
        }
        EXPECT_EQ(fresh.serialNumber, QStringLiteral("777123456789"));
        EXPECT_EQ(fresh.model, QStringLiteral("RZA-20H"));
        EXPECT_EQ(fresh.hwVersion, QStringLiteral("1.2.3"));
        // All three readings arrived, and as three are fewer than the ten that empty the cache,
        // cacheText still holds their payloads in order.
        EXPECT_EQ(fresh.avgCount, 3);
        EXPECT_EQ(fresh.cacheText, QStringLiteral("8.88,9.99,10.5,"));
    }
}
} // namespace
