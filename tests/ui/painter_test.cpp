// The chart painters rendered into images: label layout, grid, axes, logo, curve and clipping.
#include "chart/chart_canvas.h"
#include "chart/coordinate_system.h"
#include "chart/painter_chart.h"
#include "console_capture.h"
#include "global.h"
#include "l10n.h"
#include "manual_clock.h"
#include "point_value.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {
// With this size the grid steps, a twentieth of the width and a tenth of the height, are both 20
// pixels. The pixel tests count on that when they choose sample points on and between the lines.
constexpr QSizeF kArea{400.0, 200.0};
constexpr int kMargin = 50; // room in the image for what is drawn outside the chart area

[[nodiscard]] QStringList texts(const QList<ChartLabel>& labels) {
    QStringList result;
    for (const ChartLabel& label : labels)
        result.append(label.text);
    return result;
}

[[nodiscard]] QStringList toQStringList(const std::vector<const char*>& list) {
    QStringList result;
    for (const char* text : list)
        result.append(QString::fromUtf8(text));
    return result;
}

// Equal channels above 8, so the black background does not count as grey, while a faint grid line
// does.
[[nodiscard]] bool isGrey(QRgb pixel) {
    return qRed(pixel) == qGreen(pixel) && qGreen(pixel) == qBlue(pixel) && qRed(pixel) > 8;
}

// Green has to lead both other channels by more than 60. Half-covered pure green (0, 128, 0)
// passes; white, grey and the blue of the axes do not.
[[nodiscard]] bool isGreenish(QRgb pixel) {
    return qGreen(pixel) > 100 && qGreen(pixel) > qRed(pixel) + 60 &&
           qGreen(pixel) > qBlue(pixel) + 60;
}

// The channels have to fall from red to blue: (200, 120, 50) passes, while any grey fails because
// its channels are equal.
[[nodiscard]] bool isOrange(QRgb pixel) {
    return qRed(pixel) > 100 && qRed(pixel) > qGreen(pixel) && qGreen(pixel) > qBlue(pixel) + 30;
}

// Both edges are included, as QRect's right() and bottom() name the last pixel inside. An empty
// rectangle gives 0, which would satisfy any upper limit, so callers need a rectangle that holds
// something.
[[nodiscard]] int maxChannel(const QImage& image, const QRect& rect) {
    int result = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            result = std::max({result, qRed(pixel), qGreen(pixel), qBlue(pixel)});
        }
    return result;
}

// The largest difference of a colour channel between two images of one size.
[[nodiscard]] int largestDifference(const QImage& a, const QImage& b) {
    int largest = 0;
    // The loops run over the size of the first image, so the second must be at least as large.
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            largest =
                std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                          std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    return largest;
}

// An empty rectangle counts 0, so a check for "none" means something only when the rectangle is
// known not to be empty.
[[nodiscard]] int countPixels(const QImage& image, const QRect& rect, bool (*test)(QRgb)) {
    int count = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            count += test(image.pixel(x, y)) ? 1 : 0;
    return count;
}

class ChartPainter : public ::testing::Test {
protected:
    // Language, axis range, time length and curve colour are global, and tests change them without
    // putting them back. Each test therefore starts by restoring them.
    void SetUp() override {
        S::load(QStringLiteral("en"));
        Global::reset();
    }

    // The chart area at (kMargin, kMargin) of a black image with room around it.
    [[nodiscard]] QImage render(QSizeF area = kArea) { return render(box, area); }
    // Static and given its painter, so that a test can draw with a second box and compare. The
    // overload above uses the fixture's own box, which keeps its layer from one call to the next.
    [[nodiscard]] static QImage render(PainterBox& painter, QSizeF area,
                                       QImage::Format format = QImage::Format_ARGB32) {
        // For the usual area this is 500 by 300. A fractional area is rounded: 333.3 by 187.7
        // becomes 333 by 188 before the margins are added.
        QImage image(area.toSize() + QSize(2 * kMargin, 2 * kMargin), format);
        image.fill(Qt::black);
        QPainter canvas(&image);
        canvas.translate(kMargin, kMargin);
        painter.paint(canvas, area);
        return image;
    }

