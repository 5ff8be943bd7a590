// The colour wheel from the keyboard: Tab reaches it between Back and Confirm, it shows the focus
// frame, and the arrow and page keys pick colours as the pointer does.
#include "keyboard_fixture.h"
#include "widgets/focus_frame.h"

#include <QSignalSpy>
#include <cstdlib>
#include <vector>

namespace uitest {
namespace {

// One row of the key table: a wheel starts at `start`, receives `keys` in order and must end on
// `color` with its thumb at `thumb`. The parameterised test runs each row on a wheel of its own,
// so no row depends on another; the later tests drive the same wheel inside the colour page, where
// focus, swatch and saving come into play.
struct WheelKeyCase {
    const char* name;
    // GoogleTest finds this by argument-dependent lookup and prints the name in failures, instead
    // of the bytes of the struct.
    friend void PrintTo(const WheelKeyCase& c, std::ostream* out) { *out << c.name; }
    std::uint32_t start;
    std::vector<Qt::Key> keys;
    std::uint32_t color;
    QPointF thumb; // wheel coordinates
};

// The expected values follow from a centre at (150, 150) and a rim radius of 140, with red at the
// top. Right and Left turn by 5 degrees, the page keys by 30, and Up and Down move a tenth of the
// radius, 14 units. One Right gives x = 150 + 140 sin 5° = 162.20 and y = 150 - 140 cos 5° =
// 10.53; its green is 255 * 5 / 60 = 21, or 0x15.
const WheelKeyCase kWheelKeys[] = {
    {"RightTurnsClockwise", 0xFFFF0000, {Qt::Key_Right}, 0xFFFF1500, {162.20, 10.53}},
    {"LeftTurnsBackOverRed", 0xFFFF0000, {Qt::Key_Left}, 0xFFFF0015, {137.80, 10.53}},
    {"PageUpIsALargerTurn", 0xFFFF0000, {Qt::Key_PageUp}, 0xFFFF8000, {220.0, 28.76}},
    {"PageDownIsALargerTurnBack", 0xFFFF0000, {Qt::Key_PageDown}, 0xFFFF0080, {80.0, 28.76}},
    {"EighteenRightsMakeAQuarterTurn",
     0xFFFF0000,
     std::vector<Qt::Key>(18, Qt::Key_Right),
     0xFF80FF00,
     {290, 150}},
    {"DownMovesInTowardsTheCentre",
     0xFFFF0000,
     std::vector<Qt::Key>(5, Qt::Key_Down),
     0xFFFF8080,
     {150, 80}},
    {"UpStopsAtTheRim", 0xFFFF0000, {Qt::Key_Up}, 0xFFFF0000, {150, 10}},
    {"TenUpsFromTheCentreReachTheRim",
     0xFFFFFFFF,
     std::vector<Qt::Key>(10, Qt::Key_Up),
     0xFFFF0000,
     {150, 10}},
    {"DownStopsAtTheCentre", 0xFFFFFFFF, {Qt::Key_Down}, 0xFFFFFFFF, {150, 150}},
    // At the centre a turn changes no colour but the way Up goes out.
    {"TurnAtTheCentreThenOut",
     0xFFFFFFFF,
     {Qt::Key_PageUp, Qt::Key_PageUp, Qt::Key_PageUp, Qt::Key_Up, Qt::Key_Up, Qt::Key_Up,
      Qt::Key_Up, Qt::Key_Up, Qt::Key_Up, Qt::Key_Up, Qt::Key_Up, Qt::Key_Up, Qt::Key_Up},
     0xFF80FF00,
     {290, 150}},
};

class WheelKeys : public ::testing::TestWithParam<WheelKeyCase> {};

TEST_P(WheelKeys, PickAsThePointerDoesWithOneSignalPerKey) {
    const WheelKeyCase& c = GetParam();
    ColorSelectView wheel(c.start);
    QSignalSpy picks(&wheel, &ColorSelectView::colorChanged);
    for (Qt::Key key : c.keys)
        QTest::keyClick(&wheel, key);
    // A key that changes nothing, such as Up at the rim, still has to signal once.
    EXPECT_EQ(picks.count(), int(c.keys.size()));
    EXPECT_EQ(wheel.currentColor(), c.color) << std::hex << wheel.currentColor();
    // Stops here when nothing was signalled, since last() needs a non-empty list.
    ASSERT_FALSE(picks.isEmpty());
    EXPECT_EQ(picks.last().at(0).value<std::uint32_t>(), c.color);
    EXPECT_NEAR(wheel.thumbPosition().x(), c.thumb.x(), 0.05);
    EXPECT_NEAR(wheel.thumbPosition().y(), c.thumb.y(), 0.05);
}

// The row's name becomes the end of the test's name, so it has to be unique in the table and made
// of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Keys, WheelKeys, ::testing::ValuesIn(kWheelKeys),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WheelKeys, OtherKeysAreLeftToThePage) {
    ColorSelectView wheel(0xFFFF0000);
    QSignalSpy picks(&wheel, &ColorSelectView::colorChanged);
    for (Qt::Key key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_A}) {
        // A new key event starts out accepted, so finding it unaccepted shows that the wheel
        // ignored it. It is sent directly because keyClick gives the test no event to look at.
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(&wheel, &event);
        EXPECT_FALSE(event.isAccepted()) << key;
    }
    EXPECT_EQ(picks.count(), 0);
}

