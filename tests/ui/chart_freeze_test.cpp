// Freezing the chart screen: the view stays where it was while the readings go on reaching the
// session log and the live series; Space, the corner button and a double-click switch between
// the frozen and the live view; the export buttons write their files.
#include "chart/chart_canvas.h"
#include "chart/chart_explorer.h"
#include "live_series.h"
#include "screens/chart_freeze.h"
#include "ui_fixture.h"
#include "widgets/chart_export_bar.h"
#include "widgets/icon_button.h"

#include <QFile>
#include <QImage>
#include <QTest>

namespace uitest {
namespace {

class ChartFreezing : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        program.storage->createPointDataFile(); // a run starts, as at a connection
        feedLine("RA3");
        feedLine("WA0650");
    }
    void TearDown() override {
        screen.reset();
        UiFixture::TearDown();
    }
    void feedLine(const QByteArray& line) { data->update(line + "\r\n"); }
    void feedReadings(int count) {
        for (int i = 0; i < count; ++i) {
            clock.advance(100);
            feedLine("PO12.30");
        }
    }
    // The reading rows of the session log on disk.
    [[nodiscard]] qsizetype sessionRows() const {
        program.sessionLog->flush();
        QFile file(program.sessionLog->filePath());
        if (!file.open(QIODevice::ReadOnly))
            return -1;
        qsizetype rows = 0;
        for (const QByteArray& line : file.readAll().split('\n'))
            rows += !line.isEmpty() && !line.startsWith('#') && !line.startsWith("time_utc");
        return rows;
    }
    [[nodiscard]] const PowerSeries& live() const { return program.liveSeries->series(); }
};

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
    EXPECT_DOUBLE_EQ(to, live().elapsedAt(live().size() - 1)) << "the span on screen";
    const qsizetype rowsAtFreeze = live().size();
    const qsizetype loggedAtFreeze = sessionRows();
    ASSERT_EQ(loggedAtFreeze, 20);

    feedReadings(15);
    QApplication::processEvents();
    EXPECT_EQ(live().size(), rowsAtFreeze + 15);
    EXPECT_EQ(sessionRows(), loggedAtFreeze + 15);
    EXPECT_DOUBLE_EQ(freeze.explorer()->visibleFromS(), from);
    EXPECT_DOUBLE_EQ(freeze.explorer()->visibleToS(), to);
    EXPECT_LT(to, live().elapsedAt(live().size() - 1));
}

enum class Gesture { Button, Space, DoubleClick };

struct ToggleCase {
    const char* name;
    Gesture freeze;
    Gesture back;
    friend void PrintTo(const ToggleCase& c, std::ostream* out) { *out << c.name; }
};

class FreezeGestures : public ChartFreezing, public ::testing::WithParamInterface<ToggleCase> {
protected:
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

TEST_P(FreezeGestures, FreezeAndReturnToTheLiveCurve) {
    Chart& chart = showChart();
    feedReadings(5);
    perform(chart, GetParam().freeze);
    ASSERT_TRUE(chart.freeze()->isFrozen());
    EXPECT_FALSE(chart.canvas()->isVisible());
    EXPECT_EQ(chart.freeze()->freezeButton()->toolTip(), S::current().chartLive());
    perform(chart, GetParam().back);
    EXPECT_FALSE(chart.freeze()->isFrozen());
    EXPECT_TRUE(chart.canvas()->isVisible());
    EXPECT_FALSE(chart.freeze()->explorer()->isVisible());
    EXPECT_FALSE(chart.freeze()->exportBar()->isVisible());
    EXPECT_EQ(chart.freeze()->freezeButton()->toolTip(), S::current().chartFreeze());
}

INSTANTIATE_TEST_SUITE_P(
    Ways, FreezeGestures,
    ::testing::Values(ToggleCase{"SpaceTwice", Gesture::Space, Gesture::Space},
                      ToggleCase{"ButtonTwice", Gesture::Button, Gesture::Button},
                      ToggleCase{"SpaceThenDoubleClick", Gesture::Space, Gesture::DoubleClick},
                      ToggleCase{"ButtonThenSpace", Gesture::Button, Gesture::Space}),
    [](const auto& info) { return std::string(info.param.name); });

struct ExportCase {
    const char* name;
    IconButton* (ChartExportBar::*button)() const;
    const char* extension;
    int scale; // 0: not an image
    friend void PrintTo(const ExportCase& c, std::ostream* out) { *out << c.name; }
};

class ExportButtons : public ChartFreezing, public ::testing::WithParamInterface<ExportCase> {};

TEST_P(ExportButtons, WriteTheFileChosenUnderTheRunsName) {
    const ExportCase& c = GetParam();
    Chart& chart = showChart();
    feedReadings(5);
    chart.freeze()->setFrozen(true);
    const QString target = program.dir.filePath(QStringLiteral("export.") + c.extension);
    files.saveAnswer = target;
    (chart.freeze()->exportBar()->*c.button)()->click();
    ASSERT_EQ(files.proposedSaves.size(), 1);
    const QString proposed = files.proposedSaves.first();
    EXPECT_TRUE(proposed.endsWith(QStringLiteral("_chart.") + c.extension))
        << proposed.toStdString();
    ASSERT_TRUE(QFile::exists(target));
    if (c.scale > 0) {
        const QImage image(target);
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.width(), chart.freeze()->explorer()->width() * c.scale);
    } else {
        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_TRUE(file.readLine().startsWith("time_utc,elapsed_s,power_mW,range,wavelength_nm"));
    }
}

INSTANTIATE_TEST_SUITE_P(Files, ExportButtons,
                         ::testing::Values(ExportCase{"Png", &ChartExportBar::pngButton, "png", 1},
                                           ExportCase{"PngDouble", &ChartExportBar::png2xButton,
                                                      "png", 2},
                                           ExportCase{"Csv", &ChartExportBar::csvButton, "csv", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace uitest