    // The image pixel of a point of the painter's frame (origin bottom-left, y downwards).
    [[nodiscard]] static QPoint pixelOf(double x, double y, QSizeF area = kArea) {
        // For the usual area, (20, -110) gives the pixel (70, 140). Rounding down and not towards
        // zero matters above and left of the area, where the values turn negative: -8.5 belongs to
        // pixel -9.
        return {kMargin + static_cast<int>(std::floor(x)),
                kMargin + static_cast<int>(std::floor(area.height() + y))};
    }

    // Where the layout puts the logo: above the chart area, beside the power title.
    [[nodiscard]] QRect logoPixels() {
        const QRectF logo = coordinate.layoutLabels(kArea).logo;
        // The layout counts y from the bottom edge of the area, so adding the height and the
        // margin gives image rows. The aligned rectangle takes in every pixel the logo touches,
        // even in part.
        return logo.translated(kMargin, kMargin + kArea.height()).toAlignedRect();
    }

    CoordinateSystem coordinate{Global::meter().coordinate};
    PointValues points;
    PainterBox box{points, coordinate};
};

// --- time labels -------------------------------------------------------------------------------

struct TimeCase {
    // Becomes part of the test's name, so it may hold only letters, digits and underscores.
    std::string name;
    double singleMaxX;
    std::vector<const char*> labels;
};

class TimeLabels : public ChartPainter, public ::testing::WithParamInterface<TimeCase> {};

TEST_P(TimeLabels, RoundTicksAreLabelledCentredUnderThem) {
    Global::meter().singleMaxX = GetParam().singleMaxX;
    const ChartLabels labels = coordinate.layoutLabels(kArea);

    ASSERT_EQ(texts(labels.timeLabels), toQStringList(GetParam().labels));
    const QFontMetricsF metrics(CoordinateSystem::labelStyle().font);
    for (int k = 0; k < labels.timeLabels.size(); ++k) {
        SCOPED_TRACE(k);
        const ChartLabel& label = labels.timeLabels.at(k);
        EXPECT_NEAR(label.rect.center().x(),
                    label.text.toDouble() / GetParam().singleMaxX * kArea.width(), 1e-9);
        EXPECT_DOUBLE_EQ(label.rect.top(), 5.0);
        EXPECT_DOUBLE_EQ(label.rect.width(), metrics.horizontalAdvance(label.text));
        EXPECT_DOUBLE_EQ(label.rect.height(), metrics.height());
    }
}

// The step grows with the axis: 2 s at 20 s, 5 s at 25 s and 10 s at 80 s. An axis a little past a
// round length keeps its step and gets no label at its end.
INSTANTIATE_TEST_SUITE_P(
    AxisLengths, TimeLabels,
    ::testing::Values(
        TimeCase{"Start20s", 20.0, {"0", "2", "4", "6", "8", "10", "12", "14", "16", "18", "20"}},
        TimeCase{"Extended20_2sKeepsTheTwoSecondSteps",
                 20.2,
                 {"0", "2", "4", "6", "8", "10", "12", "14", "16", "18", "20"}},
        TimeCase{"RoundStepsOnly25s", 25.0, {"0", "5", "10", "15", "20", "25"}},
        TimeCase{"Halved80s", 80.0, {"0", "10", "20", "30", "40", "50", "60", "70", "80"}}),
    [](const auto& info) { return info.param.name; });

// --- power labels ------------------------------------------------------------------------------

struct PowerCase {
    std::string name;
    // Must not be null. Only the address is kept here; the range itself is read when the test
    // runs.
    const AxisData* range;
    std::vector<const char*> labels;
    const char* title;
};

class PowerLabels : public ChartPainter, public ::testing::WithParamInterface<PowerCase> {};

TEST_P(PowerLabels, RoundStepsRightAlignedLeftOfTheAxisAndTheUnitInTheTitle) {
    Global::meter().coordinate.axisData = *GetParam().range;
    const ChartLabels labels = coordinate.layoutLabels(kArea);

    ASSERT_EQ(texts(labels.powerLabels), toQStringList(GetParam().labels));
    const AxisData& axis = *GetParam().range;
    for (int i = 0; i < labels.powerLabels.size(); ++i) {
        SCOPED_TRACE(i);
        const ChartLabel& label = labels.powerLabels.at(i);
        EXPECT_NEAR(label.rect.right(), -6.0, 1e-9);
        EXPECT_NEAR(label.rect.center().y(),
                    -kArea.height() * label.text.toDouble() / (axis.maxY / axis.unitDivisor), 1e-9);
    }
    EXPECT_EQ(labels.powerTitle.text, QString::fromUtf8(GetParam().title));
}

