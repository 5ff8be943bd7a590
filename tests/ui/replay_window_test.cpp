// Replay windows: the file is read on a worker thread while the window stays responsive, then
// the run, its meter and the statistics in view are shown, or a message naming the first bad
// line. The chart screen's Open button and a file dropped on the main window open one.
#include "chart/chart_explorer.h"
#include "global.h"
#include "histogram_pixels.h"
#include "replay_window.h"
#include "screens/chart_freeze.h"
#include "screens/device_info.h"
#include "ui_fixture.h"
#include "widgets/chart_export_bar.h"
#include "widgets/icon_button.h"
#include "widgets/rounded_button.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QThread>
#include <QUrl>
#include <cmath>
#include <string>

namespace uitest {
namespace {

// What the reader hands back in a test: a full run, a run with some rows skipped, or a file with
// no rows to show at all. loadedAs turns each into a session, so no log file is needed on disk.
enum class Outcome { Good, BadRows, OtherLayout };

// Good and BadRows carry the same four rows and are usable; OtherLayout has none and keeps
// `usable` as LoadedSession sets it. The meter's identity is filled in for all three.
LoadedSession loadedAs(Outcome outcome, const QString& path) {
    LoadedSession session;
    session.path = path;
    session.header.identity.model = QStringLiteral("LPM-20");
    session.header.identity.serialNumber = QStringLiteral("K0042");
    session.header.startedUtcMs = 1'765'800'000'000;
    if (outcome != Outcome::OtherLayout) {
        // Rows at 0, 0.5, 1 and 1.5 s with 10, 11, 12 and 13 mW. The checks on "N 4", "Max
        // 13.00mW" and the histogram bins rest on these numbers.
        for (int row = 0; row < 4; ++row)
            session.series.append(row * 0.5, 10.0 + row, 3, 650);
        session.usable = true;
    }
    // Both failing outcomes name a first problem with its line number, but only BadRows counts
    // rows, which is where "2 bad rows" in the expected message comes from.
    if (outcome == Outcome::BadRows) {
        session.firstProblem = SessionLogProblem{1234, QStringLiteral("power_mW is not a number")};
        session.badRows = 2;
    } else if (outcome == Outcome::OtherLayout) {
        session.firstProblem = SessionLogProblem{1, QStringLiteral("no session log header row")};
    }
    return session;
}

// Looks among all top-level widgets, so it also finds windows that the test holds no pointer to.
// Hidden ones are left out, so a window that was closed does not count as open.
QList<ReplayWindow*> replayWindows() {
    QList<ReplayWindow*> windows;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<ReplayWindow*>(widget); window && window->isVisible())
            windows << window;
    return windows;
}

class ReplayFixture : public UiFixture {
protected:
    // Windows opened by a button, a drop or ReplayWindow::open have no owner in the test body, so
    // those still showing are deleted here, before the base fixture takes down its own state.
    void TearDown() override {
        qDeleteAll(replayWindows());
        UiFixture::TearDown();
    }
    // Every window reads with `outcome`, the worker waiting for `release` after 40 %.
    void loadAs(Outcome outcome) {
        // The reader runs on the worker thread and captures the fixture, so what it reads while
        // the test goes on must be atomic. Its progress of 0.4 appears as 400 on the progress bar,
        // which the tests use as the sign that the worker has started.
        files.reader = ([this, outcome](const QString& path, const std::atomic_bool* cancel,
                                        const std::function<void(double)>& progress) {
            progress(0.4);
            // Either flag ends the wait. Without the cancel check, a cancelled window whose test
            // never sets `release` would leave the worker in this loop.
            while (!release.load() && !cancel->load())
                QThread::msleep(1); // polls the flags, as the reader polls cancel
            // The session is returned after a cancel too, so the cancel test also shows that such
            // a late result is not taken over by the window.
            return loadedAs(outcome, path);
        });
    }
    // The statistics line of a replay window over a good file whose rows `fill` writes.
    [[nodiscard]] QString spanLineOver(std::function<void(PowerSeries&)> fill) {
        // `fill` is captured by value because the stored reader outlives this call. The Good
        // session supplies the identity and the usable flag, and its four rows are cleared before
        // `fill` writes its own.
        files.reader = [fill](const QString& path, const std::atomic_bool*,
                              const std::function<void(double)>&) {
            LoadedSession session = loadedAs(Outcome::Good, path);
            session.series.clear();
            fill(session.series);
            return session;
        };
        ReplayWindow window(QStringLiteral("/logs/run.csv"), files);
        window.show();
        // ASSERT macros return void and cannot be used in a function that returns a string. On a
        // timeout the caller gets this text instead, and its contains() checks then fail with it
        // in the output.
        if (!QTest::qWaitFor([&] { return window.session() != nullptr; }, 5000))
            return QStringLiteral("(not loaded)");
        return window.spanLine()->text();
    }
    // True by default, so files load without a pause. A test that needs the loading state sets it
    // to false before it creates the window, or the worker could finish first.
    std::atomic_bool release{true};
};

// One outcome and what the window must show for it. `message` is just the start of the expected
// text, and `chart` stands for the explorer and the export bar together.
struct ShownCase {
    const char* name;
    Outcome outcome;
    const char* message; // empty: none shown
    bool chart;
    friend void PrintTo(const ShownCase& c, std::ostream* out) { *out << c.name; }
};

class ReplayShows : public ReplayFixture, public ::testing::WithParamInterface<ShownCase> {};

TEST_P(ReplayShows, TheRunOrTheFirstBadLine) {
    const ShownCase& c = GetParam();
    loadAs(c.outcome);
    ReplayWindow window(QStringLiteral("/logs/run.csv"), files);
    window.show();
    // qWaitFor keeps the event loop running, which the worker's result needs to reach the window.
    // The session becomes non-null for a file that cannot be shown as well, so this one wait
    // serves all three cases.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.session() != nullptr; }, 5000));
    EXPECT_FALSE(window.progressBar()->isVisible());
    EXPECT_EQ(window.message()->isVisible(), *c.message != '\0');
    if (*c.message != '\0') {
        EXPECT_TRUE(window.message()->text().startsWith(QLatin1String(c.message)))
            << window.message()->text().toStdString();
    }
    EXPECT_EQ(window.explorer()->isVisible(), c.chart);
    EXPECT_EQ(window.exportBar()->isVisible(), c.chart);
    // Without a chart there is no run to describe, so the meter, view and statistics checks do not
    // apply.
    if (!c.chart)
        return;
    EXPECT_TRUE(window.meterLine()->text().contains(QLatin1String("LPM-20")));
    EXPECT_TRUE(window.meterLine()->text().contains(QLatin1String("K0042")));
    // The whole run in view (a run shorter than the narrowest span sits in its middle): its
    // four rows, 10 to 13 mW.
    EXPECT_LE(window.explorer()->visibleFromS(), 0.0);
    // The last row is at 3 * 0.5 = 1.5 s, so a view that ends earlier would hide it.
    EXPECT_GE(window.explorer()->visibleToS(), 1.5);
    EXPECT_TRUE(window.spanLine()->text().contains(QLatin1String("N 4")))
        << window.spanLine()->text().toStdString();
    EXPECT_TRUE(window.spanLine()->text().contains(QLatin1String("Max 13.00mW")))
        << window.spanLine()->text().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Files, ReplayShows,
    ::testing::Values(ShownCase{"Good", Outcome::Good, "", true},
                      ShownCase{"BadRows", Outcome::BadRows,
                                "Line 1234: power_mW is not a number. 2 bad rows", true},
                      ShownCase{"OtherLayout", Outcome::OtherLayout,
                                "Line 1: no session log header row. This file cannot", false}),
    [](const auto& info) { return std::string(info.param.name); });

// The whole run is in view when the window opens: the statistics count every row, the first
// and the last too, wherever the run starts (the view's ends are computed from the rows' times
// and may round an ulp inside them).
TEST_F(ReplayFixture, TheStatisticsCoverEveryRowInView) {
    // Start times with different binary rounding, plus 0.25 and 0.0, which are exact.
    for (const double firstS : {0.672, 3.805, 0.469, 0.25, 0.0}) {
        SCOPED_TRACE(firstS);
        // 293 rows 0.1 s apart, at whole milliseconds as a session log writes them.
        const QString span = spanLineOver([firstS](PowerSeries& series) {
            // Just the first row holds 1 mW and just the last 99 mW. If the view lost the first
            // one, the line would say N 292 and Min 10.00mW; if it lost the last, Max would fall
            // to 10.00mW. From 0.672 s the last row lies at 0.672 + 29.2 = 29.872 s.
            for (int row = 0; row < 293; ++row)
                series.append(std::round((firstS + row * 0.1) * 1000.0) / 1000.0,
                              row == 0     ? 1.0
                              : row == 292 ? 99.0
                                           : 10.0,
                              3, 650);
        });
        EXPECT_TRUE(span.contains(QLatin1String("N 293 "))) << span.toStdString();
        EXPECT_TRUE(span.contains(QLatin1String("Min 1.00mW"))) << span.toStdString();
        EXPECT_TRUE(span.contains(QLatin1String("Max 99.00mW"))) << span.toStdString();
    }
}

// The histogram button in the window's button row: rows of 10, 11, 12 and 13 mW make five bins
// of 0.6 mW with none over 11.2 .. 11.8 mW.
TEST_F(ReplayFixture, TheHistogramButtonShowsTheBarsOfTheRowsInView) {
    loadAs(Outcome::Good);
    ReplayWindow window(QStringLiteral("/logs/run.csv"), files);
    window.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.session() != nullptr; }, 5000));
    ChartExplorer& explorer = *window.explorer();
    // Taken before the first click, so that the last check can compare the chart with its state
    // before the histogram was ever shown.
    const QImage off = explorer.renderImage(1.0);
    window.exportBar()->histogramButton()->click();
    ASSERT_TRUE(explorer.histogramShown());
    const QImage image = explorer.renderImage(1.0);
    const QColor curve = QColor::fromRgba(Global::powerChartColor);
    // Bars are sampled in one pixel column, 4 pixels inside the histogram's left edge.
    const double x = explorer.histogramArea().left() + 4.0;
    // The middles of the four filled bins: from 10 mW in steps of 0.6, the bins are centred on
    // 10.3, 10.9, 11.5, 12.1 and 12.7. The third is the empty one, tested below.
    for (const double mw : {10.3, 10.9, 12.1, 12.7})
        EXPECT_TRUE(barNear(image, {x, rowOf(explorer, mw)}, curve)) << mw;
    EXPECT_FALSE(isBar(image, {x, rowOf(explorer, 11.5)}, curve));
    window.exportBar()->histogramButton()->click();
    // Switching the histogram off must bring back the same image, pixel for pixel, with nothing
    // left behind.
    EXPECT_EQ(explorer.renderImage(1.0), off);
}

