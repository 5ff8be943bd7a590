// The readout's averaging on the screens: the "avg" marker beside the readout of the home, chart
// and tuning screens while it is on, nothing while off, and the device screen's row that sets it.
#include "controls.h"
#include "reading_average.h"
#include "screens/averaging_setting.h"
#include "screens/chart_reading_row.h"
#include "screens/reading_line.h"
#include "screens/readout_settings.h"
#include "screens/tuning_page.h"
#include "settings_keys.h"
#include "settings_screens_fixture.h"
#include "widgets/averaging_marker.h"
#include "widgets/rounded_button.h"
#include "widgets/tuning_bar.h"

#include <QLineEdit>
#include <QTest>

namespace uitest {
namespace {

class Averaging : public SettingsScreensFixture {
protected:
    // The base fixture must be set up first, since feeding needs the data object. The range line
    // comes before any reading so that the bars have a full scale.
    void SetUp() override {
        SettingsScreensFixture::SetUp();
        feedLine("RA3");
    }
    void feedLine(const QByteArray& line) { data->update(line + "\r\n"); }
    // The marker of the readout of page `index`, shown as a window of `size`.
    AveragingMarker* markerOf(int index, QSize size = QSize(1152, 864)) {
        // Looked up afresh on each call, as the marker belongs to the page just shown. The index
        // must be one of the three in kPages: whatever is neither home nor chart is taken for the
        // tuning page.
        ScreenFrame& page = showPage(index, size);
        if (auto* home = qobject_cast<HomePage*>(&page))
            return home->readingLine()->averagingMarker();
        if (auto* chart = qobject_cast<Chart*>(&page))
            return chart->readingRow()->averagingMarker();
        return qobject_cast<TuningPage*>(&page)->averagingMarker();
    }
    // Selecting everything first makes the typed text replace the old value instead of joining it;
    // Return then commits it.
    static void type(QLineEdit* field, const QString& text) {
        field->selectAll();
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
    }
};

const int kPages[] = {HomePageIndex, ChartPageIndex, TuningPageIndex};

TEST_F(Averaging, NoMarkerWhileOff) {
    for (const int page : kPages)
        EXPECT_FALSE(markerOf(page)->isVisible()) << pageName(page);
}

struct MarkerCase {
    const char* name;
    const char* language;
    AveragingWindow window;
    const char* text;
    // Lets a failing case print its name instead of the raw bytes of the struct.
    friend void PrintTo(const MarkerCase& c, std::ostream* out) { *out << c.name; }
};

class AveragingMarkers : public Averaging, public ::testing::WithParamInterface<MarkerCase> {};

TEST_P(AveragingMarkers, ShowBesideTheReadoutOnEveryScreen) {
    const MarkerCase& c = GetParam();
    // Loaded before the pages are shown, so they come up in the language of the case.
    S::load(QString::fromLatin1(c.language));
    ASSERT_TRUE(program.controls->setAveraging(c.window).done());
    // The small window is the hard one: the longest text, "avg 3600 s", must still fit beside the
    // readout there.
    for (const QSize size : {QSize(1152, 864), QSize(800, 600)}) {
        for (const int page : kPages) {
            AveragingMarker* marker = markerOf(page, size);
            EXPECT_TRUE(marker->isVisible()) << pageName(page);
            EXPECT_EQ(marker->text(), QString::fromUtf8(c.text)) << pageName(page);
            // Whole inside the screen and its line.
            const QRect onScreen(marker->mapTo(screen.get(), QPoint(0, 0)), marker->size());
            EXPECT_TRUE(screen->rect().contains(onScreen)) << pageName(page);
            // A widget's geometry is already in its parent's coordinates, so this needs no
            // mapping, unlike the check against the whole screen.
            EXPECT_TRUE(marker->parentWidget()->rect().contains(marker->geometry()))
                << pageName(page);
        }
    }
}

// The case name becomes part of the test's name, so it must be unique and made of letters and
// digits only.
INSTANTIATE_TEST_SUITE_P(
    Windows, AveragingMarkers,
    ::testing::Values(
        MarkerCase{"Readings", "en", AveragingWindow::lastReadings(10), "avg 10"},
        MarkerCase{"Seconds", "en", AveragingWindow::lastSeconds(5), "avg 5 s"},
        MarkerCase{"LongestInEnglish", "en", AveragingWindow::lastSeconds(3600), "avg 3600 s"},
        MarkerCase{"ReadingsInChinese", "zh", AveragingWindow::lastReadings(1000), "平均 1000"},
        MarkerCase{"SecondsInChinese", "zh", AveragingWindow::lastSeconds(0.5), "平均 0.5 秒"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Averaging, TheHomeAndTuningReadoutsShowTheMeanAndThePeakEveryReading) {
    // With a window of two, 40 and 60 give a mean of 50, which the readouts show. The bars follow
    // the mean too: 50 of 200 mW is 0.25. The peak takes single readings, so it is 60 and not 50.
    ASSERT_TRUE(program.controls->setAveraging(AveragingWindow::lastReadings(2)).done());
    for (const char* payload : {"40.00", "60.00"})
        feedLine(QByteArray("PO") + payload);
    HomePage& home = showHome();
    EXPECT_EQ(home.readingLine()->reading()->text(), QStringLiteral("50.00"));
    EXPECT_DOUBLE_EQ(home.progress()->bar()->fraction(), 0.25);
    TuningPage& tuning = *qobject_cast<TuningPage*>(&showPage(TuningPageIndex));
    EXPECT_EQ(tuning.reading()->text(), QStringLiteral("50.00"));
    EXPECT_DOUBLE_EQ(tuning.bar()->fraction(), 0.25);
    EXPECT_EQ(tuning.peakValue()->text(), QStringLiteral("60.00 mW"));
}

TEST_F(Averaging, TheDeviceScreensRowSetsAndSavesTheWindow) {
    AveragingSetting& row = *showDeviceInfo().readoutSettings()->averaging();
    EXPECT_TRUE(row.button(AveragingSetting::Off)->isChecked());
    EXPECT_FALSE(row.valueEdit()->isEnabled());

    row.button(AveragingSetting::Readings)->click();
    // Choosing a kind applies a starting value at once, here 10 readings, before anything is
    // typed.
    EXPECT_EQ(program.controls->averaging(), AveragingWindow::lastReadings(10));
    EXPECT_EQ(row.valueEdit()->text(), QStringLiteral("10"));
    type(row.valueEdit(), QStringLiteral("25"));
    EXPECT_EQ(program.controls->averaging(), AveragingWindow::lastReadings(25));
    EXPECT_EQ(store.read(settings::kReadoutAveraging), QStringLiteral("count:25"));
    EXPECT_TRUE(row.message()->isHidden());

    // Out of the limits: nothing changes, and the row says why.
    type(row.valueEdit(), QStringLiteral("1001"));
    // 1001 is just past the limit, as the marker cases above accept 1000. The refused entry is
    // dropped and the field goes back to the 25 in force.
    EXPECT_EQ(program.controls->averaging(), AveragingWindow::lastReadings(25));
    EXPECT_FALSE(row.message()->isHidden());
    EXPECT_EQ(row.message()->text(), S::current().averagingCountInvalid());
    EXPECT_EQ(row.valueEdit()->text(), QStringLiteral("25"));

    row.button(AveragingSetting::Seconds)->click();
    // Changing the kind also clears the complaint about the earlier entry.
    EXPECT_TRUE(row.message()->isHidden());
    EXPECT_EQ(program.controls->averaging(), AveragingWindow::lastSeconds(5));
    // A comma is accepted as the decimal sign, so "2,5" means 2.5 seconds.
    type(row.valueEdit(), QStringLiteral("2,5"));
    EXPECT_EQ(program.controls->averaging(), AveragingWindow::lastSeconds(2.5));
    type(row.valueEdit(), QStringLiteral("0.01"));
    EXPECT_EQ(row.message()->text(), S::current().averagingSecondsInvalid());
    EXPECT_EQ(program.controls->averaging(), AveragingWindow::lastSeconds(2.5));

    // Readings again starts with the count taken before.
    row.button(AveragingSetting::Readings)->click();
    EXPECT_EQ(program.controls->averaging(), AveragingWindow::lastReadings(25));
    row.button(AveragingSetting::Off)->click();
    EXPECT_EQ(program.controls->averaging(), AveragingWindow::off());
    // Off is saved by removing the key, so a store with no entry and averaging switched off are
    // the same state.
    EXPECT_FALSE(store.read(settings::kReadoutAveraging).has_value());
    EXPECT_FALSE(row.valueEdit()->isEnabled());
}

} // namespace
} // namespace uitest