// Ranges in mW have whole numbers and ranges in W one decimal place. The number of steps varies
// too: ten for the first three ranges, eight steps of 5 W for the last.
INSTANTIATE_TEST_SUITE_P(
    AxisRanges, PowerLabels,
    ::testing::Values(
        PowerCase{"Range10mW",
                  &Global::axisRange10mW,
                  {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10"},
                  "Power/ mW"},
        PowerCase{"Range500mW",
                  &Global::axisRange500mW,
                  {"0", "50", "100", "150", "200", "250", "300", "350", "400", "450", "500"},
                  "Power/ mW"},
        PowerCase{"Range2W",
                  &Global::axisRange2W,
                  {"0.0", "0.2", "0.4", "0.6", "0.8", "1.0", "1.2", "1.4", "1.6", "1.8", "2.0"},
                  "Power/ W"},
        PowerCase{"Range40W",
                  &Global::axisRange40W,
                  {"0.0", "5.0", "10.0", "15.0", "20.0", "25.0", "30.0", "35.0", "40.0"},
                  "Power/ W"}),
    [](const auto& info) { return info.param.name; });

// --- titles ------------------------------------------------------------------------------------

TEST_F(ChartPainter, TitlesSitAboveTheEndsOfTheAxes) {
    const ChartLabels labels = coordinate.layoutLabels(kArea);
    const QFontMetricsF metrics(CoordinateSystem::titleStyle().font);
    const double h = metrics.height();

    EXPECT_EQ(labels.timeTitle.text, QStringLiteral("Time/s"));
    // Starts at x = 385 and ends 5 pixels above the time axis.
    EXPECT_EQ(labels.timeTitle.rect.topLeft(), QPointF(kArea.width() - 15.0, -h - 5.0));

    const double w = metrics.horizontalAdvance(QStringLiteral("Power/ mW"));
    // The y part puts the bottom of the title 5 pixels above the top of the area; the x part
    // depends on the width of the text, unit included.
    EXPECT_EQ(labels.powerTitle.rect.topLeft(),
              QPointF(w / 2.0 - 15.0, -kArea.height() - (h + 5.0)));
    EXPECT_EQ(labels.powerTitle.rect.size(), QSizeF(w, h));
}

TEST_F(ChartPainter, TitlesFollowTheCurrentLanguage) {
    S::load(QStringLiteral("zh"));
    const ChartLabels labels = coordinate.layoutLabels(kArea);
    // The labels hold their own copies of the texts, so the language can be put back before they
    // are checked.
    S::resetForTests();

    EXPECT_EQ(labels.timeTitle.text, QStringLiteral("时间/s"));
    EXPECT_EQ(labels.powerTitle.text, QStringLiteral("功率/ mW"));
}

// --- pixels: grid, axes, text colours ----------------------------------------------------------

TEST_F(ChartPainter, GridLinesLieOnTheTicksAndNowhereBetween) {
    const QImage image = render();

    // Vertical lines every W/20 = 20 pixels; sampled between two horizontal lines.
    for (int i = 1; i <= 20; ++i) {
        SCOPED_TRACE(i);
        // -110 is half way between the horizontal lines at -100 and -120, so a grey pixel here can
        // only come from a vertical line.
        const QPoint on = pixelOf(20.0 * i, -110.0);
        // A line on the border between two pixels may be drawn on either side of it: for x = 20
        // that is image column 70 or 69.
        EXPECT_TRUE(isGrey(image.pixel(on)) || isGrey(image.pixel(on - QPoint(1, 0))));
        EXPECT_EQ(image.pixel(pixelOf(20.0 * i - 10.0, -110.0)), qRgb(0, 0, 0));
    }
    // Horizontal lines every H/10 = 20 pixels; sampled between two vertical lines.
    for (int i = 1; i <= 10; ++i) {
        SCOPED_TRACE(i);
        // 310 is half way between the vertical lines at 300 and 320.
        const QPoint on = pixelOf(310.0, -20.0 * i);
        EXPECT_TRUE(isGrey(image.pixel(on)) || isGrey(image.pixel(on - QPoint(0, 1))));
        EXPECT_EQ(image.pixel(pixelOf(310.0, -20.0 * i + 10.0)), qRgb(0, 0, 0));
    }
}

TEST_F(ChartPainter, AxesOvershootTheAreaByFifteenPixels) {
    const QImage image = render();
    // Blue must be more than twice red, which no grey grid line can meet.
    auto bluish = [](QRgb pixel) { return qBlue(pixel) > 40 && qBlue(pixel) > qRed(pixel) * 2; };

    // Time axis along y = 0 up to W + 15, power axis along x = 0 up to -H - 15. Sampled between
    // the two strokes of each arrowhead, which lie 2.8 pixels off the axis there.
    for (const double across : {-1.0, 0.0}) {
        SCOPED_TRACE(across);
        EXPECT_TRUE(bluish(image.pixel(pixelOf(kArea.width() + 8.0, across))));
        EXPECT_TRUE(bluish(image.pixel(pixelOf(across, -kArea.height() - 8.0))));
    }
    // 18 pixels out is past the overshoot of 15, so the background must be untouched.
    EXPECT_EQ(image.pixel(pixelOf(kArea.width() + 18.0, 0.0)), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(pixelOf(0.0, -kArea.height() - 18.0)), qRgb(0, 0, 0));
}

TEST_F(ChartPainter, LabelsAreDimmerWhiteThanTitles) {
    const QImage image = render();
    const ChartLabels labels = coordinate.layoutLabels(kArea);
    // The sixth label from the bottom, away from both ends of the axis and from the title.
    const QRect label =
        labels.powerLabels.at(5).rect.translated(kMargin, kMargin + kArea.height()).toAlignedRect();
    const QRect title =
        labels.timeTitle.rect.translated(kMargin, kMargin + kArea.height()).toAlignedRect();

    // Proves that the rectangle holds text; without it the upper limit below would also pass on a
    // black patch.
    EXPECT_GT(countPixels(image, label, isGrey), 0);
    // 0x8A is 138, and the 1 on top allows for rounding. The title must be brighter than 138 but
    // no brighter than 0xB3, 179, plus the same 1.
    EXPECT_LE(maxChannel(image, label), 0x8A + 1);
    EXPECT_GT(maxChannel(image, title), 0x8A);
    EXPECT_LE(maxChannel(image, title), 0xB3 + 1);
}

// --- the kept layer ----------------------------------------------------------------------------

struct LayerChange {
    std::string name;
    // A plain function, so that the same change can be made to two coordinate systems. Some of the
    // changes ignore the argument and set global state instead.
    void (*change)(CoordinateSystem&);
    QSizeF area; // of the second frame
};

class LayerRebuild : public ChartPainter, public ::testing::WithParamInterface<LayerChange> {};

// Axes, grid, labels and logo are kept between frames and drawn again into the same pixels when
// one of them changes: nothing of the frame before may show through.
TEST_P(LayerRebuild, AChangedFrameLooksAsIfDrawnAfresh) {
    points.points = {{0.0, 20.0}, {200.0, 150.0}, {400.0, 60.0}};
    const QImage before = render();
    GetParam().change(coordinate);
    const QImage changed = render(GetParam().area);

    CoordinateSystem freshCoordinate(Global::meter().coordinate);
    GetParam().change(freshCoordinate);
    PainterBox fresh(points, freshCoordinate);
    EXPECT_NE(changed, before);
    EXPECT_EQ(changed, render(fresh, GetParam().area));
}

INSTANTIATE_TEST_SUITE_P(
    Changes, LayerRebuild,
    ::testing::Values(
        LayerChange{"TimeLength", [](CoordinateSystem&) { Global::meter().singleMaxX = 80.0; },
                    kArea},
        LayerChange{
            "AxisRange",
            [](CoordinateSystem&) { Global::meter().coordinate.axisData = Global::axisRange40W; },
            kArea},
        LayerChange{"Language", [](CoordinateSystem&) { S::load(QStringLiteral("zh")); }, kArea},
        LayerChange{"GridColour",
                    [](CoordinateSystem& coordinate) { coordinate.gridPaint.setColor(Qt::green); },
                    kArea},
        LayerChange{"Size", [](CoordinateSystem&) {}, QSizeF(300.0, 150.0)}),
    [](const auto& info) { return info.param.name; });

// The time labels are kept apart from the rest of the layer, as the time axis grows during a run
// while the rest stays: after any run of changes each frame is the one drawn afresh.
TEST_F(ChartPainter, ChangesOneAfterAnotherEachLookAsIfDrawnAfresh) {
    points.points = {{0.0, 20.0}, {200.0, 150.0}, {400.0, 60.0}};
    const QSizeF between(333.3, 187.7);
    const std::vector<std::pair<const char*, void (*)()>> changes{
        {"time axis grows", [] { Global::meter().singleMaxX = 20.2; }},
        {"axis range", [] { Global::meter().coordinate.axisData = Global::axisRange40W; }},
        {"time axis grows again", [] { Global::meter().singleMaxX = 25.0; }},
        {"language", [] { S::load(QStringLiteral("zh")); }},
        {"both", [] {
             Global::meter().singleMaxX = 80.0;
             Global::meter().coordinate.axisData = Global::axisRange2W;
         }}};
    for (const QSizeF area : {kArea, between}) {
        Global::reset();
        S::load(QStringLiteral("en"));
        CoordinateSystem kept(Global::meter().coordinate);
        PainterBox keptBox(points, kept);
        QImage before = render(keptBox, area);
        for (const auto& [name, change] : changes) {
            SCOPED_TRACE(name);
            change();
            const QImage changed = render(keptBox, area);
            CoordinateSystem fresh(Global::meter().coordinate);
            PainterBox freshBox(points, fresh);
            EXPECT_NE(changed, before);
            EXPECT_EQ(changed, render(freshBox, area));
            before = changed;
        }
    }
    S::load(QStringLiteral("en"));
}

class CanvasFormats : public ChartPainter, public ::testing::WithParamInterface<QSizeF> {};

// Into premultiplied pixels the chart blends its grid lines itself; into other images the raster
// engine does. Both give the same pixels, on whole pixels and off them. The logo is left out: the
// engine samples it a little differently for the two.
TEST_P(CanvasFormats, PremultipliedAndPlainImagesShowTheSameChart) {
    QImage premultiplied = render(box, GetParam(), QImage::Format_ARGB32_Premultiplied)
                               .convertToFormat(QImage::Format_ARGB32);
    CoordinateSystem otherCoordinate(Global::meter().coordinate);
    PainterBox other(points, otherCoordinate);
    QImage plain = render(other, GetParam(), QImage::Format_ARGB32);

    const QRect logo = logoPixels().adjusted(0, 0, 1, 1);
    QPainter(&premultiplied).fillRect(logo, Qt::black);
    QPainter(&plain).fillRect(logo, Qt::black);
    EXPECT_EQ(premultiplied, plain);
}

INSTANTIATE_TEST_SUITE_P(Areas, CanvasFormats, ::testing::Values(kArea, QSizeF(333.3, 187.7)),
                         [](const auto& info) {
                             // Only two areas can be told apart this way; a third would repeat the
                             // name "BetweenPixels", and test names must be unique.
                             return info.index == 0 ? "WholePixels" : "BetweenPixels";
                         });

// The chart area rarely starts on a whole pixel (its height is a fraction of the window's); the
// kept layer is drawn there as directly drawn axes, grid and labels would be.
TEST_F(ChartPainter, TheKeptLayerBetweenPixelsMatchesDrawingDirectly) {
    const QSizeF area(333.3, 187.7);
    points.points = {{0.0, 20.0}, {200.0, 150.0}, {333.3, 60.0}};
    QImage kept = render(box, area);
    CoordinateSystem withoutLogo(Global::meter().coordinate); // draws directly while it has no logo
    withoutLogo.setImagePath(QStringLiteral(":/no-such-logo.png"));
    PainterBox direct(points, withoutLogo);
    QImage drawn = render(direct, area);

    const QRect logo = logoPixels().adjusted(0, 0, 1, 1);
    QPainter(&kept).fillRect(logo, Qt::black);
    QPainter(&drawn).fillRect(logo, Qt::black);
    // The same pixels: the grid is not kept but drawn over the layer at every frame, onto the
    // canvas as when everything is drawn directly, and over the black the chart is shown on, the
    // layer's axes and labels come out as if drawn there.
    EXPECT_EQ(largestDifference(kept, drawn), 0);
}

// --- logo --------------------------------------------------------------------------------------

TEST_F(ChartPainter, LogoIsDrawnPartlyTransparentAboveTheAreaNeverOverTheCurve) {
    ASSERT_TRUE(coordinate.imageLoaded);
    const QImage image = render();

    ASSERT_FALSE(logoPixels().isEmpty());
    EXPECT_GT(countPixels(image, logoPixels(), isOrange), 50);
    // 0x96 is 150, so no channel may pass 170, well short of full brightness. The outer two pixels
    // on each side are not judged.
    EXPECT_LE(maxChannel(image, logoPixels().adjusted(2, 2, -2, -2)), 0x96 + 20);
    // From the top row of the area to the last row above the time axis. No points are set, so the
    // colour of a curve cannot be taken for the logo's.
    const QRect area(pixelOf(0.0, -kArea.height()), pixelOf(kArea.width() - 1, -1.0));
    EXPECT_EQ(countPixels(image, area, isOrange), 0);
}

TEST_F(ChartPainter, ANarrowChartLeavesTheLogoOut) {
    const QSizeF narrow(150.0, 100.0);
    EXPECT_TRUE(coordinate.layoutLabels(narrow).logo.isEmpty());
    const QImage image = render(narrow);
    // The whole image is searched, not just the usual place, so a logo moved elsewhere would be
    // found too.
    EXPECT_EQ(countPixels(image, image.rect(), isOrange), 0);
}

TEST_F(ChartPainter, WithoutTheLogoEverythingElseIsDrawnAndEachPaintReportsIt) {
    const QImage withLogo = render();
    ConsoleCapture console;
    coordinate.setImagePath(QStringLiteral(":/assets/images/no-such-logo.png"));

    const QImage first = render();
    const QImage second = render();

    EXPECT_FALSE(coordinate.imageLoaded);
    // One message for each of the two frames: a failed load is reported again at the next paint,
    // not remembered in silence.
    EXPECT_EQ(console.count(QStringLiteral("加载图片错误: ")), 2);
    EXPECT_EQ(countPixels(first, logoPixels(), isOrange), 0);
    QImage masked = withLogo;
    // Copies the logo's place from the frame without it into the frame that has it. If the two are
    // then equal, the missing logo changed nothing outside that rectangle.
    QPainter(&masked).drawImage(logoPixels(), first.copy(logoPixels()));
    EXPECT_EQ(masked, first);
    EXPECT_EQ(second, first);
}

TEST_F(ChartPainter, ALogoLoadedDuringAPaintIsFirstDrawnInTheNextFrame) {
    // Setting the path asks for a new load even though it names the same picture. The load happens
    // inside the next paint, which is why the flag is already true after a frame that shows no
    // logo.
    coordinate.setImagePath(CoordinateSystem::kLogoPath);

    const QImage loading = render();
    ASSERT_TRUE(coordinate.imageLoaded);
    const QImage next = render();

    EXPECT_EQ(countPixels(loading, logoPixels(), isOrange), 0);
    EXPECT_GT(countPixels(next, logoPixels(), isOrange), 50);
}

// --- curve -------------------------------------------------------------------------------------

TEST_F(ChartPainter, CurveJoinsThePointsInTheCurrentChartColour) {
    // y counts upwards from the time axis; .5 puts a 1-pixel line on one pixel row.
    points.points = {{20.0, 50.5}, {380.0, 50.5}};
    // This is image row 199. The line is centred 50.5 above the axis, so it fills exactly the row
    // between 50 and 51.
    const QPoint onCurve = pixelOf(200.0, -51.0);

    EXPECT_EQ(render().pixel(onCurve), QColor::fromRgba(Global::powerChartColor).rgb());
    // The colour is written as alpha, red, green, blue. It changes between two frames of the same
    // box, so the curve must not be kept with the axes and the grid.
    Global::powerChartColor = 0xFF00FF00;
    EXPECT_EQ(render().pixel(onCurve), qRgb(0, 255, 0));
}

TEST_F(ChartPainter, NoLineJoinsThePiecesOfACurveAcrossAGap) {
    Global::powerChartColor = 0xFF00FF00;
    points.points = {{20.0, 50.5}, {150.0, 50.5}, {250.0, 50.5}, {370.0, 50.5}, {390.5, 50.5}};
    // The numbers are indexes into the points: 2 and 4 cut the five points into 0-1, 2-3 and the
    // single point 4.
    points.segmentStarts = {2, 4}; // the last piece is one point
    const QImage image = render();

    EXPECT_TRUE(isGreenish(image.pixel(pixelOf(100.0, -51.0))));
    EXPECT_TRUE(isGreenish(image.pixel(pixelOf(300.0, -51.0))));
    // 210 and 385 both lie between grid lines, so black there means that neither a curve nor the
    // grid was drawn.
    EXPECT_EQ(image.pixel(pixelOf(210.0, -51.0)), qRgb(0, 0, 0)); // the gap
    EXPECT_EQ(image.pixel(pixelOf(385.0, -51.0)), qRgb(0, 0, 0));
    // A field of three by three pixels around the point, as the exact shape of its mark is not
    // laid down here.
    const QRect lonePoint(pixelOf(390.5, -51.0) - QPoint(1, 1), QSize(3, 3));
    EXPECT_GT(countPixels(image, lonePoint, isGreenish), 0); // a lone point still shows
}

TEST_F(ChartPainter, FewerThanTwoPointsDrawNoCurve) {
    const QImage empty = render();
    points.points = {{200.0, 100.5}};

    // A single point with no segment starts draws nothing, unlike the lone last piece of a longer
    // curve in the test above.
    EXPECT_EQ(render(), empty);
}

TEST_F(ChartPainter, CurveAboveTheAxisRangeIsCutAtTheTopOfTheArea) {
    Global::powerChartColor = 0xFF00FF00;
    // The last stretch climbs straight up at x = 300.5 to twice the height of the area, so it
    // crosses the top edge.
    points.points = {{100.0, 100.5}, {300.5, 100.5}, {300.5, 2 * kArea.height()}};
    const QImage image = render();

    // Drawn up to the top row of the area, nothing above it.
    EXPECT_TRUE(isGreenish(image.pixel(pixelOf(300.5, -kArea.height()))));
    // These are the rows above the chart area, where the unclipped line would go on.
    EXPECT_EQ(countPixels(image, QRect(0, 0, image.width(), kMargin), isGreenish), 0);
}

TEST_F(ChartPainter, RepaintsForTheSamePointBufferOnly) {
    PointValues otherPoints;
    const PainterBox sameBuffer(points, coordinate);
    const PainterBox otherBuffer(otherPoints, coordinate);

    // Both buffers are empty here, so their contents cannot tell them apart: the answer depends on
    // which buffer it is. For the same buffer it is yes even with nothing changed, as points added
    // in place would not show up in a comparison.
    EXPECT_TRUE(sameBuffer.shouldRepaint(box));
    EXPECT_FALSE(otherBuffer.shouldRepaint(box));
}

// --- canvas widget -----------------------------------------------------------------------------

TEST_F(ChartPainter, CanvasTakesTheChartSizeAtRefreshAndPaintsTheBoxInItsArea) {
    ManualClock clock;
    ChartCanvas canvas(points, coordinate, clock);
    Global::size = QSizeF(930.0, 200.0);
    points.points = {{0.0, 10.0}, {465.0, 150.0}, {930.0, 40.0}};
    // The canvas takes its size from Global::size in this call, so the size has to be set first.
    canvas.refresh();

    const QMargins margins = ChartCanvas::overflowMargins();
    EXPECT_EQ(canvas.size(), QSize(930, 200).grownBy(margins));
    EXPECT_EQ(canvas.chartArea(), QRectF(QPointF(margins.left(), margins.top()), Global::size));

    QImage drawn(canvas.size(), QImage::Format_ARGB32);
    drawn.fill(Qt::black);
    // Only children are asked for, not the window background, so the black fill stays under the
    // chart as it does in the expected image.
    canvas.render(&drawn, QPoint(), QRegion(), QWidget::DrawChildren);
    QImage expected(canvas.size(), QImage::Format_ARGB32);
    expected.fill(Qt::black);
    {
        // The block ends the painter before the image it draws on is compared.
        QPainter painter(&expected);
        painter.translate(margins.left(), margins.top());
        box.paint(painter, Global::size);
    }
    EXPECT_EQ(drawn, expected);
}

// On screen the canvas is a child widget away from the window's corner, and its chart area
// rarely starts on a whole pixel: the kept layer lands where direct drawing would put it.
TEST_F(ChartPainter, ACanvasInsideAWindowDrawsItsChartInItsOwnPlace) {
    QWidget window;
    window.resize(620, 380);
    window.setAutoFillBackground(true);
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, Qt::black);
    window.setPalette(palette);
    ManualClock clock;
    ChartCanvas canvas(points, coordinate, clock, &window);
    Global::size = QSizeF(470.0, 246.86);
    points.points = {{0.0, 10.0}, {235.0, 150.0}, {470.0, 40.0}};
    canvas.refresh();
    canvas.move(37, 53);
    const QImage shown = window.grab().toImage().convertToFormat(QImage::Format_ARGB32);

    QImage expected(window.size(), QImage::Format_ARGB32);
    expected.fill(Qt::black);
    {
        CoordinateSystem direct(Global::meter().coordinate); // no logo: drawn directly, never kept
        direct.setImagePath(QStringLiteral(":/no-such-logo.png"));
        PainterBox directBox(points, direct);
        QPainter painter(&expected);
        painter.translate(QPointF(37, 53) + canvas.chartArea().topLeft());
        directBox.paint(painter, Global::size);
    }
    const QRect logo = logoPixels()
                           .translated(QPoint(37, 53) + canvas.chartArea().topLeft().toPoint() -
                                       QPoint(kMargin, kMargin))
                           .adjusted(0, 0, 1, 2);
    QImage shownWithoutLogo = shown;
    QPainter(&shownWithoutLogo).fillRect(logo, Qt::black);
    QPainter(&expected).fillRect(logo, Qt::black);
    EXPECT_EQ(largestDifference(shownWithoutLogo, expected), 0);
}