// One power line, one unit: a run from 130 mW to 320 mW is written in W throughout, as the
// readout's bands write a power above 200 mW.
TEST_F(ReplayFixture, TheStatisticsLineWritesEveryPowerInOneUnit) {
    // Ten rows at 130 mW and ten at 320 mW give a mean of 225 mW. The minimum alone lies under 200
    // mW, so choosing the unit per number would write it in mW, unlike the other two.
    const QString span = spanLineOver([](PowerSeries& series) {
        for (int row = 0; row < 20; ++row)
            series.append(row * 0.1, row < 10 ? 130.0 : 320.0, 3, 650);
    });
    EXPECT_TRUE(span.contains(QLatin1String("Min 0.130W"))) << span.toStdString();
    EXPECT_TRUE(span.contains(QLatin1String("Max 0.320W"))) << span.toStdString();
    EXPECT_TRUE(span.contains(QLatin1String("Mean 0.225W"))) << span.toStdString();
}

// Rows skipped for what they hold are named by kind, in both languages, and the message fits
// the narrowest window above the chart.
TEST_F(ReplayFixture, NamesTheSkippedRowsByKind) {
    // Sets its own reader, since loadAs has no outcome with counts by kind. The rows that were
    // kept are still the four of the Good session.
    files.reader = [](const QString& path, const std::atomic_bool*,
                      const std::function<void(double)>&) {
        LoadedSession session = loadedAs(Outcome::Good, path);
        session.firstProblem =
            SessionLogProblem{7, QStringLiteral("power_mW is out of range: \"-1e308\"")};
        // `skipped` is indexed by the kind. The counts 2 + 1 + 1 match badRows = 4, which is the
        // total the message gives before it lists the kinds.
        session.skipped[std::size_t(SkipKind::PowerOutOfRange)] = 2;
        session.skipped[std::size_t(SkipKind::TimeBackwards)] = 1;
        session.skipped[std::size_t(SkipKind::TimeJumpsAhead)] = 1;
        session.badRows = 4;
        return session;
    };
    ReplayWindow window(QStringLiteral("/logs/run.csv"), files);
    window.resize(800, 600);
    window.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.session() != nullptr; }, 5000));
    EXPECT_EQ(window.message()->text().toStdString(),
              "Line 7: power_mW is out of range: \"-1e308\". 4 rows skipped: power out of range "
              "(2), time going backwards (1), time jumping ahead (1); the other rows are shown.");
    EXPECT_TRUE(window.explorer()->isVisible());
    EXPECT_TRUE(window.spanLine()->text().contains(QLatin1String("N 4")));

    // Loading the strings does not by itself redraw this window, so the event is sent by hand.
    // sendEvent returns after the handler has run, so the message can be read at once.
    S::load(QStringLiteral("zh"));
    QEvent change(QEvent::LanguageChange);
    QApplication::sendEvent(&window, &change);
    const QString chinese = window.message()->text();
    EXPECT_TRUE(chinese.contains(QStringLiteral("功率超出范围（2）"))) << chinese.toStdString();
    EXPECT_TRUE(chinese.contains(QStringLiteral("时间倒退（1）"))) << chinese.toStdString();
    EXPECT_TRUE(chinese.contains(QStringLiteral("时间向前跳跃（1）"))) << chinese.toStdString();
    EXPECT_TRUE(chinese.contains(QStringLiteral("第 7 行"))) << chinese.toStdString();

    // At 800 x 600 the wrapped message shows whole and leaves the chart most of the height.
    QApplication::processEvents();
    const QLabel* message = window.message();
    // heightForWidth is the height the wrapped text needs at the label's present width; a smaller
    // label would cut off its last lines.
    EXPECT_GE(message->height(), message->heightForWidth(message->width()));
    EXPECT_LE(message->geometry().right(), window.width());
    // Half of the window's 600 pixels.
    EXPECT_GE(window.explorer()->height(), 300);
}

