// The colour wheel's mapping, its painting and the colour page's Confirm and Back.
#include "settings_screens_fixture.h"
#include "widgets/color_wheel_math.h"

#include <QImage>
#include <cmath>

namespace uitest {
namespace {

// --- Pointer position -> colour and thumb
struct PickCase {
    const char* name;
    // In the wheel's own view coordinates, where the centre is at (150, 150) and the rim 140 away.
    // Points outside the rim are allowed.
    QPointF position;
    std::uint32_t color;
    // Where the thumb must end up; it differs from the position when that lies beyond the rim.
    QPointF thumb;
};

class WheelPick : public ::testing::TestWithParam<PickCase> {};

TEST_P(WheelPick, GivesColourAndThumb) {
    const PickCase& c = GetParam();
    const colorwheel::Pick pick = colorwheel::pickAt(c.position);
    // The colour must match exactly; the picked value is added in hexadecimal, as the table writes
    // it.
    EXPECT_EQ(pick.color, c.color) << std::hex << pick.color;
    // The table gives positions to two decimals at most, hence the tolerance.
    EXPECT_NEAR(pick.thumb.x(), c.thumb.x(), 0.05);
    EXPECT_NEAR(pick.thumb.y(), c.thumb.y(), 0.05);
}

// Hue runs clockwise from red at the top and saturation grows with the distance from the centre.
// HalfwayUp is 70 of 140 out, so saturation is 0.5 and green and blue become 0x80. The bottom
// right corner is about 212 away and is pulled back to 140, which leaves 98.99 on both axes and so
// 248.99.
INSTANTIATE_TEST_SUITE_P(
    Positions, WheelPick,
    ::testing::Values(PickCase{"Centre", {150, 150}, 0xFFFFFFFF, {150, 150}},
                      PickCase{"RimUp", {150, 10}, 0xFFFF0000, {150, 10}},
                      PickCase{"RimRight", {290, 150}, 0xFF80FF00, {290, 150}},
                      PickCase{"RimDown", {150, 290}, 0xFF00FFFF, {150, 290}},
                      PickCase{"RimLeft", {10, 150}, 0xFF8000FF, {10, 150}},
                      PickCase{"HalfwayUp", {150, 80}, 0xFFFF8080, {150, 80}},
                      PickCase{"BeyondRimUp", {150, -200}, 0xFFFF0000, {150, 10}},
                      PickCase{"ViewCornerBottomRight", {300, 300}, 0xFF00FF40, {248.99, 248.99}}),
    [](const auto& info) { return std::string(info.param.name); });

// Equal steps right and down point to 135 degrees, a quarter of the way from green at 120 to cyan
// at 180, hence blue 0x40 in the table above. Without the limit, saturation would be about 212 /
// 140, or 1.5.
TEST(WheelPick, CornerDragHasHue135AndFullSaturation) {
    const colorwheel::Pick pick = colorwheel::pickAt({300, 300});
    EXPECT_DOUBLE_EQ(pick.hue, 135.0);
    EXPECT_DOUBLE_EQ(pick.saturation, 1.0);
}

// --- Colour -> thumb
struct ThumbCase {
    const char* name;
    std::uint32_t color;
    QPointF thumb;
};

class WheelThumb : public ::testing::TestWithParam<ThumbCase> {};

// The wheel has no place for brightness, so a dark colour shares its thumb position with the
// bright one of the same hue and saturation.
TEST_P(WheelThumb, SitsWhereTheFullBrightnessColourWould) {
    const ThumbCase& c = GetParam();
    const QPointF thumb = colorwheel::thumbFor(c.color);
    EXPECT_NEAR(thumb.x(), c.thumb.x(), 0.05);
    EXPECT_NEAR(thumb.y(), c.thumb.y(), 0.05);
}

// Blue has hue 240: 140 * sin(240°) is -121.24, giving x = 28.76, and the cosine puts y 70 below
// the centre, at 220. Grey, white and black have no saturation and fall on the centre.
INSTANTIATE_TEST_SUITE_P(Colours, WheelThumb,
                         ::testing::Values(ThumbCase{"DarkBlue", 0xFF000080, {28.76, 220.0}},
                                           ThumbCase{"Blue", 0xFF0000FF, {28.76, 220.0}},
                                           ThumbCase{"Grey", 0xFF808080, {150, 150}},
                                           ThumbCase{"White", 0xFFFFFFFF, {150, 150}},
                                           ThumbCase{"Black", 0xFF000000, {150, 150}},
                                           ThumbCase{"Red", 0xFFFF0000, {150, 10}}),
                         [](const auto& info) { return std::string(info.param.name); });

// With red 254, green 68 and blue 0 the hue is 60 * 68 / 254, or 16.06 degrees. The zero blue part
// makes the saturation full, which puts the thumb on the rim.
TEST(WheelThumb, DefaultDigitColourIsOnTheRimAbout16DegreesClockwise) {
    const QPointF thumb = colorwheel::thumbFor(0xFFFE4400);
    const QPointF offset = thumb - colorwheel::kCentre;
    EXPECT_NEAR(std::hypot(offset.x(), offset.y()), colorwheel::kRadius, 1e-9);
    // Clockwise from straight up, with y growing downwards.
    const double degrees = std::atan2(offset.x(), -offset.y()) * 180.0 / M_PI;
    EXPECT_NEAR(degrees, 16.06, 0.01);
}

// --- Painting: the hues run clockwise from red at the top, whitening towards the centre.
struct PaintCase {
    const char* name;
    QPointF viewPoint;
    int hue; // -1: white
};

class WheelPaint : public ::testing::TestWithParam<PaintCase> {};

TEST_P(WheelPaint, MatchesTheMapping) {
    // The thumb sits at the centre for white, out of the way of the rim samples.
    ColorSelectView wheel(0xFFFFFFFF);
    // Rendering through grab() needs no window on the screen.
    const QImage image = wheel.grab().toImage();
    const QPointF at = ColorSelectView::toWidget(GetParam().viewPoint);
    const QColor pixel = image.pixelColor(at.toPoint());
    if (GetParam().hue < 0) {
        // Near white the hue says nothing useful, so this case checks lightness and leaves before
        // the hue comparison.
        EXPECT_GT(pixel.lightness(), 240);
        return;
    }
    // The rim samples lie about 136 of 140 from the centre, which is a saturation near 247 of 255;
    // the limit leaves room for rounding and smoothing.
    EXPECT_GT(pixel.hsvSaturation(), 200);
    const int difference = std::abs(pixel.hsvHue() - GetParam().hue);
    // Hue is a circle, so the shorter way round counts: 358 against 0 differs by 358 one way but
    // by 2 the other.
    EXPECT_LE(std::min(difference, 360 - difference), 6) << pixel.name().toStdString();
}

// UpperRight uses 96 on both axes because 96 * 1.414 is about 136, the same distance from the
// centre as the four straight samples.
INSTANTIATE_TEST_SUITE_P(Samples, WheelPaint,
                         ::testing::Values(PaintCase{"Top", {150, 14}, 0},
                                           PaintCase{"Right", {286, 150}, 90},
                                           PaintCase{"Bottom", {150, 286}, 180},
                                           PaintCase{"Left", {14, 150}, 270},
                                           PaintCase{"UpperRight", {150 + 96, 150 - 96}, 45},
                                           PaintCase{"NearCentre", {150, 152}, -1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WheelPaint, ThumbIsRingedInWhiteAndFilledWithTheColour) {
    ColorSelectView wheel(0xFF0000FF);
    const QImage image = wheel.grab().toImage();
    const QPointF thumb = ColorSelectView::toWidget(wheel.thumbPosition());
    EXPECT_EQ(image.pixelColor(thumb.toPoint()).rgba(), 0xFF0000FF);
    // The ring is 2 wide around radius 20: a point on it, on the thumb's outer side.
    EXPECT_GT(image.pixelColor((thumb + QPointF(-20, 0)).toPoint()).lightness(), 200);
}

// --- The wheel widget's pointer handling
TEST(ColorSelectView, PressPicksAndDragBeyondTheViewStaysOnTheRim) {
    ColorSelectView wheel(0xFFFE4400);
    // Collects what the signal reports, so the comparison below checks the number and the order of
    // the picks as well as the last colour.
    QList<std::uint32_t> picked;
    QObject::connect(&wheel, &ColorSelectView::colorChanged,
                     [&picked](std::uint32_t color) { picked.append(color); });
    pressWheel(&wheel, {150, 150});
    dragWheel(&wheel, {290, 150});
    dragWheel(&wheel, {300, 300});
    EXPECT_EQ(picked, (QList<std::uint32_t>{0xFFFFFFFF, 0xFF80FF00, 0xFF00FF40}));
    EXPECT_EQ(wheel.currentColor(), 0xFF00FF40U);
    EXPECT_NEAR(wheel.thumbPosition().x(), 249.0, 0.05);
    EXPECT_NEAR(wheel.thumbPosition().y(), 249.0, 0.05);
}

TEST(ColorSelectView, MoveWithoutAPressPicksNothing) {
    ColorSelectView wheel(0xFFFE4400);
    int picks = 0;
    QObject::connect(&wheel, &ColorSelectView::colorChanged, [&picks] { ++picks; });
    // A point on the red rim, so a pick made by mistake would change the orange starting colour
    // and be seen.
    const QPointF at = ColorSelectView::toWidget({150, 10});
    // A move with no button held, sent straight to the widget.
    QMouseEvent hover(QEvent::MouseMove, at, wheel.mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
    QApplication::sendEvent(&wheel, &hover);
    EXPECT_EQ(picks, 0);
    EXPECT_EQ(wheel.currentColor(), 0xFFFE4400U);
}

// --- The colour page opened from the device-information screen
struct RowCase {
    const char* name;
    DeviceInfo::ColorRow row;
    const char* key;
    // Points at the live setting itself, so the test can see when the page writes to it.
    std::uint32_t* global;
    const char* title;
};

class ColorPageRow : public SettingsScreensFixture,
                     public ::testing::WithParamInterface<RowCase> {};

TEST_P(ColorPageRow, ConfirmAppliesAndSavesExactlyTheSwatchColour) {
    const RowCase& c = GetParam();
    DeviceInfo& info = showDeviceInfoInWindow();
    info.changeButton(c.row)->click();
    ChangeColor* page = colorPage();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->title(), QString::fromLatin1(c.title));
    EXPECT_EQ(page->colorKey(), QString::fromLatin1(c.key));
    // The page must open on the colour in use, not on a default.
    EXPECT_EQ(page->currentColor(), *c.global);

    pressWheel(page->wheel(), {200, 100});
    // The drag ends on another colour than the press, so saving the first pick instead of the last
    // would show.
    dragWheel(page->wheel(), {300, 300});
    EXPECT_EQ(page->swatch()->background(), 0xFF00FF40U);
    page->confirmButton()->click();

    EXPECT_EQ(*c.global, 0xFF00FF40U);
    // Stored as text: eight lower-case hexadecimal digits with the alpha part first, in brackets.
    EXPECT_EQ(store.read(QString::fromLatin1(c.key)), QStringLiteral("(0xff00ff40)"));
    // One entry means that the other two colours were not written along with this one.
    EXPECT_EQ(store.size(), 1);
    EXPECT_EQ(window->topPage(), nullptr);
    // The screen below was refreshed: its swatch shows the new colour.
    EXPECT_EQ(info.swatch(c.row)->background(), 0xFF00FF40U);
}

TEST_P(ColorPageRow, BackChangesAndSavesNothing) {
    const RowCase& c = GetParam();
    // Copied before the page opens, since the pointer would show a changed value afterwards.
    const std::uint32_t before = *c.global;
    DeviceInfo& info = showDeviceInfoInWindow();
    info.changeButton(c.row)->click();
    ChangeColor* page = colorPage();
    ASSERT_NE(page, nullptr);
    // Picks red first, so that there is a change for Back to throw away.
    pressWheel(page->wheel(), {150, 10});
    page->backButton()->click();

    EXPECT_EQ(*c.global, before);
    EXPECT_TRUE(store.isEmpty());
    EXPECT_EQ(window->topPage(), nullptr);
    EXPECT_EQ(info.swatch(c.row)->background(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ColorPageRow,
    ::testing::Values(RowCase{"Digits", DeviceInfo::DigitalRow, "digitalColor",
                              &Global::powerDigitalColor, "Select the color of power digital"},
                      RowCase{"Progress", DeviceInfo::ProgressRow, "progressColor",
                              &Global::powerProgressColor, "Select the color of power progess bar"},
                      RowCase{"Curve", DeviceInfo::ChartRow, "chartColor", &Global::powerChartColor,
                              "Select the color of power curves"}),
    [](const auto& info) { return std::string(info.param.name); });

using ColorPage = SettingsScreensFixture;

// Dark and full blue share a thumb position, so a colour worked out again from the thumb would
// come back as 0xFF0000FF. Confirming without touching the wheel must hand back the colour the
// page was opened with.
TEST_F(ColorPage, DarkColourConfirmedUntouchedIsKeptAsItWas) {
    Global::powerDigitalColor = 0xFF000080;
    showDeviceInfoInWindow().changeButton(DeviceInfo::DigitalRow)->click();
    ChangeColor* page = colorPage();
    ASSERT_NE(page, nullptr);
    EXPECT_NEAR(page->wheel()->thumbPosition().x(), 28.8, 0.05);
    EXPECT_NEAR(page->wheel()->thumbPosition().y(), 220.0, 0.05);
    page->confirmButton()->click();
    EXPECT_EQ(Global::powerDigitalColor, 0xFF000080U);
    EXPECT_EQ(store.read(QStringLiteral("digitalColor")), QStringLiteral("(0xff000080)"));
}

TEST_F(ColorPage, TitleAndConfirmFollowTheLanguage) {
    S::load(QStringLiteral("zh"));
    showDeviceInfoInWindow().changeButton(DeviceInfo::ProgressRow)->click();
    ChangeColor* page = colorPage();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->title(), QStringLiteral("选择功率进度条的颜色"));
    EXPECT_EQ(page->confirmButton()->text(), QStringLiteral("确认修改"));
    // The colour page lies on top of the device screen and leaves the current page index alone.
    EXPECT_EQ(Global::currentPageIndex, DeviceInfoPageIndex);
}

} // namespace
} // namespace uitest
