// The readout's averaging in the measurement record and the control layer: the readout shows
// the mean, everything else every reading; the window is checked, noted and saved.
#include "controls.h"
#include "data_fixture.h"
#include "settings_keys.h"

#include <functional>
#include <limits>

namespace {

class DataAveraging : public SessionDataFixture {
public:
    // One power line, 100 ms after the one before (the meter's 10 readings/s).
    void reading(const QByteArray& payload) {
        // The time moves before the line is fed, so readings in a time window carry different
        // times.
        clock.advance(100);
        feedLine("PO" + payload);
    }
    Controls& controls() { return *program.controls; }
    Data& record() { return *data; }
    DataStorage& recording() { return *storage; }
    void wait(qint64 milliseconds) { clock.advance(milliseconds); }
};

// ---- What the readout shows ---------------------------------------------------------------

struct ShownCase {
    const char* name;
    AveragingWindow window;
    const char* range;
    std::vector<const char*> payloads; // the readout refreshes at every second one
    const char* display;
    const char* unit;
    // A friend defined inside the struct is found by argument lookup, so GoogleTest prints the
    // case name and not raw bytes.
    friend void PrintTo(const ShownCase& c, std::ostream* out) { *out << c.name; }
};

class AveragedReadout : public DataAveraging, public ::testing::WithParamInterface<ShownCase> {};

TEST_P(AveragedReadout, ShowsTheMeanWithTheMetersDecimals) {
    const ShownCase& c = GetParam();
    // Set before the first reading, so that the whole series falls under this window.
    ASSERT_TRUE(controls().setAveraging(c.window).done());
    feedLine(QByteArray("RA") + c.range);
    for (const char* payload : c.payloads)
        reading(payload);
    EXPECT_EQ(Global::meter().powerDisplay, QString::fromLatin1(c.display));
    EXPECT_EQ(Global::meter().powerUnit, QString::fromLatin1(c.unit));
}

const auto kLast3 = AveragingWindow::lastReadings(3);

// The mean keeps the decimals the meter sent: (12.40 + 12.50 + 12.70) / 3 = 12.533 shows as 12.53,
// and 150.5 from whole numbers as 151. From 1000 mW up the readout's own unit change still
// applies, so 1551 mW reads 1.551 W. The 0.2 s window holds only 5.00 and 8.00, as the reading
// exactly 0.2 s old has dropped out. An over-range reading shows OverFlow and empties the window:
// 150 and 160 give 155, where keeping the 100 would give 137.
INSTANTIATE_TEST_SUITE_P(
    Readouts, AveragedReadout,
    ::testing::Values(
        ShownCase{"Off", AveragingWindow::off(), "3", {"12.30", "12.45"}, "12.45", "mW"},
        ShownCase{"TwoDecimals", kLast3, "3", {"12.30", "12.40"}, "12.35", "mW"},
        // Shown at the fourth reading: the last three of them.
        ShownCase{"LastThreeAtTheRefresh",
                  kLast3,
                  "3",
                  {"12.30", "12.40", "12.50", "12.70"},
                  "12.53",
                  "mW"},
        ShownCase{"NoDecimals", kLast3, "3", {"150", "151"}, "151", "mW"},
        ShownCase{"WattsAsTheReadoutWritesThem", kLast3, "3", {"1500", "1602"}, "1.551", "W"},
        ShownCase{"OneReadingIsTheMetersText",
                  AveragingWindow::lastReadings(1),
                  "3",
                  {"12.30", "12.345"},
                  "12.345",
                  "mW"},
        ShownCase{"TheLastSecond",
                  AveragingWindow::lastSeconds(0.2),
                  "3",
                  {"1.00", "3.00", "5.00", "8.00"},
                  "6.50",
                  "mW"},
        ShownCase{"OverRangeShowsOverFlow", kLast3, "0", {"12.30", "300"}, "OverFlow", "-"},
        ShownCase{
            "AfterOverRangeANewMean", kLast3, "0", {"100", "300", "150", "160"}, "155", "mW"}),
    [](const auto& info) { return std::string(info.param.name); });

// Something between two readings of the same window: the mean after it holds only the readings
// that followed.
struct BreakCase {
    const char* name;
    std::function<void(DataAveraging&)> between;
    friend void PrintTo(const BreakCase& c, std::ostream* out) { *out << c.name; }
};

class AveragingBreak : public DataAveraging, public ::testing::WithParamInterface<BreakCase> {};

TEST_P(AveragingBreak, StartsTheMeanAfresh) {
    // Ten readings are more than the test feeds, so nothing leaves the window by age; only the
    // event in between can remove the first four.
    ASSERT_TRUE(controls().setAveraging(AveragingWindow::lastReadings(10)).done());
    feedLine("RA3");
    // Their mean is 60 / 4 = 15. If they outlived the event, 30 and 40 would bring the mean to 130
    // / 6, about 21.7, and not to 35.
    for (const char* payload : {"10", "20", "10", "20"})
        reading(payload);
    EXPECT_EQ(Global::meter().powerDisplay, QStringLiteral("15"));
    GetParam().between(*this);
    reading("30");
    reading("40");
    EXPECT_EQ(Global::meter().powerDisplay, QStringLiteral("35"));
}

INSTANTIATE_TEST_SUITE_P(
    Events, AveragingBreak,
    ::testing::Values(BreakCase{"Hold",
                                [](DataAveraging& t) {
                                    // The 99 arrives during Hold and must not enter the new mean
                                    // either; with 30 and 40 it would give about 56.
                                    t.controls().setHold(true);
                                    t.reading("99");
                                    t.controls().setHold(false);
                                }},
                      BreakCase{"LostLink",
                                [](DataAveraging& t) {
                                    t.record().interruptMeasurementRun();
                                    t.recording().createPointDataFile(); // the link is back
                                }},
                      BreakCase{"NewRun",
                                [](DataAveraging& t) { t.controls().clearStatisticsAndChart(); }},
                      // Twenty usual intervals without a reading.
                      BreakCase{"Pause", [](DataAveraging& t) { t.wait(2000); }}),
    [](const auto& info) { return std::string(info.param.name); });

// The four readings fill the window exactly, 12 / 4 = 3.00. The maximum stays at 6.0, although no
// displayed mean came near it.
TEST_F(DataAveraging, EverythingButTheReadoutKeepsEveryReading) {
    ASSERT_TRUE(controls().setAveraging(AveragingWindow::lastReadings(4)).done());
    feedLine("RA3");
    feedLine("WA0650");
    for (const char* payload : {"1.00", "2.00", "3.00", "6.00"})
        reading(payload);
    EXPECT_EQ(Global::meter().powerDisplay, QStringLiteral("3.00"));
    EXPECT_EQ(data->minPower, 1.0);
    EXPECT_EQ(data->maxPower, 6.0);
    EXPECT_EQ(data->avgCount, 4);
    EXPECT_EQ(data->cacheText, QStringLiteral("1.00,2.00,3.00,6.00,"));
    // The run is ended before its file is read back.
    data->endMeasurementRun();
    const QList<QByteArray> files = runs();
    ASSERT_EQ(files.size(), 1);
    // The rows end in the power text as received, the range 3 and the wavelength, where 0650 is
    // written as 650. Timestamps come earlier in the row and are left out of the comparison.
    for (const char* row : {",1.00,3,650\n", ",2.00,3,650\n", ",3.00,3,650\n", ",6.00,3,650\n"})
        EXPECT_TRUE(files[0].contains(row)) << row << "\n" << files[0].toStdString();
}

// ---- The control layer --------------------------------------------------------------------

struct BadWindowCase {
    const char* name;
    AveragingWindow window;
    friend void PrintTo(const BadWindowCase& c, std::ostream* out) { *out << c.name; }
};

class AveragingOutOfRange : public DataAveraging,
                            public ::testing::WithParamInterface<BadWindowCase> {};

TEST_P(AveragingOutOfRange, ChangesNothingAndSaysWhy) {
    // A valid window is set first, so a refusal has something to preserve; starting from off, a
    // wrong reset to off would go unnoticed.
    ASSERT_TRUE(controls().setAveraging(AveragingWindow::lastReadings(10)).done());
    EXPECT_EQ(controls().setAveraging(GetParam().window).outcome, Controls::Outcome::OutOfRange);
    EXPECT_EQ(controls().averaging(), AveragingWindow::lastReadings(10));
    // The store is checked as well as the window in use, since a refused value saved by mistake
    // would only show at the next start.
    EXPECT_EQ(store.read(settings::kReadoutAveraging), QStringLiteral("count:10"));
    EXPECT_TRUE(console.contains(QStringLiteral("is outside 1 to 1000 readings or 0.1 to 3600 s")));
}

// Windows can be built with any value, and the limits are applied by setAveraging. The last case
// matters because comparisons with NaN are false: a check that only asks whether a value is below
// the minimum or above the maximum would let it through.
INSTANTIATE_TEST_SUITE_P(
    Windows, AveragingOutOfRange,
    ::testing::Values(BadWindowCase{"NoReadings", AveragingWindow::lastReadings(0)},
                      BadWindowCase{"TooManyReadings", AveragingWindow::lastReadings(1001)},
                      BadWindowCase{"TooShort", AveragingWindow::lastSeconds(0.05)},
                      BadWindowCase{"TooLong", AveragingWindow::lastSeconds(3600.5)},
                      BadWindowCase{
                          "NoTime",
                          AveragingWindow::lastSeconds(std::numeric_limits<double>::quiet_NaN())}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DataAveraging, OffByDefaultSavedNotedAndRestoredAtTheNextStart) {
    EXPECT_EQ(controls().averaging(), AveragingWindow::off());
    NoteWatch watch;
    auto watching = data->readings().subscribe(watch);
    EXPECT_TRUE(controls().setAveraging(AveragingWindow::lastSeconds(5)).done());
    EXPECT_EQ(store.read(settings::kReadoutAveraging), QStringLiteral("seconds:5"));
    EXPECT_EQ(watch.notes, QStringList{QStringLiteral("command: averaging=seconds:5")});
    // Dropped here so that no subscription taken before the restart is carried across it.
    watching.reset();

    // Clears the shared state, so what the restarted program reports must come from the store.
    Global::reset();
    program.restart();
    EXPECT_EQ(controls().averaging(), AveragingWindow::lastSeconds(5));
    EXPECT_TRUE(controls().setAveraging(AveragingWindow::off()).done());
    // Off is saved by removing the entry, which is also how a store with no choice reads.
    EXPECT_FALSE(store.read(settings::kReadoutAveraging).has_value());
}

// The text is well formed, but 5000 is above the limit of 1000. It is not cut down to the nearest
// valid window: averaging stays off and the console names the setting.
TEST_F(DataAveraging, AnUnusableSavedWindowIsOff) {
    store.write(settings::kReadoutAveraging, QStringLiteral("count:5000"));
    Global::reset();
    program.restart();
    EXPECT_EQ(controls().averaging(), AveragingWindow::off());
    EXPECT_TRUE(console.contains(QStringLiteral("readoutAveraging")));
}

// Both the window in use and its saved entry must go, or the next start would bring the seven
// readings back.
TEST_F(DataAveraging, RestoreDefaultTurnsItOff) {
    ASSERT_TRUE(controls().setAveraging(AveragingWindow::lastReadings(7)).done());
    EXPECT_TRUE(controls().restoreDefaults());
    EXPECT_EQ(controls().averaging(), AveragingWindow::off());
    EXPECT_FALSE(store.read(settings::kReadoutAveraging).has_value());
}

} // namespace