// A small lab monitor shows the whole window: it opens no larger than the screen.
TEST_F(ReplayFixture, OpensWithinTheScreen) {
    ReplayWindow window(QStringLiteral("/logs/run.csv"), files);
    // The size is read straight after construction, without show(), so it is the one the window
    // chooses for itself.
    const QSize available = QGuiApplication::primaryScreen()->availableGeometry().size();
    // On a larger screen the checks below would hold even if the window ignored the screen, so the
    // test stops here rather than pass for nothing.
    ASSERT_LT(available.width(), 960); // the offscreen screen is smaller than the usual size
    EXPECT_LE(window.width(), available.width());
    EXPECT_LE(window.height(), available.height());
}

TEST_F(ReplayFixture, FollowsTheDeviceScreensLanguageSwitch) {
    loadAs(Outcome::BadRows);
    // open() returns a window that this test does not delete; TearDown does so while it is still
    // visible.
    ReplayWindow* window = ReplayWindow::open(QStringLiteral("/logs/run.csv"), files);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->session() != nullptr; }, 5000));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Replay: run.csv"));

    auto* info = qobject_cast<DeviceInfo*>(&showPage(DeviceInfoPageIndex));
    ASSERT_NE(info, nullptr);
    // No event is sent to the replay window here. The click alone must reach it, though it is a
    // separate top-level window.
    info->chineseButton()->click();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("回放：run.csv"));
    EXPECT_TRUE(window->meterLine()->text().startsWith(QStringLiteral("仪表 LPM-20")))
        << window->meterLine()->text().toStdString();
    EXPECT_TRUE(window->spanLine()->text().startsWith(QStringLiteral("视图内：N 4")))
        << window->spanLine()->text().toStdString();
    // Each arg() fills the lowest-numbered place marker left, so the order is line, problem,
    // count. The problem text comes from the reader and stays in English inside the translated
    // sentence.
    EXPECT_EQ(window->message()->text(), S::current()
                                             .replayBadRows()
                                             .arg(1234)
                                             .arg(QStringLiteral("power_mW is not a number"))
                                             .arg(2));
    // The expected text above comes from the current language, so it would also match if both had
    // stayed English; this check rules that out.
    EXPECT_FALSE(window->message()->text().startsWith(QLatin1String("Line")));
}

