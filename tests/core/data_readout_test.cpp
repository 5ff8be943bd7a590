// The measurement record's readout choice: the reading, statistics, chart and session log in the
// chosen unit and through the correction factor, the reference, and the saved choice.
#include "data_fixture.h"
#include "readout_units.h"
#include "session_log.h"
#include "settings_keys.h"

#include <QDir>
#include <limits>

namespace {

// The tests feed meter lines into the record and compare what comes out in several places. The
// session fixture is the base because the tests that call runs() need the session files; the
// others use only what DataFixture gives.
class DataReadout : public SessionDataFixture {
protected:
    // A reading on display: the refresh divider shows every second one.
    void show(const QByteArray& payload) {
        // Both lines enter the statistics, so one call counts the value twice. As the two are
        // equal, the mean and the extremes stay at that value.
        feedLine("PO" + payload);
        feedLine("PO" + payload);
    }
};

// ---- The reading and its statistics in every unit -----------------------------------------

struct ShownCase {
    const char* name;
    ReadoutUnit unit;
    double factor;
    // Sent after "RA" as the range code. Range 0 ends at 200 mW here, so a payload of 300
    // overflows it.
    const char* range;
    const char* payload;
    const char* display;
    const char* unitLabel;
    const char* statistics; // the mean's text
    friend void PrintTo(const ShownCase& c, std::ostream* out) { *out << c.name; }
};

class ShownReading : public DataReadout, public ::testing::WithParamInterface<ShownCase> {};

// The factor works on the milliwatts first and the unit is applied to the result: 10 mW through a
// factor of 10 is 100 mW, which reads 20.00 dBm.
TEST_P(ShownReading, ReadsInTheChosenUnitThroughTheFactor) {
    const ShownCase& c = GetParam();
    data->setReadoutUnit(c.unit);
    ASSERT_TRUE(data->setCorrectionFactor(c.factor));
    feedLine(QByteArray("RA") + c.range);
    show(c.payload);
    EXPECT_EQ(Global::meter().powerDisplay, QString::fromLatin1(c.display));
    EXPECT_EQ(Global::meter().powerUnit, QString::fromLatin1(c.unitLabel));
    EXPECT_EQ(data->avgPowerText, QString::fromLatin1(c.statistics));
}

// Two rows traced: 2225 mW is 2.225 W and rounds its half away from zero to 2.23; 12.30 mW times
// 100 is 1230 mW and reads 1.230 W. A value without a logarithm, or a ratio without a reference,
// gives dashes. OverFlow replaces only the display: the mean of 300 mW still reads 24.77 dBm.
INSTANTIATE_TEST_SUITE_P(
    Units, ShownReading,
    ::testing::Values(
        ShownCase{"PlainIsTheMetersText", ReadoutUnit::Watt, 1, "3", "12.30", "12.30", "mW",
                  "12.30mW"},
        ShownCase{"PlainWatts", ReadoutUnit::Watt, 1, "3", "2225", "2.23", "W", "2.23W"},
        ShownCase{"FactorInMilliwatts", ReadoutUnit::Watt, 2, "3", "12.30", "24.60", "mW",
                  "24.60mW"},
        ShownCase{"FactorCarriesIntoWatts", ReadoutUnit::Watt, 100, "0", "12.30", "1.230", "W",
                  "1.230W"},
        ShownCase{"Dbm", ReadoutUnit::Dbm, 1, "3", "10", "10.00", "dBm", "10.00dBm"},
        ShownCase{"DbmThroughTheFactor", ReadoutUnit::Dbm, 10, "3", "10", "20.00", "dBm",
                  "20.00dBm"},
        ShownCase{"DbmOfZero", ReadoutUnit::Dbm, 1, "3", "0", "----", "dBm", "----"},
        ShownCase{"DbmOfNegative", ReadoutUnit::Dbm, 1, "3", "-0.02", "----", "dBm", "----"},
        ShownCase{"DbWithoutReference", ReadoutUnit::Db, 1, "3", "10", "----", "dB", "----"},
        ShownCase{"PercentWithoutReference", ReadoutUnit::Percent, 1, "3", "10", "----", "%",
                  "----"},
        // The meter's range decides OverFlow, whatever the unit and the factor.
        ShownCase{"OverFlowInDbm", ReadoutUnit::Dbm, 1, "0", "300", "OverFlow", "-", "24.77dBm"},
        ShownCase{"OverFlowThroughASmallFactor", ReadoutUnit::Watt, 0.001, "0", "300", "OverFlow",
                  "-", "0.30mW"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DataReadout, AChangedUnitShowsTheReadingAndStatisticsAgainAtOnce) {
    showScreen();
    feedLine("RA3");
    show("12.30");
    // Taken once the reading is on display, so the comparison below counts only rebuilds that
    // follow the change of unit.
    const int rebuilds = screen.rebuilds;
    data->setReadoutUnit(ReadoutUnit::Dbm);
    clock.advance(100);
    // 10 × log10(12.30) is 10.90. No new power line came, so the record has to keep the reading
    // itself and not just its text.
    EXPECT_EQ(Global::meter().powerDisplay, QStringLiteral("10.90"));
    EXPECT_EQ(Global::meter().powerUnit, QStringLiteral("dBm"));
    EXPECT_EQ(data->maxPowerText, QStringLiteral("10.90dBm"));
    EXPECT_GT(screen.rebuilds, rebuilds);
    // Back to W/mW: the meter's own text again.
    data->setReadoutUnit(ReadoutUnit::Watt);
    // The clock does not move here: the texts must be right as soon as the call returns.
    EXPECT_EQ(Global::meter().powerDisplay, QStringLiteral("12.30"));
    EXPECT_EQ(Global::meter().powerUnit, QStringLiteral("mW"));
    EXPECT_EQ(data->maxPowerText, QStringLiteral("12.30mW"));
}

// ---- The reference ------------------------------------------------------------------------

TEST_F(DataReadout, TheReferenceIsTheCorrectedReadingOnDisplay) {
    feedLine("RA3");
    ASSERT_TRUE(data->setCorrectionFactor(2));
    show("20");
    // The factor comes before the reference: 20 × 2 = 40 mW. The same reading is therefore exactly
    // 100 % of it.
    ASSERT_EQ(data->setReferenceFromReading(), Data::ReferenceResult::Set);
    EXPECT_EQ(data->readout().referenceMw, 40.0);
    data->setReadoutUnit(ReadoutUnit::Percent);
    EXPECT_EQ(Global::meter().powerDisplay, QStringLiteral("100.00"));
    // 10 × 2 = 20 mW is half the reference, so 50 % here and 10 × log10(0.5) = -3.01 dB below. The
    // earlier 40 mW stays in the statistics as the maximum, 0.00 dB.
    show("10");
    EXPECT_EQ(Global::meter().powerDisplay, QStringLiteral("50.00"));
    EXPECT_EQ(Global::meter().powerUnit, QStringLiteral("%"));
    data->setReadoutUnit(ReadoutUnit::Db);
    EXPECT_EQ(Global::meter().powerDisplay, QStringLiteral("-3.01"));
    EXPECT_EQ(data->minPowerText, QStringLiteral("-3.01dB"));
    EXPECT_EQ(data->maxPowerText, QStringLiteral("0.00dB"));
}

TEST_F(DataReadout, NoReferenceWithoutAReadingAboveZero) {
    // The two refusals differ: NoReading when nothing is on display, NotPositive for a negative
    // reading, to which no ratio in dB could be formed.
    EXPECT_EQ(data->setReferenceFromReading(), Data::ReferenceResult::NoReading);
    feedLine("RA3");
    show("-0.02");
    EXPECT_EQ(data->setReferenceFromReading(), Data::ReferenceResult::NotPositive);
    show("5");
    data->endMeasurementRun(); // the link went down: the readout shows no reading
    EXPECT_EQ(data->setReferenceFromReading(), Data::ReferenceResult::NoReading);
    // None of the refused attempts may leave a reference behind, neither in memory nor in the
    // store.
    EXPECT_EQ(data->readout().referenceMw, std::nullopt);
    EXPECT_FALSE(store.read(settings::kReadoutReference).has_value());
}

// ---- The factor beyond the readout --------------------------------------------------------

TEST_F(DataReadout, TheFactorReachesStatisticsChartAndSessionLogButNotTheRecordingFile) {
    feedLine("RA3");
    feedLine("WA0650");
    ASSERT_TRUE(data->setCorrectionFactor(2));
    // Single lines, not show(): the chart, the statistics, the cached text and the log take both
    // of them, although the display shows every second one.
    feedLine("PO1.25");
    feedLine("PO2.50");
    EXPECT_EQ(data->powerPointsDy, (QList<double>{2.5, 5.0}));
    EXPECT_EQ(Global::meter().maxPointDy, 5.0);
    EXPECT_EQ(data->minPower, 2.5);
    EXPECT_EQ(data->maxPower, 5.0);
    EXPECT_EQ(data->avgPowerText, QStringLiteral("3.75mW"));
    // The cache keeps the meter's own texts: 1.25 stays 1.25 while the chart got 2.5.
    EXPECT_EQ(data->cacheText, QStringLiteral("1.25,2.50,"));
    data->endMeasurementRun();
    const QList<QByteArray> files = runs();
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(files[0].startsWith("# KORVA Laser Power Meter session log\n"));
    EXPECT_TRUE(files[0].contains(
        "\ntime_utc,elapsed_s,power_mW,range,wavelength_nm,power_raw_mW,correction_factor\n"));
    // A row holds the corrected power, range, wavelength, raw text and factor: 1.25 × 2 = 2.5. The
    // raw column keeps the meter's digits (2.50), the corrected one is written as a plain number
    // (5).
    EXPECT_TRUE(files[0].contains(",2.5,3,650,1.25,2\n"));
    EXPECT_TRUE(files[0].contains(",5,3,650,2.50,2\n# energy_J: "));
}

// A run begun at factor 1 logs five columns. Another factor needs two more, which cannot join a
// header already written, so the later rows go to a second file.
TEST_F(DataReadout, AFactorSetDuringARunStartsAFileWithTheFactorColumns) {
    feedLine("RA3");
    feedLine("WA0650");
    feedLine("PO1.25");
    ASSERT_TRUE(data->setCorrectionFactor(0.5));
    feedLine("PO1.25");
    // Back to 1 in that file: the columns stay, the factor says 1.
    ASSERT_TRUE(data->setCorrectionFactor(1));
    feedLine("PO1.25");
    data->endMeasurementRun();
    const QList<QByteArray> files = runs();
    // Two, not three: going back to factor 1 opens no further file.
    ASSERT_EQ(files.size(), 2);
    const QByteArray& plain = files[0].contains(",0.5,") ? files[1] : files[0];
    const QByteArray& corrected = files[0].contains(",0.5,") ? files[0] : files[1];
    EXPECT_TRUE(plain.contains("\ntime_utc,elapsed_s,power_mW,range,wavelength_nm\n"));
    // Each file closes with the energy of the run so far.
    EXPECT_TRUE(plain.contains(",1.25,3,650\n# energy_J: "));
    EXPECT_TRUE(corrected.contains(",0.625,3,650,1.25,0.5\n"));
    EXPECT_TRUE(corrected.contains(",1.25,3,650,1.25,1\n# energy_J: "));
}

TEST_F(DataReadout, AnInvalidFactorChangesNothing) {
    ASSERT_TRUE(data->setCorrectionFactor(4));
    // Zero, a negative, a value beyond the upper limit and a NaN are each refused. NaN needs its
    // own case because every ordering comparison with it is false, so a check that only looks for
    // values outside the limits would let it pass.
    for (const double bad : {0.0, -1.0, 1e7, std::numeric_limits<double>::quiet_NaN()})
        EXPECT_FALSE(data->setCorrectionFactor(bad));
    // A refused factor must not reach the store either, or the next start would load it.
    EXPECT_EQ(data->readout().factor, 4.0);
    EXPECT_EQ(store.read(settings::kCorrectionFactor), QStringLiteral("4"));
    EXPECT_TRUE(console.contains(QStringLiteral("correction factor")));
}

// ---- Saved settings -----------------------------------------------------------------------

TEST_F(DataReadout, TheChoiceHoldsAtTheNextStartAndRestoreDefaultEndsIt) {
    feedLine("RA3");
    show("8");
    data->setReadoutUnit(ReadoutUnit::Dbm);
    ASSERT_TRUE(data->setCorrectionFactor(0.25));
    // The 8 mW already on display goes through the new factor without another line, so the
    // reference is 8 × 0.25 = 2 mW.
    ASSERT_EQ(data->setReferenceFromReading(), Data::ReferenceResult::Set);
    // With the global state cleared, the unit found there after the restart can only come from the
    // new start. `data` refers to the program's own pointer, so it follows that pointer if the
    // restart changes it.
    Global::reset();
    program.restart();
    EXPECT_EQ(data->readout(), (ReadoutChoice{ReadoutUnit::Dbm, 0.25, 2.0}));
    EXPECT_EQ(Global::meter().powerUnit, QStringLiteral("dBm"));
    // The chart draws in the saved unit from the start, before any reading.
    EXPECT_EQ(Global::meter().coordinate.scale.unit, ReadoutUnit::Dbm);

    feedLine("RA3");
    show("8");
    data->restoreReadoutDefaults();
    EXPECT_EQ(data->readout(), ReadoutChoice{});
    EXPECT_EQ(Global::meter().powerDisplay, QStringLiteral("8"));
    EXPECT_EQ(Global::meter().powerUnit, QStringLiteral("mW"));
    EXPECT_EQ(Global::meter().coordinate.scale.unit, ReadoutUnit::Watt);
    // Restoring removes the saved keys instead of writing default values into them.
    for (const QString& key :
         {settings::kReadoutUnit, settings::kCorrectionFactor, settings::kReadoutReference})
        EXPECT_FALSE(store.read(key).has_value()) << key.toStdString();
}

} // namespace
