// The run's marks in the three charts: a thin amber line on the mark's pixel column across the
// chart area with its label at the top inside the area, on the live chart, in the frozen view
// (moving with zoom) and in a replay window; the chart screen's Mark button and M key make them.
#include "chart/chart_canvas.h"
#include "chart/chart_explorer.h"
#include "chart/chart_marks.h"
#include "chart/coordinate_system.h"
#include "chart/painter_chart.h"
#include "chart_screen_fixture.h"
#include "replay_window.h"
#include "screens/chart_freeze.h"
#include "screens/chart_reading_row.h"
#include "widgets/icon_button.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <cmath>

namespace uitest {
namespace {

// The marks' line and label colour, over the black or dark box of a chart.
[[nodiscard]] bool isAmber(QRgb pixel) {
    return qRed(pixel) > 150 && qGreen(pixel) > 110 && qBlue(pixel) < 120 &&
           qRed(pixel) - qBlue(pixel) > 80 && std::abs(qRed(pixel) - qGreen(pixel)) < 70;
}

[[nodiscard]] int amberPixels(const QImage& image, const QRect& rect) {
    int count = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            count += image.rect().contains(x, y) && isAmber(image.pixel(x, y));
    return count;
}

// The lower half of `area` (clear of the labels at its top) in pixel column `x`: every pixel of
// the line is amber, and the columns two to either side are not.
void expectLineAt(const QImage& image, const QRectF& area, int x) {
    const int top = int(area.top() + area.height() / 2);
    const int bottom = int(area.bottom()) - 2;
    const int rows = bottom - top + 1;
    EXPECT_EQ(amberPixels(image, QRect(x, top, 1, rows)), rows) << "column " << x;
    EXPECT_EQ(amberPixels(image, QRect(x - 2, top, 1, rows)), 0) << "column " << x - 2;
    EXPECT_EQ(amberPixels(image, QRect(x + 2, top, 1, rows)), 0) << "column " << x + 2;
}

// Nothing amber outside `area`: the labels never reach the axes' texts around it.
void expectNothingOutside(const QImage& image, const QRectF& area) {
    const QRect inside = area.toAlignedRect();
    EXPECT_EQ(amberPixels(image, image.rect()), amberPixels(image, inside));
}

RunMark titled(int number, const char* text, double elapsedS = 0.0) {
    RunMark mark;
    mark.number = number;
    mark.text = QString::fromUtf8(text);
    mark.elapsedS = elapsedS;
    return mark;
}

// ---- Where the labels go --------------------------------------------------------------------

TEST(ChartMarkLabels, StayInsideTheAreaAndStackWhenTheyWouldOverlap) {
    const QSizeF area(400.0, 200.0);
    const QList<chartmarks::Place> places{
        {100.0, QStringLiteral("Mark 1")},     {110.0, QStringLiteral("Mark 2")},
        {120.0, QStringLiteral("Mark 3")},     {130.0, QStringLiteral("Mark 4")},
        {398.0, QStringLiteral("at the end")}, {250.0, QString(300, QLatin1Char('w'))}};
    const QList<chartmarks::Label> labels = chartmarks::layout(places, area);
    ASSERT_EQ(labels.size(), places.size());
    // Right of the line at the top, the next ones a row lower each, the fourth left out.
    EXPECT_DOUBLE_EQ(labels[0].rect.left(), 100.0 + chartmarks::kLabelGap);
    EXPECT_DOUBLE_EQ(labels[0].rect.top(), 0.0);
    EXPECT_GT(labels[1].rect.top(), labels[0].rect.top());
    EXPECT_GT(labels[2].rect.top(), labels[1].rect.top());
    EXPECT_TRUE(labels[3].rect.isEmpty());
    // Left of the line where the area ends.
    EXPECT_LT(labels[4].rect.right(), 398.0);
    // A long text is elided to a share of the width.
    EXPECT_TRUE(labels[5].text.endsWith(QChar(0x2026)));
    EXPECT_LE(labels[5].rect.width(), area.width() * 0.4 + 1.0);
    for (const chartmarks::Label& label : labels) {
        if (!label.rect.isEmpty()) {
            EXPECT_TRUE(QRectF(QPointF(0, 0), area).contains(label.rect))
                << label.text.toStdString();
        }
    }
}

// ---- The live chart ---------------------------------------------------------------------------

class LiveChartMarks : public ::testing::Test {
protected:
    void SetUp() override {
        S::load(QStringLiteral("en"));
        Global::reset();
    }
    void TearDown() override { Global::reset(); }
    static constexpr QSizeF kArea{400.0, 200.0};
    static constexpr int kMargin = 50;
    [[nodiscard]] QImage render() {
        QImage image(kArea.toSize() + QSize(2 * kMargin, 2 * kMargin), QImage::Format_ARGB32);
        image.fill(Qt::black);
        QPainter canvas(&image);
        canvas.translate(kMargin, kMargin);
        box.paint(canvas, kArea);
        return image;
    }
    CoordinateSystem coordinate{Global::meter().coordinate};
    PointValues points;
    PainterBox box{points, coordinate};
    const QRectF area{QPointF(kMargin, kMargin), kArea};
};

TEST_F(LiveChartMarks, ALineOnItsColumnOverTheCurveAndItsLabelInsideTheArea) {
    points.points = {{0.0, 100.5}, {400.0, 100.5}};
    const QImage without = render();
    EXPECT_EQ(amberPixels(without, without.rect()), 0);

    points.marks = {{123.4, titled(1, "beam A")}, {397.0, titled(2, "")}};
    const QImage image = render();
    expectLineAt(image, area, kMargin + 123);
    expectLineAt(image, area, kMargin + 397);
    // The labels at the top: "beam A" right of its line, "Mark 2" turned left at the edge.
    EXPECT_GT(amberPixels(image, QRect(kMargin + 126, kMargin, 60, 16)), 10);
    EXPECT_GT(amberPixels(image, QRect(kMargin + 340, kMargin, 55, 16)), 10);
    expectNothingOutside(image, area);
}

// ---- The chart screen: the button, the key, the frozen view ---------------------------------

class ChartScreenMarks : public ChartScreenFixture {
protected:
    // Where `mark` is drawn in the explorer's image: its chart area and pixel column.
    static int columnOf(const ChartExplorer& explorer, const RunMark& mark) {
        const QRectF area = explorer.chartArea();
        return int(std::floor(area.left() + (mark.elapsedS - explorer.visibleFromS()) /
                                                (explorer.visibleToS() - explorer.visibleFromS()) *
                                                area.width()));
    }
};

TEST_F(ChartScreenMarks, TheButtonAndTheKeyMarkTheLiveAndTheFrozenChart) {
    Chart& chart = showChart();
    feedReadings(40);
    chart.readingRow()->markButton()->click();
    EXPECT_EQ(chart.readingRow()->markButton()->toolTip(), S::current().markHint());
    feedReadings(30);
    QTest::keyClick(&chart, Qt::Key_M);
    feedReadings(20);
    endFrames();
    const QList<RunMark>& marks = data->marks().all();
    ASSERT_EQ(marks.size(), 2);
    EXPECT_EQ(marks[0].label(), QStringLiteral("Mark 1"));
    EXPECT_EQ(marks[1].label(), QStringLiteral("Mark 2"));

    ChartCanvas& canvas = *chart.canvas();
    const QImage live = canvas.grab().toImage();
    const QList<MarkPlace>& places = data->lisenedPoints.marks;
    ASSERT_EQ(places.size(), 2);
    const QRectF area = canvas.chartArea();
    for (const MarkPlace& place : places)
        expectLineAt(live, area, int(std::floor(area.left() + place.x)));
    expectNothingOutside(live, area);

    // Frozen: the same marks at their times, moving with a zoom.
    QTest::keyClick(&chart, Qt::Key_Space);
    ChartExplorer& explorer = *chart.freeze()->explorer();
    ASSERT_TRUE(explorer.isVisible());
    EXPECT_EQ(explorer.marks(), marks);
    const QImage frozen = explorer.renderImage(1.0);
    for (const RunMark& mark : marks)
        expectLineAt(frozen, explorer.chartArea(), columnOf(explorer, mark));
    expectNothingOutside(frozen, explorer.chartArea());
    const int before = columnOf(explorer, marks[0]);
    QTest::keyClick(&explorer, Qt::Key_Plus);
    ASSERT_NE(columnOf(explorer, marks[0]), before);
    expectLineAt(explorer.renderImage(1.0), explorer.chartArea(), columnOf(explorer, marks[0]));

    // M marks while frozen too; the explorer passes the key on.
    QTest::keyClick(&explorer, Qt::Key_M);
    EXPECT_EQ(data->marks().all().size(), 3);
    EXPECT_EQ(explorer.marks().size(), 3);
}

TEST_F(ChartScreenMarks, LabelsFollowTheLanguage) {
    Chart& chart = showChart();
    feedReadings(10);
    chart.readingRow()->markButton()->click();
    S::load(QStringLiteral("zh"));
    chart.outerSetState();
    endFrames();
    EXPECT_EQ(chart.readingRow()->markButton()->label(), QStringLiteral("标记"));
    EXPECT_EQ(data->marks().all().first().label(), QStringLiteral("标记 1"));
}

// ---- A replay window ------------------------------------------------------------------------

using ReplayMarks = UiFixture;

TEST_F(ReplayMarks, TheWindowShowsTheMarksAndNotesOfTheFile) {
    QByteArray text = "# KORVA Laser Power Meter session log\n"
                      "# started_utc: 2026-12-15T10:20:30.000Z\n"
                      "time_utc,elapsed_s,power_mW,range,wavelength_nm\n";
    for (int i = 0; i <= 100; ++i) {
        text += "2026-12-15T10:20:" + QByteArray::number(30 + i / 10) + "." +
                QByteArray::number(i % 10) + "00Z," + QByteArray::number(i * 0.1, 'f', 3) +
                ",10,3,1064\n";
        if (i == 25)
            text += "# mark: beam A (at 2026-12-15T10:20:32.550Z)\n";
        if (i == 70)
            text += "# note: an older note (at 2026-12-15T10:20:37.050Z)\n";
    }
    const QString path = program.dir.filePath(QStringLiteral("marked.csv"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    file.close();

    ReplayWindow window(path, files);
    window.resize(900, 500);
    window.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.session() != nullptr; }, 5000));
    ChartExplorer& explorer = *window.explorer();
    ASSERT_EQ(explorer.marks().size(), 2);
    EXPECT_NEAR(explorer.marks()[0].elapsedS, 2.55, 1e-9);
    EXPECT_NEAR(explorer.marks()[1].elapsedS, 7.05, 1e-9);
    const QImage image = explorer.renderImage(1.0);
    const QRectF area = explorer.chartArea();
    for (const RunMark& mark : explorer.marks()) {
        const double x = area.left() + (mark.elapsedS - explorer.visibleFromS()) /
                                           (explorer.visibleToS() - explorer.visibleFromS()) *
                                           area.width();
        expectLineAt(image, area, int(std::floor(x)));
    }
    expectNothingOutside(image, area);
}

} // namespace
} // namespace uitest