TEST_F(ReplayFixture, TheWindowStaysResponsiveWhileTheFileLoads) {
    // Must come before the window exists: the worker then stops after reporting 40 % and stays
    // there until the test lets it go.
    release = false;
    loadAs(Outcome::Good);
    ReplayWindow window(QStringLiteral("/logs/big.csv"), files);
    window.show();
    // The worker has said 40 %: the window's own thread is free to show it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.progressBar()->value() == 400; }, 5000));
    EXPECT_TRUE(window.isLoading());
    EXPECT_TRUE(window.progressBar()->isVisible());
    EXPECT_TRUE(window.cancelButton()->isVisible());
    // The session stays null until the reading is over, which is why the other tests can wait on
    // it.
    EXPECT_EQ(window.session(), nullptr);
    release = true;
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.session() != nullptr; }, 5000));
    EXPECT_TRUE(window.explorer()->isVisible());
}

TEST_F(ReplayFixture, CancelStopsTheReadingAndClosesTheWindow) {
    release = false;
    loadAs(Outcome::Good);
    ReplayWindow window(QStringLiteral("/logs/big.csv"), files);
    window.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.progressBar()->value() == 400; }, 5000));
    // `release` is still false, so the cancel flag is the only way out of the reader's loop.
    window.cancelButton()->click();
    // The window disappears at the click, without waiting for the worker; the end of the loading
    // is awaited separately below.
    EXPECT_FALSE(window.isVisible());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window.isLoading(); }, 5000));
    EXPECT_EQ(window.session(), nullptr);
}

