// The explorable chart with synthetic pointer events: wheel zoom, drag pan, Shift + drag box,
// double-click, the crosshair, a one-row spike in the rendered image, and the exports.
#include "chart/chart_explorer.h"
#include "chart/explorer_ticks.h"
#include "l10n.h"
#include "manual_clock.h"
#include "power_series.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWheelEvent>
#include <cmath>
#include <gtest/gtest.h>
#include <string>

namespace {
constexpr qsizetype kRows = 10'000;                // 10 ms apart: 0 .. 99.99 s
constexpr qint64 kRunStartUtc = 1'765'807'200'000; // 2025-12-15T14:00:00.000Z

// Handed to the chart as its power formatter and called again in the crosshair test, so both texts
// come from the same function. It gives three decimals and no space before the unit: 5 becomes
// 5.000mW.
QString testPowerText(double mw) {
    return QString::number(mw, 'f', 3) + QStringLiteral("mW");
}

// A 700 by 300 chart over a series whose power swings between 3 and 7 mW, with helpers that send
// it events directly. sendEvent returns only after the event is handled, so a test can check the
// chart on the next line.
class ChartExplorerTest : public ::testing::Test {
protected:
    void SetUp() override {
        S::load(QStringLiteral("en"));
        // Power is a sine of the elapsed seconds. The first 50 rows carry range -1 and the rest
        // range 2, which lets the CSV test meet both an empty and a filled range field.
        for (qsizetype i = 0; i < kRows; ++i)
            series.append(double(i) * 0.01, 5.0 + 2.0 * std::sin(double(i) * 0.01), i < 50 ? -1 : 2,
                          1064);
        chart.resize(700, 300);
        chart.setPowerText(testPowerText);
        chart.setCurveColor(QColor(255, 0, 0));
        chart.setRunStartUtc(kRunStartUtc);
        chart.setSeries(&series);
    }

    // Widget position for fractions of the chart area. heightFraction counts from the top down, so
    // a larger value means a lower power.
    QPointF at(double fraction, double heightFraction = 0.5) const {
        const QRectF area = chart.chartArea();
        return {area.left() + fraction * area.width(), area.top() + heightFraction * area.height()};
    }
    // Inverse of at() along the time axis, read from the span visible now. With 20 to 60 s shown,
    // the position at(0.3) is 20 + 0.3 * 40 = 32 s.
    double timeAt(QPointF pos) const {
        const QRectF area = chart.chartArea();
        return chart.visibleFromS() +
               (pos.x() - area.left()) / area.width() * (chart.visibleToS() - chart.visibleFromS());
    }
    // button is the one that caused the event and buttons are those still held after it. A move
    // therefore passes NoButton as the first, and a release passes NoButton as the second.
    void mouse(QEvent::Type type, QPointF pos, Qt::MouseButton button, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QMouseEvent event(type, pos, chart.mapToGlobal(pos), button, buttons, modifiers);
        QApplication::sendEvent(&chart, &event);
    }
    // Press, a move to the midpoint, a move to the end, then release. The two moves make a gesture
    // that counts each step twice, or uses only the first, end at the wrong span.
    void drag(QPointF from, QPointF to, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        mouse(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton, modifiers);
        mouse(QEvent::MouseMove, (from + to) / 2.0, Qt::NoButton, Qt::LeftButton, modifiers);
        mouse(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton, modifiers);
        mouse(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton, modifiers);
    }

