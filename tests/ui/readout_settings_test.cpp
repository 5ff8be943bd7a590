// The readout rows of the device screen: the unit, the reference and the correction factor reach
// the home reading, its statistics and the session log; Restore Default ends them.
#include "screens/chart_reading_row.h"
#include "screens/reading_line.h"
#include "screens/readout_settings.h"
#include "settings_keys.h"
#include "settings_screens_fixture.h"

#include <QDir>
#include <QLineEdit>
#include <QTest>

namespace uitest {
namespace {

// Meter lines are fed into the data object as text, the readout rows are operated by clicks and
// key presses, and the result is read back where it arrives: the home labels, the chart, the
// settings store and the session log file. SetUp gives the data a range and a wavelength first, so
// that a reading fed later has both. Helpers that return a screen's content also switch to that
// screen, so the order of calls decides which page is showing.
class ReadoutRows : public SettingsScreensFixture {
protected:
    void SetUp() override {
        SettingsScreensFixture::SetUp();
        // These two lines supply the 3 and the 650 that end up in the logged row checked further
        // down.
        feedLine("RA3");
        feedLine("WA0650");
    }
    void TearDown() override { SettingsScreensFixture::TearDown(); }
    void feedLine(const QByteArray& line) { data->update(line + "\r\n"); }
    // A reading on display: the refresh divider shows every second one.
    void show(const QByteArray& payload) {
        feedLine("PO" + payload);
        feedLine("PO" + payload);
    }
    ReadoutSettings& readoutRows() { return *showDeviceInfo().readoutSettings(); }
    // The field is cleared first because key clicks insert into the text already there; Return
    // then commits it. With an empty text no characters are sent, and Return commits an empty
    // field.
    static void typeFactor(ReadoutSettings& rows, const QString& text) {
        rows.factorEdit()->clear();
        QTest::keyClicks(rows.factorEdit(), text);
        QTest::keyClick(rows.factorEdit(), Qt::Key_Return);
    }
    // The home screen's reading and unit as the user sees them.
    [[nodiscard]] QString homeReading() {
        // This leaves the home page showing, so checks with isVisible() on the readout rows belong
        // before it. The labels are joined without a separator: the space in "12.30 mW" is part of
        // a label's text.
        HomePage& home = showHome();
        return home.readingLine()->reading()->text() + home.readingLine()->unit()->text();
    }
    [[nodiscard]] QByteArray sessionFile() const {
        // The file is read through a handle of its own, so rows still buffered by the log are
        // missing until flush(). A file that can't be opened gives an empty array, which fails the
        // content checks.
        QFile file(program.sessionLog->filePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

TEST_F(ReadoutRows, ChoosingDbmChangesTheHomeReadingAndTheChartsCurrentRow) {
    show("12.30");
    EXPECT_EQ(homeReading(), QStringLiteral("12.30 mW"));
    ReadoutSettings& rows = readoutRows();
    rows.unitButton(ReadoutUnit::Dbm)->click();
    EXPECT_TRUE(rows.unitButton(ReadoutUnit::Dbm)->isChecked());
    EXPECT_FALSE(rows.unitButton(ReadoutUnit::Watt)->isChecked());
    EXPECT_EQ(store.read(settings::kReadoutUnit), QStringLiteral("dBm"));

    // 10 * log10(12.30) = 10.899, shown with two decimals as 10.90. No new reading is fed after
    // the unit button, so the one on display must be converted.
    EXPECT_EQ(homeReading(), QStringLiteral("10.90 dBm"));
    // Min, Max and Avg in the chosen unit.
    for (int index = 0; index < 3; ++index)
        EXPECT_TRUE(statisticsOf(*screen)->value(index)->text().startsWith("10.90dBm"))
            << statisticsOf(*screen)->value(index)->text().toStdString();
    Chart& chart = showChart();
    EXPECT_EQ(chart.readingRow()->reading()->text(), QStringLiteral("10.90"));
    // The chart stays in power: its points are the readings in mW.
    EXPECT_EQ(data->powerPointsDy.last(), 12.3);
}

TEST_F(ReadoutRows, TheFactorChangesTheReadingAndTheSessionLogKeepsTheRawValueAndFactor) {
    ReadoutSettings& rows = readoutRows();
    // The factor is set before the reading is fed, so the logged row carries it.
    typeFactor(rows, QStringLiteral("2"));
    EXPECT_TRUE(rows.message()->isHidden());
    EXPECT_EQ(data->readout().factor, 2.0);
    EXPECT_EQ(store.read(settings::kCorrectionFactor), QStringLiteral("2"));

    show("12.30");
    EXPECT_EQ(homeReading(), QStringLiteral("24.60 mW"));
    EXPECT_EQ(data->maxPowerText, QStringLiteral("24.60mW"));
    program.sessionLog->flush();
    const QByteArray file = sessionFile();
    // The leading newline requires the column names to be a whole line with something above it,
    // not the first line of the file.
    EXPECT_TRUE(file.contains(
        "\ntime_utc,elapsed_s,power_mW,range,wavelength_nm,power_raw_mW,correction_factor\n"))
        << file.toStdString();
    // The end of the row, in column order: 12.30 * 2 = 24.6 as the corrected power, range 3,
    // wavelength 650, the raw power with the digits the meter sent, and the factor 2.
    EXPECT_TRUE(file.endsWith(",24.6,3,650,12.30,2\n")) << file.toStdString();
}

// A factor typed into the field: applied, or refused with the one in force back in the field.
struct FactorInput {
    const char* name;
    const char* typed;
    double factor; // in force afterwards
    // The field is rewritten in plain form after a valid entry: "2.5e-3" becomes "0.0025".
    const char* field;
    bool refused;
    friend void PrintTo(const FactorInput& c, std::ostream* out) { *out << c.name; }
};

class FactorField : public ReadoutRows, public ::testing::WithParamInterface<FactorInput> {};

TEST_P(FactorField, AppliesAValidFactorAndRevertsAnythingElse) {
    const FactorInput& c = GetParam();
    ReadoutSettings& rows = readoutRows();
    // Starting from 4 rather than the default 1 tells a revert to the factor in force from a reset
    // to the default.
    typeFactor(rows, QStringLiteral("4"));
    typeFactor(rows, QString::fromLatin1(c.typed));
    EXPECT_EQ(data->readout().factor, c.factor);
    EXPECT_EQ(rows.factorEdit()->text(), QString::fromLatin1(c.field));
    EXPECT_EQ(rows.message()->isVisible(), c.refused);
    EXPECT_EQ(rows.message()->text(),
              c.refused ? QStringLiteral("The factor must be a number from 0.000001 to 1000000.")
                        : QString());
}

INSTANTIATE_TEST_SUITE_P(Texts, FactorField,
                         ::testing::Values(FactorInput{"Half", "0.5", 0.5, "0.5", false},
                                           FactorInput{"Exponent", "2.5e-3", 0.0025, "0.0025",
                                                       false},
                                           FactorInput{"Zero", "0", 4, "4", true},
                                           FactorInput{"Negative", "-2", 4, "4", true},
                                           FactorInput{"TooLarge", "2e6", 4, "4", true},
                                           FactorInput{"NoNumber", "abc", 4, "4", true},
                                           FactorInput{"Empty", "", 4, "4", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ReadoutRows, SetReferenceTakesTheReadingOnDisplayOrSaysWhyNot) {
    ReadoutSettings& rows = readoutRows();
    // Nothing has been fed but range and wavelength, so there is no power to take.
    rows.setReferenceButton()->click();
    EXPECT_TRUE(rows.message()->isVisible());
    EXPECT_EQ(rows.message()->text(), QStringLiteral("No reading to take as the reference."));
    EXPECT_EQ(rows.referenceValue()->text(), QStringLiteral("none"));

    show("20");
    rows.setReferenceButton()->click();
    EXPECT_TRUE(rows.message()->isHidden());
    EXPECT_EQ(rows.referenceValue()->text(), QStringLiteral("20.00 mW"));
    // The reference of 20 mW is already set, so the next reading of 5 mW shows as 5 / 20 = 25 %.
    rows.unitButton(ReadoutUnit::Percent)->click();
    show("5");
    EXPECT_EQ(homeReading(), QStringLiteral("25.00 %"));
}

TEST_F(ReadoutRows, RestoreDefaultGoesBackToWattsFactorOneAndNoReference) {
    show("20");
    DeviceInfo& info = showDeviceInfo();
    ReadoutSettings& rows = *info.readoutSettings();
    // Unit, factor and reference all leave their defaults here, so a restore that forgets one of
    // them is noticed.
    rows.unitButton(ReadoutUnit::Db)->click();
    typeFactor(rows, QStringLiteral("3"));
    rows.setReferenceButton()->click();
    // Without a reference at this point, the "none" expected after the restore would prove
    // nothing.
    ASSERT_TRUE(data->readout().referenceMw.has_value());

    info.restoreButton()->click();

    EXPECT_EQ(data->readout(), ReadoutChoice{});
    EXPECT_TRUE(rows.unitButton(ReadoutUnit::Watt)->isChecked());
    EXPECT_FALSE(rows.unitButton(ReadoutUnit::Db)->isChecked());
    EXPECT_EQ(rows.factorEdit()->text(), QStringLiteral("1"));
    EXPECT_EQ(rows.referenceValue()->text(), QStringLiteral("none"));
    // Restoring removes the saved keys; writing the default values into the store would fail here.
    EXPECT_TRUE(store.isEmpty());
    // With the defaults back the meter's own digits show, "20" as fed, not the "20.00" that a set
    // reference is written with.
    EXPECT_EQ(homeReading(), QStringLiteral("20 mW"));
}

TEST_F(ReadoutRows, SpeaksChinese) {
    // The language is loaded before the screen is shown, and no language change event is sent.
    S::load(QStringLiteral("zh"));
    ReadoutSettings& rows = readoutRows();
    EXPECT_EQ(rows.heading()->text(), QStringLiteral("读数"));
    // Row 2 is the correction factor's, and its five leading spaces are part of the expected text.
    EXPECT_EQ(rows.rowLabel(2)->text(), QStringLiteral("     校正系数:"));
    EXPECT_EQ(rows.setReferenceButton()->text(), QStringLiteral("设为参考"));
    EXPECT_EQ(rows.referenceValue()->text(), QStringLiteral("无"));
}

} // namespace
} // namespace uitest
