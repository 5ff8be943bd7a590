// Freezing the chart screen: the view stays where it was while the readings go on reaching the
// session log and the live series; Space, the corner button and a double-click switch between
// the frozen and the live view; the export buttons write their files.
#include "chart/chart_canvas.h"
#include "chart/chart_explorer.h"
#include "chart/coordinate_system.h"
#include "chart_screen_fixture.h"
#include "global.h"
#include "histogram_pixels.h"
#include "live_series.h"
#include "screens/chart_freeze.h"
#include "widgets/chart_export_bar.h"
#include "widgets/icon_button.h"

#include <QFile>
#include <QImage>
#include <QTest>
#include <string>

namespace uitest {
namespace {

class ChartFreezing : public ChartScreenFixture {
protected:
    // The screen goes first, before the fixture takes down what the screen works with.
    void TearDown() override {
        screen.reset();
        ChartScreenFixture::TearDown();
    }
    // The reading rows of the session log on disk.
    [[nodiscard]] qsizetype sessionRows() const {
        // Rows may still be waiting in memory; without the flush the file could be short of the
        // newest ones.
        program.sessionLog->flush();
        QFile file(program.sessionLog->filePath());
        // No count can be -1, so a file that does not open fails the comparisons and is not taken
        // for an empty log.
        if (!file.open(QIODevice::ReadOnly))
            return -1;
        qsizetype rows = 0;
        // Counts what is left after the comment lines, the column header and the empty piece
        // behind the last line end. Each test is a bool, so a reading adds 1 and other lines add
        // 0.
        for (const QByteArray& line : file.readAll().split('\n'))
            rows += !line.isEmpty() && !line.startsWith('#') && !line.startsWith("time_utc");
        return rows;
    }
    [[nodiscard]] const PowerSeries& live() const { return program.liveSeries->series(); }
};

// Freezing must stop the view and nothing else. The visible span is noted at the freeze, more
// readings are fed, and then the log and the live series must have grown while the span has not
// moved.
TEST_F(ChartFreezing, TheViewStaysWhileReadingsGoOnToTheLogAndTheLiveSeries) {
    Chart& chart = showChart();
    feedReadings(20);
    ChartFreeze& freeze = *chart.freeze();
    freeze.freezeButton()->click();
    ASSERT_TRUE(freeze.isFrozen());
    EXPECT_TRUE(freeze.explorer()->isVisible());
    EXPECT_FALSE(chart.canvas()->isVisible());
    EXPECT_TRUE(freeze.exportBar()->isVisible());
    const double from = freeze.explorer()->visibleFromS();
    const double to = freeze.explorer()->visibleToS();
    // The frozen span ends at the newest reading at the moment of the freeze.
    EXPECT_DOUBLE_EQ(to, live().elapsedAt(live().size() - 1)) << "the span on screen";
    const qsizetype rowsAtFreeze = live().size();
    const qsizetype loggedAtFreeze = sessionRows();
    // Checks the starting point, so that the growth below is measured from a log known to be
    // complete: 20 rows now, 35 after the next feed.
    ASSERT_EQ(loggedAtFreeze, 20);

    feedReadings(15);
    QApplication::processEvents();
    EXPECT_EQ(live().size(), rowsAtFreeze + 15);
    EXPECT_EQ(sessionRows(), loggedAtFreeze + 15);
    EXPECT_DOUBLE_EQ(freeze.explorer()->visibleFromS(), from);
    EXPECT_DOUBLE_EQ(freeze.explorer()->visibleToS(), to);
    // The live series now ends later than the frozen view, so the equal spans above are not due to
    // time standing still.
    EXPECT_LT(to, live().elapsedAt(live().size() - 1));
}

// The histogram button beside the export buttons shows the frozen readings' bars on the power
// axis of the curve (all at 12.30 mW: one bin); a new freeze starts without it.
TEST_F(ChartFreezing, TheHistogramButtonShowsTheBarsOfTheFrozenReadings) {
    Chart& chart = showChart();
    feedReadings(20);
    ChartFreeze& freeze = *chart.freeze();
    freeze.freezeButton()->click();
    ChartExplorer& explorer = *freeze.explorer();
    IconButton& button = *freeze.exportBar()->histogramButton();
    // The button must also be reachable by keyboard, not just by mouse.
    EXPECT_TRUE(freeze.focusOrder().contains(&button));
    EXPECT_EQ(button.toolTip(), QStringLiteral("Histogram"));
    EXPECT_FALSE(explorer.histogramShown());
    button.click();
    ASSERT_TRUE(explorer.histogramShown());
    EXPECT_TRUE(button.isChecked());
    // At scale 1.0 a pixel of the image is a point of the widget, so the explorer's own
    // coordinates can be used to look into it.
    const QImage image = explorer.renderImage(1.0);
    const QColor curve = QColor::fromRgba(Global::powerChartColor);
    // A column just inside the left edge of the histogram, where the bar of the single filled bin
    // is looked for.
    const double x = explorer.histogramArea().left() + 4.0;
    EXPECT_TRUE(barNear(image, {x, rowOf(explorer, 12.3)}, curve));
    // Ten pixels to either side of the 12.3 row there must be no bar: equal readings fill one bin
    // and do not spread to others.
    EXPECT_FALSE(isBar(image, {x, rowOf(explorer, 12.3) - 10.0}, curve));
    EXPECT_FALSE(isBar(image, {x, rowOf(explorer, 12.3) + 10.0}, curve));

    // A second press takes the bars away and releases the button.
    button.click();
    EXPECT_FALSE(explorer.histogramShown());
    EXPECT_FALSE(button.isChecked());
}

// The ways to switch between the live and the frozen view. The double-click is used below just for
// the way back.
enum class Gesture { Button, Space, DoubleClick };

// A pair of gestures, one to freeze and one to return, so that mixed pairs are tried as well as
// the same gesture twice.
struct ToggleCase {
    const char* name;
    Gesture freeze;
    Gesture back;
    // Lets a failure message show the case's name in place of its raw bytes.
    friend void PrintTo(const ToggleCase& c, std::ostream* out) { *out << c.name; }
};

class FreezeGestures : public ChartFreezing, public ::testing::WithParamInterface<ToggleCase> {
protected:
    // Carries out one gesture the way the screen receives it: a click on the corner button, a key
    // press on the chart, or the explorer's signal.
    static void perform(Chart& chart, Gesture gesture) {
        switch (gesture) {
        case Gesture::Button:
            chart.freeze()->freezeButton()->click();
            break;
        case Gesture::Space:
            QTest::keyClick(&chart, Qt::Key_Space);
            break;
        case Gesture::DoubleClick:
            // What the explorer sends on a double-click.
            emit chart.freeze()->explorer()->returnRequested();
            break;
        }
    }
};

// After any pair of gestures the screen must be fully back: the canvas visible, the explorer and
// export bar hidden.
TEST_P(FreezeGestures, FreezeAndReturnToTheLiveCurve) {
    Chart& chart = showChart();
    feedReadings(5);
    perform(chart, GetParam().freeze);
    ASSERT_TRUE(chart.freeze()->isFrozen());
    EXPECT_FALSE(chart.canvas()->isVisible());
    // The tip names what the next press will do, so it offers the live view while frozen and the
    // freeze while live.
    EXPECT_EQ(chart.freeze()->freezeButton()->toolTip(), S::current().chartLive());
    perform(chart, GetParam().back);
    EXPECT_FALSE(chart.freeze()->isFrozen());
    EXPECT_TRUE(chart.canvas()->isVisible());
    EXPECT_FALSE(chart.freeze()->explorer()->isVisible());
    EXPECT_FALSE(chart.freeze()->exportBar()->isVisible());
    EXPECT_EQ(chart.freeze()->freezeButton()->toolTip(), S::current().chartFreeze());
}

// Each way in is also followed by a different way out, which fails if a gesture keeps a state of
// its own.
INSTANTIATE_TEST_SUITE_P(
    Ways, FreezeGestures,
    ::testing::Values(ToggleCase{"SpaceTwice", Gesture::Space, Gesture::Space},
                      ToggleCase{"ButtonTwice", Gesture::Button, Gesture::Button},
                      ToggleCase{"SpaceThenDoubleClick", Gesture::Space, Gesture::DoubleClick},
                      ToggleCase{"ButtonThenSpace", Gesture::Button, Gesture::Space}),
    [](const auto& info) { return std::string(info.param.name); });

struct ExportCase {
    const char* name;
    // The getter of the button to press, so one test body serves all the export buttons.
    IconButton* (ChartExportBar::*button)() const;
    const char* extension;
    // How many image pixels go to one widget pixel across the width.
    int scale; // 0: not an image
    friend void PrintTo(const ExportCase& c, std::ostream* out) { *out << c.name; }
};

class ExportButtons : public ChartFreezing, public ::testing::WithParamInterface<ExportCase> {};

TEST_P(ExportButtons, WriteTheFileChosenUnderTheRunsName) {
    const ExportCase& c = GetParam();
    Chart& chart = showChart();
    feedReadings(5);
    // Frozen directly, since the gestures have tests of their own. The export bar belongs to the
    // frozen view.
    chart.freeze()->setFrozen(true);
    const QString target = program.dir.filePath(QStringLiteral("export.") + c.extension);
    // The answer given when the program asks where to save. It has to be set before the click.
    files.saveAnswer = target;
    (chart.freeze()->exportBar()->*c.button)()->click();
    // One press asks once. The proposed name is checked apart from the target, since the user is
    // free to choose another.
    ASSERT_EQ(files.proposedSaves.size(), 1);
    const QString proposed = files.proposedSaves.first();
    EXPECT_TRUE(proposed.endsWith(QStringLiteral("_chart.") + c.extension))
        << proposed.toStdString();
    ASSERT_TRUE(QFile::exists(target));
    if (c.scale > 0) {
        const QImage image(target);
        ASSERT_FALSE(image.isNull());
        // The scale must show in real pixels: an explorer 700 wide gives a file 700 wide at scale
        // 1 and 1400 at scale 2.
        EXPECT_EQ(image.width(), chart.freeze()->explorer()->width() * c.scale);
    } else {
        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // Just the start of the header is compared, so columns may follow these without breaking
        // the test.
        EXPECT_TRUE(file.readLine().startsWith("time_utc,elapsed_s,power_mW,range,wavelength_nm"));
    }
}

// The two image buttons write the same format and differ in scale alone.
INSTANTIATE_TEST_SUITE_P(Files, ExportButtons,
                         ::testing::Values(ExportCase{"Png", &ChartExportBar::pngButton, "png", 1},
                                           ExportCase{"PngDouble", &ChartExportBar::png2xButton,
                                                      "png", 2},
                                           ExportCase{"Csv", &ChartExportBar::csvButton, "csv", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- the frozen chart is the live chart, still ----------------------------------------------

struct LookCase {
    // The size of the whole window, from which the chart gets its room.
    QSize window;
    const char* language;
    friend void PrintTo(const LookCase& c, std::ostream* out) {
        *out << c.window.width() << "x" << c.window.height() << " " << c.language;
    }
};

class FrozenLook : public ChartFreezing, public ::testing::WithParamInterface<LookCase> {
protected:
    // Builds the hardest case for the layout: a scrolled curve and wide labels. The language is
    // loaded before the screen is built, and the axis is set before the freeze, so both views can
    // be compared on the same axis.
    Chart& frozenChart() {
        S::load(QString::fromLatin1(GetParam().language));
        Chart& chart = showChart(GetParam().window);
        feedReadings(250); // more than the live curve holds: it scrolls
        // The widest labels the live axis has.
        Global::meter().coordinate.axisData = Global::axisRange40W;
        chart.freeze()->setFrozen(true);
        // Lets the layout and visibility changes take effect before a test measures anything.
        QApplication::processEvents();
        return chart;
    }
    // Every pair of labels in `labels` that overlaps, as text.
    static std::string overlaps(const QList<ChartLabel>& labels) {
        // Starting the inner loop at i + 1 meets each pair once and keeps a label from being
        // compared with itself. An empty result means no overlap; otherwise the texts tell which
        // labels collide.
        std::string found;
        for (qsizetype i = 0; i < labels.size(); ++i)
            for (qsizetype j = i + 1; j < labels.size(); ++j)
                if (labels[i].rect.intersects(labels[j].rect))
                    found +=
                        labels[i].text.toStdString() + "/" + labels[j].text.toStdString() + " ";
        return found;
    }
};

TEST_P(FrozenLook, TheFrozenChartStaysInsideItsBox) {
    Chart& chart = frozenChart();
    ChartExplorer* explorer = chart.freeze()->explorer();
    ASSERT_TRUE(explorer->isVisible());
    // Mapped into the coordinates of the chart box, since a widget's own position is relative to
    // its parent.
    const QRect onBox(explorer->mapTo(chart.chartBox(), QPoint(0, 0)), explorer->size());
    // The border is a one-pixel line on the box's edge.
    const QRectF inside = chart.chartBox()->boxRect().adjusted(1.0, 1.0, -1.0, -1.0);
    EXPECT_TRUE(inside.contains(QRectF(onBox)))
        << "explorer " << onBox.x() << "," << onBox.y() << " " << onBox.width() << "x"
        << onBox.height() << " in box " << inside.left() << ".." << inside.right();
}

// The live chart's labels, titles and arrowheads stay inside the box's rounded border too.
TEST_P(FrozenLook, TheLiveChartStaysInsideItsBox) {
    // Freezing and returning leaves the live view with the same readings, axis and language as the
    // frozen one that the other tests look at.
    Chart& chart = frozenChart();
    chart.freeze()->setFrozen(false);
    QApplication::processEvents();
    ChartCanvas* canvas = chart.canvas();
    ASSERT_TRUE(canvas->isVisible());
    // The layout is asked for the rectangles of what it draws, which is more exact than searching
    // the pixels.
    CoordinateSystem live(Global::meter().coordinate);
    const ChartLabels labels = live.layoutLabels(Global::size);
    // The painter's frame: origin at the bottom-left corner of the chart area.
    const QPointF origin =
        QPointF(canvas->mapTo(chart.chartBox(), QPoint(0, 0))) + canvas->chartArea().bottomLeft();
    const double overhang = chartaxes::kAxisOverhang;
    // Upwards is negative in this frame, and the axes reach past the area by the overhang. An area
    // of 400 by 150 with an overhang of 10 would span x from 0 to 410 and y from -160 to 0.
    QRectF drawn(QPointF(0.0, -Global::size.height() - overhang),
                 QPointF(Global::size.width() + overhang, 0.0));
    // Widens the rectangle to take in each label of both axes, and then the titles, so one check
    // covers them all.
    for (const ChartLabel& label : labels.powerLabels + labels.timeLabels)
        drawn |= label.rect;
    drawn |= labels.timeTitle.rect;
    drawn |= labels.powerTitle.rect;
    if (!labels.logo.isEmpty())
        drawn |= labels.logo;
    // Moved to the box's coordinates once everything is joined, because the parts are all given in
    // the painter's frame.
    drawn.translate(origin);
    const QRectF inside = chart.chartBox()->boxRect().adjusted(1.0, 1.0, -1.0, -1.0);
    EXPECT_TRUE(inside.contains(drawn))
        << "drawn " << drawn.left() << ".." << drawn.right() << " x " << drawn.top() << ".."
        << drawn.bottom() << " in box " << inside.left() << ".." << inside.right() << " x "
        << inside.top() << ".." << inside.bottom();
}

// Asking for at least three power labels keeps the test honest: an axis without labels has no
// overlaps either.
TEST_P(FrozenLook, NoTwoTickLabelsOverlapLiveOrFrozen) {
    Chart& chart = frozenChart();
    CoordinateSystem live(Global::meter().coordinate);
    const ChartLabels liveLabels = live.layoutLabels(Global::size);
    EXPECT_GE(liveLabels.powerLabels.size(), 3);
    EXPECT_EQ(overlaps(liveLabels.powerLabels), "");
    EXPECT_EQ(overlaps(liveLabels.timeLabels), "");
    const ChartLabels frozen = chart.freeze()->explorer()->axesLabels();
    EXPECT_GE(frozen.powerLabels.size(), 3);
    EXPECT_EQ(overlaps(frozen.powerLabels), "");
    EXPECT_EQ(overlaps(frozen.timeLabels), "");
}

// Switching between the views must not change how the axes read: same titles, same zero and same
// time for the newest point.
TEST_P(FrozenLook, TheFrozenAxesReadAsTheLiveOnes) {
    Chart& chart = frozenChart();
    CoordinateSystem live(Global::meter().coordinate);
    const ChartLabels liveLabels = live.layoutLabels(Global::size);
    const ChartExplorer& explorer = *chart.freeze()->explorer();
    const ChartLabels frozen = explorer.axesLabels();
    EXPECT_EQ(frozen.timeTitle.text, liveLabels.timeTitle.text);
    EXPECT_EQ(frozen.powerTitle.text, liveLabels.powerTitle.text);
    // One time base: the left end of the live curve is 0 s in both, and its last point has the
    // same time in both.
    ASSERT_FALSE(frozen.timeLabels.isEmpty());
    EXPECT_EQ(frozen.timeLabels.first().text, QStringLiteral("0"));
    const QList<QPointF>& points = data->lisenedPoints.points;
    ASSERT_FALSE(points.isEmpty());
    // Turns the last point's x from pixels into seconds: x 300 on a width of 400, with 40 s
    // across, is 30 s.
    const double liveLast = points.last().x() / Global::size.width() * Global::meter().singleMaxX;
    // The two times come by different routes, one through pixels, so a small difference is allowed
    // here; the left end must match almost exactly.
    EXPECT_NEAR(explorer.visibleToS() - explorer.timeOriginS(), liveLast, 0.05);
    EXPECT_NEAR(explorer.visibleFromS() - explorer.timeOriginS(), 0.0, 1e-9);
}

// The power axis is drawn and labelled in the readout's unit, live and frozen alike.
TEST_P(FrozenLook, LiveAndFrozenAxesSpeakTheReadoutsUnit) {
    Chart& chart = frozenChart();
    // The relative units, dB and per cent, need a reference, so it is taken from the current
    // reading before they are chosen.
    ASSERT_EQ(data->setReferenceFromReading(), Data::ReferenceResult::Set);
    for (const ReadoutUnit unit : {ReadoutUnit::Dbm, ReadoutUnit::Db, ReadoutUnit::Percent}) {
        data->setReadoutUnit(unit);
        // The frozen view gets no new readings, so it is told to take up the new unit.
        chart.freeze()->refresh();
        const QString name = readout::unitKey(unit);
        // Adds the unit to any failure message inside the loop.
        SCOPED_TRACE(name.toStdString());
        CoordinateSystem live(Global::meter().coordinate);
        // Both views go through the same checks, so neither can fall behind the other.
        const ChartLabels shown[] = {live.layoutLabels(Global::size),
                                     chart.freeze()->explorer()->axesLabels()};
        for (const ChartLabels& labels : shown) {
            EXPECT_TRUE(labels.powerTitle.text.endsWith(QStringLiteral("/ ") + name))
                << labels.powerTitle.text.toStdString();
            ASSERT_GE(labels.powerLabels.size(), 3);
            EXPECT_EQ(overlaps(labels.powerLabels), "");
            // The 40 W axis: 6 .. 46 dBm, 40 dB in all; per cent of the reading on display
            // reaches far past 100.
            const double lowest = labels.powerLabels.first().text.toDouble();
            // Taken from the ends of the list, which therefore has to run from the bottom of the
            // axis to the top.
            const double highest = labels.powerLabels.last().text.toDouble();
            if (unit == ReadoutUnit::Percent) {
                EXPECT_GT(highest, 100.0);
            } else {
                // The labels need not sit on the very ends of the axis, so at least 30 of its 40
                // dB is enough. A reference shifts the numbers but not their difference, so this
                // holds for dB and dBm alike.
                EXPECT_GE(highest - lowest, 30.0);
                EXPECT_LE(highest - lowest, 40.0);
            }
            // Absolute limits make sense for dBm alone, since dB values depend on the reference.
            // 40 W is 40000 mW, or about 46.02 dBm, hence the limit of 46.1.
            if (unit == ReadoutUnit::Dbm) {
                EXPECT_GE(lowest, 6.0);
                EXPECT_LE(highest, 46.1);
            }
        }
    }
    data->setReadoutUnit(ReadoutUnit::Watt);
}

// The user must be able to tell a frozen chart from a live one, so the label shows while frozen
// and goes when the view returns to live.
TEST_P(FrozenLook, APausedFrozenViewSaysSoInsideTheBox) {
    Chart& chart = frozenChart();
    QLabel* paused = chart.freeze()->pausedLabel();
    ASSERT_NE(paused, nullptr);
    EXPECT_TRUE(paused->isVisible());
    // The translated text has a placeholder that is filled in on screen, so just the part before
    // the first '%' can be compared.
    EXPECT_TRUE(paused->text().startsWith(S::current().chartPaused().section(u'%', 0, 0)))
        << paused->text().toStdString();
    const QRect onBox(paused->mapTo(chart.chartBox(), QPoint(0, 0)), paused->size());
    EXPECT_TRUE(chart.chartBox()->boxRect().contains(QRectF(onBox)));
    // Looked at, not compared: the frozen and the live chart side by side in the folder.
    const QString folder = qEnvironmentVariable("KORVA_SCREENSHOT_DIR");
    // Gives each window size and language its own pair of files, such as
    // chart_800x600_en_frozen.png and chart_800x600_en_live.png.
    const QString name = QStringLiteral("/chart_%1x%2_%3_")
                             .arg(GetParam().window.width())
                             .arg(GetParam().window.height())
                             .arg(QString::fromLatin1(GetParam().language));
    // The pictures are taken only when the environment names a folder; otherwise the test writes
    // none.
    if (!folder.isEmpty())
        chart.grab().save(folder + name + QStringLiteral("frozen.png"));
    chart.freeze()->setFrozen(false);
    EXPECT_FALSE(paused->isVisible());
    if (!folder.isEmpty())
        chart.grab().save(folder + name + QStringLiteral("live.png"));
}

// Three window sizes in two languages. The small window leaves the least room for labels, and the
// texts differ in width between the languages.
INSTANTIATE_TEST_SUITE_P(
    Windows, FrozenLook,
    ::testing::Values(LookCase{QSize(800, 600), "en"}, LookCase{QSize(1152, 864), "en"},
                      LookCase{QSize(1920, 1080), "en"}, LookCase{QSize(800, 600), "zh"},
                      LookCase{QSize(1152, 864), "zh"}, LookCase{QSize(1920, 1080), "zh"}),
    [](const auto& info) {
        // Builds names such as 800x600_en, made of letters, digits and underscores, as test names
        // have to be.
        return std::to_string(info.param.window.width()) + "x" +
               std::to_string(info.param.window.height()) + "_" + info.param.language;
    });

} // namespace
} // namespace uitest