// A frame that only changed the curve repaints only the chart area. The grid is blended straight
// into the pixels the canvas paints into; it stays within the region being repainted, be it one
// rectangle or several.
TEST_F(ChartPainter, ARepaintOfPartOfTheCanvasChangesOnlyThatPart) {
    ManualClock clock;
    ChartCanvas canvas(points, coordinate, clock);
    Global::size = QSizeF(470.0, 246.86);
    points.points = {{0.0, 10.0}, {235.0, 150.0}, {470.0, 40.0}};
    canvas.refresh();
    const QRgb untouched = qRgb(255, 0, 255);
    const auto rendered = [&](const QRegion& region) {
        QImage image(canvas.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(untouched);
        // The region's top-left corner goes to the target offset: the pixels keep their place.
        canvas.render(&image, region.boundingRect().topLeft(), region, QWidget::DrawChildren);
        return image;
    };
    const QImage whole = rendered(QRegion(canvas.rect()));

    const QRect middle(120, 30, 200, 150);
    for (const QRegion& region : {QRegion(middle), QRegion(middle) + QRect(380, 100, 60, 40)}) {
        SCOPED_TRACE(region.rectCount());
        const QImage part = rendered(region);
        int outside = 0;
        int different = 0;
        for (int y = 0; y < part.height(); ++y)
            for (int x = 0; x < part.width(); ++x) {
                if (!region.contains(QPoint(x, y)))
                    outside += part.pixel(x, y) != untouched ? 1 : 0;
                else
                    different += part.pixel(x, y) != whole.pixel(x, y) ? 1 : 0;
            }
        EXPECT_EQ(outside, 0);
        EXPECT_EQ(different, 0);
    }
}

TEST_F(ChartPainter, CanvasMarginsHoldEverythingDrawnOutsideTheArea) {
    Global::meter().coordinate.axisData = Global::axisRange40W;
    const ChartLabels labels = coordinate.layoutLabels(kArea);
    const QMargins margins = ChartCanvas::overflowMargins();
    QRectF drawn = labels.timeTitle.rect | labels.powerTitle.rect | labels.logo;
    for (const ChartLabel& label : labels.timeLabels + labels.powerLabels)
        drawn |= label.rect;
    drawn |= QRectF(-4.0, -kArea.height() - 15.0, kArea.width() + 19.0, kArea.height() + 15.0);

    const QRectF room(-margins.left(), -kArea.height() - margins.top(),
                      kArea.width() + margins.left() + margins.right(),
                      kArea.height() + margins.top() + margins.bottom());
    EXPECT_TRUE(room.contains(drawn)) << "drawn " << drawn.left() << "," << drawn.top() << " "
                                      << drawn.right() << "," << drawn.bottom();
}
} // namespace