using ColourPageKeys = KeyboardFixture;

TEST_F(ColourPageKeys, TabReachesTheWheelWhoseKeysChangeTheSwatchAndConfirmSavesIt) {
    // Set before the page opens, so that the keys below start from pure red: hue 0 at full
    // saturation.
    Global::powerChartColor = 0xFFFF0000;
    DeviceInfo& info = showDeviceInfoInWindow();
    ASSERT_TRUE(activate(*window));
    tabTo(info.changeButton(DeviceInfo::ChartRow));
    press(Qt::Key_Return);
    ChangeColor* page = colorPage();
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(QApplication::focusWidget(), page->backButton());

    press(Qt::Key_Tab);
    ColorSelectView* wheel = page->wheel();
    ASSERT_EQ(QApplication::focusWidget(), wheel);
    EXPECT_TRUE(FocusFrame::shows(*wheel));
    press(Qt::Key_PageUp);
    // Five steps of a tenth bring the saturation from 1.0 to 0.5. At hue 30 that gives green 255 *
    // 0.75 = 191 (0xBF) and blue 0x80.
    press(Qt::Key_Down);
    press(Qt::Key_Down);
    press(Qt::Key_Down);
    press(Qt::Key_Down);
    press(Qt::Key_Down);
    // Hue 30, saturation 0.5.
    EXPECT_EQ(page->currentColor(), 0xFFFFBF80U);
    EXPECT_EQ(page->swatch()->background(), 0xFFFFBF80U);

    press(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), page->confirmButton());
    press(Qt::Key_Return);
    EXPECT_EQ(colorPage(), nullptr);
    // Confirm has to change the colour in use as well as the stored text, so both are checked.
    EXPECT_EQ(Global::powerChartColor, 0xFFFFBF80U);
    EXPECT_EQ(store.read(QStringLiteral("chartColor")), QStringLiteral("(0xffffbf80)"));
}

TEST_F(ColourPageKeys, TheFocusedWheelShowsTheFrameOnEverySide) {
    DeviceInfo& info = showDeviceInfoInWindow();
    ASSERT_TRUE(activate(*window));
    tabTo(info.changeButton(DeviceInfo::DigitalRow));
    press(Qt::Key_Return);
    ASSERT_NE(colorPage(), nullptr);
    ColorSelectView* wheel = colorPage()->wheel();
    tabTo(wheel);
    ASSERT_EQ(QApplication::focusWidget(), wheel);
    const QImage framed = wheel->grab().toImage();
    // Moves the focus off the wheel, so the second picture differs by what the focus draws.
    press(Qt::Key_Tab);
    const QImage plain = wheel->grab().toImage();
    const QColor frame = QColor::fromRgba(FocusFrame::kColor);
    // Allows 8 levels per channel, so slight blending at the edge still counts as the frame's
    // colour.
    const auto isFrame = [&frame](const QColor& c) {
        return std::abs(c.red() - frame.red()) <= 8 && std::abs(c.green() - frame.green()) <= 8 &&
               std::abs(c.blue() - frame.blue()) <= 8;
    };
    // Sizes come from the image and not the widget, so the points below are image pixels at any
    // display scale.
    const int w = framed.width();
    const int h = framed.height();
    for (const QPoint at : {QPoint(0, h / 2), QPoint(1, h / 2), QPoint(w - 1, h / 2),
                            QPoint(w / 2, 0), QPoint(w / 2, h - 2), QPoint(w / 2, h - 1)}) {
        EXPECT_TRUE(isFrame(framed.pixelColor(at))) << at.x() << "," << at.y();
        // Without this check, a wheel that had the frame's colour at its edge all the time would
        // pass.
        EXPECT_FALSE(isFrame(plain.pixelColor(at))) << at.x() << "," << at.y();
    }
}

} // namespace
} // namespace uitest