TEST_F(ReplayFixture, TheChartScreensOpenButtonOpensAReplayWindow) {
    loadAs(Outcome::Good);
    const QString path = program.dir.filePath(QStringLiteral("run.csv"));
    // The path that the Open button receives; the new window must carry the same one.
    files.openAnswer = path;
    Chart& chart = showChart();
    chart.freeze()->openButton()->click();
    // Checked right after the click, with no wait: the window opens at once and reads its file
    // afterwards.
    ASSERT_EQ(replayWindows().size(), 1);
    EXPECT_EQ(replayWindows().first()->path(), path);
    EXPECT_FALSE(chart.freeze()->isFrozen()) << "the live chart goes on";
}

// A dropped file name and whether it opens a window. The file need not exist, because the
// fixture's reader answers for it.
struct DropCase {
    const char* name;
    const char* file;
    bool opens;
    friend void PrintTo(const DropCase& c, std::ostream* out) { *out << c.name; }
};

class DroppedFile : public ReplayFixture, public ::testing::WithParamInterface<DropCase> {};

TEST_P(DroppedFile, OpensASessionLogInAWindowOfItsOwn) {
    loadAs(Outcome::Good);
    // A main window of its own, so the events can be sent straight to the widget that handles
    // drops.
    MainWindow window(screenFactory(), files);
    window.resize(1152, 864);
    window.show();
    const QString path = program.dir.filePath(QLatin1String(GetParam().file));
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(path)});
    // Qt creates drag and drop events as ignored, so isAccepted() turns true just when the window
    // accepts the file.
    QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &enter);
    EXPECT_EQ(enter.isAccepted(), GetParam().opens);
    // Sent after the enter, as in a real drag, where the drop goes to a widget that has accepted
    // the enter.
    QDropEvent drop(QPointF(50, 50), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &drop);
    const QList<ReplayWindow*> windows = replayWindows();
    // The main window is top-level too, but it is not a ReplayWindow and so is not counted.
    ASSERT_EQ(windows.size(), GetParam().opens ? 1 : 0);
    if (GetParam().opens) {
        EXPECT_EQ(windows.first()->path(), path);
    }
}