    // Declared before the chart, which is given its address: members are destroyed in reverse
    // order, so the series outlives the chart.
    PowerSeries series;
    ChartExplorer chart;
};

TEST_F(ChartExplorerTest, WheelZoomsAroundThePointer) {
    chart.setTimeSpan(20.0, 60.0);
    QSignalSpy changed(&chart, &ChartExplorer::visibleSpanChanged);
    const QPointF pointer = at(0.3);
    const double before = timeAt(pointer);
    QWheelEvent wheel(pointer, chart.mapToGlobal(pointer), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&chart, &wheel);
    // One wheel notch of 120 shrinks the span from 40 to 32 s. The pointer is at 32 s with 0.3 of
    // the span to its left, so the view becomes 22.4 to 54.4 s.
    EXPECT_NEAR(chart.visibleToS() - chart.visibleFromS(), 40.0 * 0.8, 1e-9);
    EXPECT_NEAR(timeAt(pointer), before, 1e-9);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_DOUBLE_EQ(changed.at(0).at(0).toDouble(), chart.visibleFromS());
}

TEST_F(ChartExplorerTest, DragPansByThePointersWay) {
    chart.setTimeSpan(20.0, 60.0);
    QSignalSpy changed(&chart, &ChartExplorer::visibleSpanChanged);
    drag(at(0.5), at(0.25)); // a quarter width to the left: later times come in
    EXPECT_NEAR(chart.visibleFromS(), 30.0, 1e-9);
    EXPECT_NEAR(chart.visibleToS(), 70.0, 1e-9);
    // Only a lower bound: a pan may report the span at each of the two moves.
    EXPECT_GE(changed.count(), 1);
    EXPECT_FALSE(chart.powerZoomed());
}

TEST_F(ChartExplorerTest, ShiftDragZoomsIntoTheBox) {
    chart.setTimeSpan(20.0, 60.0);
    // Read before the drag, since the zoom replaces both limits and the expected values are
    // fractions of the old ones.
    const double low = chart.powerLowMw();
    const double high = chart.powerHighMw();
    QSignalSpy changed(&chart, &ChartExplorer::visibleSpanChanged);
    drag(at(0.25, 0.2), at(0.75, 0.6), Qt::ShiftModifier);
    EXPECT_NEAR(chart.visibleFromS(), 30.0, 1e-6);
    EXPECT_NEAR(chart.visibleToS(), 50.0, 1e-6);
    ASSERT_TRUE(chart.powerZoomed());
    // The box runs from 0.2 to 0.6 of the height measured from the top. Measured from the bottom,
    // as power is, that is 0.4 to 0.8 of the old range.
    EXPECT_NEAR(chart.powerLowMw(), low + 0.4 * (high - low), 1e-6);
    EXPECT_NEAR(chart.powerHighMw(), low + 0.8 * (high - low), 1e-6);
    // Unlike a pan, the box must report exactly one change for the whole gesture, whatever moves
    // led up to it.
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(ChartExplorerTest, DoubleClickAsksToReturn) {
    QSignalSpy back(&chart, &ChartExplorer::returnRequested);
    mouse(QEvent::MouseButtonDblClick, at(0.5), Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(back.count(), 1);
}

TEST_F(ChartExplorerTest, CrosshairNamesTheNearestRowUntilThePointerLeaves) {
    chart.setTimeSpan(10.0, 20.0);
    // Falls between two rows on purpose: 10 + 0.5012 * 10 = 15.012 s, and the nearest row is at
    // 15.01 s. Text made from the raw pointer time would not match.
    const QPointF pointer = at(0.5012);
    // A hover, with no button held. Qt passes such moves only to widgets that have mouse tracking
    // on.
    mouse(QEvent::MouseMove, pointer, Qt::NoButton, Qt::NoButton);
    const qsizetype row = series.nearestRow(timeAt(pointer));
    ASSERT_GE(row, 0);
    EXPECT_EQ(chart.crosshairText(), explorerticks::preciseTime(series.elapsedAt(row), 10.0) +
                                         QStringLiteral(", ") + testPowerText(series.powerAt(row)));
    EXPECT_EQ(chart.crosshairText().left(8), QStringLiteral("15.010 s"));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&chart, &leave);
    EXPECT_TRUE(chart.crosshairText().isEmpty());
}

// The series starts from a 40 s span centred on 40 s. Zooming in multiplies the span by 0.8 to 32
// s, zooming out divides it by 0.8 to 50 s, and an arrow shifts it by a tenth, 4 s.
struct KeyCase {
    const char* name;
    Qt::Key key;
    double from; // the span after the key, from 20..60 s of a 0..99.99 s series
    double to;
    // GoogleTest finds this by argument lookup and prints the case's name in failure messages
    // instead of its raw bytes.
    friend void PrintTo(const KeyCase& c, std::ostream* out) { *out << c.name; }
};

// Adds the parameter through WithParamInterface because the fixture already derives from
// ::testing::Test; TestWithParam would bring in that base a second time.
class ChartExplorerKeys : public ChartExplorerTest,
                          public ::testing::WithParamInterface<KeyCase> {};

TEST_P(ChartExplorerKeys, ChangeTheSpanAroundItsCentre) {
    const KeyCase& c = GetParam();
    EXPECT_TRUE(chart.focusPolicy() & Qt::TabFocus) << "reachable without the mouse";
    chart.setTimeSpan(20.0, 60.0);
    QSignalSpy changed(&chart, &ChartExplorer::visibleSpanChanged);
    QKeyEvent press(QEvent::KeyPress, c.key, Qt::NoModifier);
    QApplication::sendEvent(&chart, &press);
    // An unaccepted key press would go on to the parent widget.
    EXPECT_TRUE(press.isAccepted());
    EXPECT_NEAR(chart.visibleFromS(), c.from, 1e-6);
    EXPECT_NEAR(chart.visibleToS(), c.to, 1e-6);
    EXPECT_EQ(changed.count(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, ChartExplorerKeys,
    ::testing::Values(KeyCase{"PlusZoomsIn", Qt::Key_Plus, 24.0, 56.0},
                      KeyCase{"EqualsIsThePlusKeyUnshifted", Qt::Key_Equal, 24.0, 56.0},
                      KeyCase{"MinusZoomsOut", Qt::Key_Minus, 15.0, 65.0},
                      KeyCase{"LeftShowsEarlierTimes", Qt::Key_Left, 16.0, 56.0},
                      KeyCase{"RightShowsLaterTimes", Qt::Key_Right, 24.0, 64.0},
                      KeyCase{"HomeShowsAll", Qt::Key_Home, 0.0, 99.99}),
    [](const auto& info) { return std::string(info.param.name); });

// The gestures are named in the tooltip, in the language shown when it pops up.
class ChartExplorerHint : public ChartExplorerTest,
                          public ::testing::WithParamInterface<const char*> {};

TEST_P(ChartExplorerHint, NamesTheMouseGesturesInTheCurrentLanguage) {
    // Loaded after SetUp has built the chart in English, so a tooltip fixed at construction would
    // fail the zh case.
    S::load(QString::fromLatin1(GetParam()));
    QHelpEvent help(QEvent::ToolTip, at(0.5).toPoint(), chart.mapToGlobal(at(0.5).toPoint()));
    QApplication::sendEvent(&chart, &help);
    EXPECT_EQ(chart.toolTip(), S::current().chartExplorerHint());
    EXPECT_TRUE(chart.toolTip().contains(QStringLiteral("Shift+"))) << "the box zoom";
    // The language is shared by the whole process, so it is put back for the tests that follow.
    S::load(QStringLiteral("en"));
}

INSTANTIATE_TEST_SUITE_P(Languages, ChartExplorerHint, ::testing::Values("en", "zh"));

// Whether any pixel of the curve's colour lies in columns [x0, x1] of the image between rows y0
// and y1 (device pixels).
bool curveIn(const QImage& image, int x0, int x1, int y0, int y1) {
    // Both ranges are clamped to the image, so callers may pass a margin that reaches past an
    // edge. A range wholly outside finds nothing.
    for (int y = std::max(0, y0); y <= std::min(image.height() - 1, y1); ++y)
        for (int x = std::max(0, x0); x <= std::min(image.width() - 1, x1); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Bounds instead of an exact match with 255, 0, 0 let slightly blended edge pixels
            // count as curve.
            if (c.red() > 120 && c.green() < 80 && c.blue() < 80)
                return true;
        }
    return false;
}

// A flat 1 mW series with one 10 mW row exactly on a column edge: the spike reaches the top
// part of the chart at every zoom, in the column where it belongs.
TEST(ChartExplorerSpike, OneRowSpikeOnAColumnEdgeIsDrawn) {
    S::load(QStringLiteral("en"));
    ChartExplorer chart;
    chart.resize(700, 300);
    chart.setCurveColor(QColor(255, 0, 0));
    const QRectF area = chart.chartArea();
    const int columns = int(area.width());
    PowerSeries series;
    constexpr qsizetype kSpikeRow = 123'457;
    for (qsizetype i = 0; i < 400'000; ++i)
        series.append(double(i) * 1e-3, i == kSpikeRow ? 10.0 : 1.0, 1, 1064);
    chart.setSeries(&series);
    const double spikeS = series.elapsedAt(kSpikeRow);
    // Seconds per column, from seven columns for one row, through 10 and 370 rows in one column,
    // to the whole 400 s across the chart. Keeping only one sample per column would lose the spike
    // at the coarse steps.
    for (const double perColumn : {1e-3 / 7.0, 0.01, 0.37, 400.0 / columns}) {
        SCOPED_TRACE(perColumn);
        const double span = perColumn * columns;
        // The spike row starts column 100 exactly.
        chart.setTimeSpan(spikeS - 100.0 * perColumn, spikeS - 100.0 * perColumn + span);
        if (chart.visibleToS() - chart.visibleFromS() < span * 0.999)
            continue; // narrower than the zoom limit allows
        for (const qreal scale : {1.0, 2.0}) {
            const QImage image = chart.renderImage(scale);
            const double fraction =
                (spikeS - chart.visibleFromS()) / (chart.visibleToS() - chart.visibleFromS());
            // Worked out from the span actually shown, not assumed to be column 100, because the
            // chart may adjust the span it was asked for. The scale turns widget units into the
            // image's device pixels.
            const int x = int(std::floor((area.left() + fraction * area.width()) * scale));
            const int top = int(area.top() * scale);
            // Only the top 30 percent of the area is searched, so a spike averaged down towards
            // the 1 mW line is not accepted.
            const int upper = int((area.top() + area.height() * 0.3) * scale);
            EXPECT_TRUE(curveIn(image, x - 2, x + 2, top, upper)) << "scale " << scale;
        }
    }
}

// Readings on both sides of a lost link: the curve is not drawn across the gap when the series
// knows a segment starts after it, at any zoom that shows both sides, and is joined otherwise.
class ChartExplorerGap : public ::testing::TestWithParam<bool> {};

TEST_P(ChartExplorerGap, IsLeftOpenOnlyWhereASegmentStarts) {
    const bool marked = GetParam();
    S::load(QStringLiteral("en"));
    ChartExplorer chart;
    chart.resize(700, 300);
    chart.setCurveColor(QColor(255, 0, 0));
    PowerSeries series;
    for (int i = 0; i < 100; ++i)
        series.append(i * 0.1, 1.0 + (i % 2) * 0.5, 1, 1064);
    // Called between the two runs, so the mark falls on the next row appended, index 100. The
    // series' own first row is not listed as a start.
    if (marked)
        series.startSegment();
    for (int i = 0; i < 100; ++i)
        series.append(20.0 + i * 0.1, 1.0 + (i % 2) * 0.5, 1, 1064);
    EXPECT_EQ(series.segmentStarts(),
              marked ? std::vector<qsizetype>{100} : std::vector<qsizetype>{});
    chart.setSeries(&series);
    const QRectF area = chart.chartArea();
    for (const auto& [from, to] : {std::pair{0.0, 30.0}, std::pair{5.0, 25.0}}) {
        SCOPED_TRACE(from);
        chart.setTimeSpan(from, to);
        const QImage image = chart.renderImage(1.0);
        // The middle of the gap, 15 s.
        const double fraction =
            (15.0 - chart.visibleFromS()) / (chart.visibleToS() - chart.visibleFromS());
        const int x = int(std::floor(area.left() + fraction * area.width()));
        // Searches the full height, since a joining line could cross 15 s at any power. The rows
        // end at 9.9 s and resume at 20 s, so curve colour here can only come from a line across
        // the gap.
        EXPECT_EQ(curveIn(image, x - 1, x + 1, int(area.top()), int(area.bottom())), !marked);
    }
}

INSTANTIATE_TEST_SUITE_P(Marks, ChartExplorerGap, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Marked" : "Unmarked"; });

// Growth is repainted at most once per frame: a burst of new rows waits for the frame's end.
TEST(ChartExplorerGrowth, RepaintsAtMostOncePerFrame) {
    // Declared before the chart that is given its address, so it is destroyed after it.
    ManualClock clock;
    PowerSeries series;
    ChartExplorer chart(nullptr, &clock);
    chart.setSeries(&series);
    series.append(0.0, 1.0, 1, 1064);
    chart.seriesGrew();
    // The first growth starts a frame, whose end is the one pending callback.
    EXPECT_EQ(clock.pending(), 1u);
    for (int i = 1; i < 10; ++i) {
        series.append(i * 0.01, 1.0, 1, 1064);
        chart.seriesGrew();
    }
    EXPECT_EQ(clock.pending(), 1u); // the burst waits for the running frame
    clock.advance(ChartExplorer::kFrameMilliseconds);
    EXPECT_EQ(clock.pending(), 1u); // one more frame shows it
    // Nothing grew during this second frame, so it ends without scheduling another.
    clock.advance(ChartExplorer::kFrameMilliseconds);
    EXPECT_EQ(clock.pending(), 0u);
}

class ChartExplorerExport : public ChartExplorerTest {
protected:
    QTemporaryDir dir;
};

TEST_F(ChartExplorerExport, PngAtOneAndTwoTimesReadsBack) {
    for (const qreal scale : {1.0, 2.0}) {
        const QString path = dir.filePath(QStringLiteral("chart%1.png").arg(scale));
        QString error;
        ASSERT_TRUE(chart.exportPng(path, scale, &error)) << error.toStdString();
        const QImage image(path);
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.size(), QSize(700, 300) * scale);
        // The mask drops the owner bits and the rest removes the user's read and write. What
        // remains, the user's execute bit and all group and other bits, must be zero.
        EXPECT_EQ(QFile::permissions(path) & 0x0FFF &
                      ~(QFile::ReadUser | QFile::WriteUser | QFile::ReadOwner | QFile::WriteOwner),
                  0);
    }
}

TEST_F(ChartExplorerExport, CsvHoldsTheVisibleRowsInSessionLogColumns) {
    // Both ends count: rows 20 to 120 at 10 ms make 101 lines.
    chart.setTimeSpan(0.2, 1.2);
    const QString path = dir.filePath(QStringLiteral("rows.csv"));
    QString error;
    ASSERT_TRUE(chart.exportCsv(path, &error)) << error.toStdString();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines[0], "time_utc,elapsed_s,power_mW,range,wavelength_nm");
    // Rows 20 .. 120 and the empty tail after the last line break.
    ASSERT_EQ(lines.size(), 1 + 101 + 1);
    // Row 20 has range -1, written as an empty field, and its time is the run start plus 0.2 s.
    // Power is expected in the shortest form that reads back to the same double.
    EXPECT_EQ(lines[1],
              "2025-12-15T14:00:00.200Z,0.200," +
                  QByteArray::number(series.powerAt(20), 'g', QLocale::FloatingPointShortest) +
                  ",,1064");
    EXPECT_TRUE(lines[101].startsWith("2025-12-15T14:00:01.200Z,1.200,"));
    EXPECT_TRUE(lines[101].endsWith(",2,1064"));
    EXPECT_TRUE(lines[102].isEmpty());
    EXPECT_EQ(QFile::permissions(path) & (QFile::ReadGroup | QFile::ReadOther), 0);
}

TEST_F(ChartExplorerExport, ClipboardGetsTheOneTimesImage) {
    // Emptied first so that an image left from earlier cannot satisfy the size check.
    QGuiApplication::clipboard()->clear();
    chart.copyImageToClipboard();
    EXPECT_EQ(QGuiApplication::clipboard()->image().size(), QSize(700, 300));
}

TEST_F(ChartExplorerExport, SymlinkIsNotFollowed) {
    const QString target = dir.filePath(QStringLiteral("target.txt"));
    {
        // The inner scope closes the file, which flushes the text to disk before the exports run.
        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("keep");
    }
    const QString link = dir.filePath(QStringLiteral("link.csv"));
    ASSERT_TRUE(QFile::link(target, link));
    QString error;
    EXPECT_FALSE(chart.exportCsv(link, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(chart.exportPng(link, 1.0, &error));
    // A false result alone would not show that the target was left alone, so its content is read
    // back after both attempts.
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "keep");
}
} // namespace

namespace {
// A look at the chart: a drifting reading with a spike, zoomed in, with the crosshair. Saved
// to $KORVA_EXPLORER_DEMO_PNG when that is set (the picture is looked at, not compared).
TEST_F(ChartExplorerTest, DemoPicture) {
    // One row past the fixture's last at 99.99 s, and above the sine's 7 mW peak, so it stands out
    // as a spike.
    series.append(100.0, 9.5, 2, 1064);
    // The chart already holds this series and has to be told of the new row before the span is set
    // to end on it.
    chart.seriesGrew();
    chart.setTimeSpan(30.0, 100.0);
    mouse(QEvent::MouseMove, at(0.4, 0.5), Qt::NoButton, Qt::NoButton);
    const QImage image = chart.grab().toImage();
    EXPECT_EQ(image.size(), QSize(700, 300));
    EXPECT_FALSE(chart.crosshairText().isEmpty());
    if (const QString path = qEnvironmentVariable("KORVA_EXPLORER_DEMO_PNG"); !path.isEmpty())
        image.save(path);
}
} // namespace