// The upper-case name shows that the extension is matched without regard to case.
INSTANTIATE_TEST_SUITE_P(Files, DroppedFile,
                         ::testing::Values(DropCase{"SessionLog", "2026-12-15_run.csv", true},
                                           DropCase{"UpperCaseExtension", "RUN.CSV", true},
                                           DropCase{"NotACsv", "notes.txt", false}),
                         [](const auto& info) { return std::string(info.param.name); });

struct ReplayAxesCase {
    QSize window;
    const char* language;
    friend void PrintTo(const ReplayAxesCase& c, std::ostream* out) {
        *out << c.window.width() << "x" << c.window.height() << " " << c.language;
    }
};

class ReplayAxes : public ReplayFixture, public ::testing::WithParamInterface<ReplayAxesCase> {};

TEST_P(ReplayAxes, TitlesAreWholeAndClearOfLabelsAndArrowheads) {
    // Loaded before the window is built, so its titles are made and laid out in that language from
    // the start.
    S::load(QString::fromLatin1(GetParam().language));
    loadAs(Outcome::Good);
    ReplayWindow window(QStringLiteral("/logs/run.csv"), files);
    window.resize(GetParam().window);
    window.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.session() != nullptr; }, 5000));
    QApplication::processEvents();
    const ChartExplorer& explorer = *window.explorer();
    const ChartLabels labels = explorer.axesLabels();
    const QRectF area = explorer.chartArea();
    // The label frame's origin is the area's bottom-left corner.
    const auto inWidget = [&](const QRectF& rect) { return rect.translated(area.bottomLeft()); };
    const QRectF widget(QPointF(0, 0), QSizeF(explorer.size()));
    EXPECT_EQ(labels.timeTitle.text, S::current().time() + QStringLiteral("/s"));
    EXPECT_EQ(labels.powerTitle.text, S::current().power() + QStringLiteral("/ mW"));
    // The arrowheads: 10 long and 4 to either side of the axes' ends.
    const QRectF powerHead(-4.0, -area.height() - 15.0, 8.0, 10.0);
    const QRectF timeHead(area.width() + 5.0, -4.0, 10.0, 8.0);
    for (const ChartLabel* title : {&labels.timeTitle, &labels.powerTitle}) {
        SCOPED_TRACE(title->text.toStdString());
        // The title must lie wholly inside the widget, not just overlap it.
        EXPECT_TRUE(widget.contains(inWidget(title->rect))) << "cut at the widget's edge";
        // The heads and the title share the label frame, so no shift is needed. Rectangles that
        // merely touch do not count as intersecting.
        EXPECT_FALSE(title->rect.intersects(powerHead));
        EXPECT_FALSE(title->rect.intersects(timeHead));
        for (const QList<ChartLabel>* list : {&labels.timeLabels, &labels.powerLabels})
            for (const ChartLabel& label : *list)
                EXPECT_FALSE(title->rect.intersects(label.rect)) << label.text.toStdString();
    }
    // Runs for both languages, so the key's name must stay untranslated in the tooltip.
    EXPECT_TRUE(explorer.toolTip().contains(QStringLiteral("Shift")));
}

INSTANTIATE_TEST_SUITE_P(Windows, ReplayAxes,
                         ::testing::Values(ReplayAxesCase{QSize(960, 540), "en"},
                                           ReplayAxesCase{QSize(960, 540), "zh"},
                                           ReplayAxesCase{QSize(520, 320), "en"},
                                           ReplayAxesCase{QSize(520, 320), "zh"}),
                         [](const auto& info) {
                             // Size and language together make each name unique, as in
                             // "520x320_zh".
                             return std::to_string(info.param.window.width()) + "x" +
                                    std::to_string(info.param.window.height()) + "_" +
                                    info.param.language;
                         });

} // namespace
} // namespace uitest
