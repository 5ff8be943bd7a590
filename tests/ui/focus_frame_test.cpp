// The control holding the keyboard focus shows a frame of at least 2 pixels with a contrast of
// at least 3:1 against what it covers, on every kind of control; a mouse click shows none.
#include "keyboard_fixture.h"
#include "widgets/connect_button.h"
#include "widgets/focus_frame.h"
#include "widgets/navigation_bar.h"
#include "widgets/range_buttons.h"
#include "widgets/wavelength_selector.h"
#include "widgets/wheel_list.h"

#include <QLineEdit>
#include <QPushButton>
#include <cmath>
#include <functional>

namespace uitest {
namespace {

// Judges the focus frame by its pixels. Each case opens a page, moves the focus to a control with
// Tab and takes a picture of it, then takes another once the focus has left or the mouse was
// pressed. The two pictures are compared at eight points along the edges, by closeness to
// FocusFrame::kColor and by contrast ratio. The wavelength wheel sits in a pop-up, so it has a
// test of its own that reuses the same helpers.
double luminance(const QColor& colour) {
    // Undoes the sRGB curve, since the weights below apply to linear light: 0 stays 0 and 255
    // becomes 1.
    const auto linear = [](int channel) {
        const double v = channel / 255.0;
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.red()) + 0.7152 * linear(colour.green()) +
           0.0722 * linear(colour.blue());
}

double contrast(const QColor& a, const QColor& b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Allows 8 steps per channel, so slight blending still counts as the frame: a channel of 200
// accepts 192 to 208.
bool isFrameColour(const QColor& colour) {
    const QColor frame = QColor::fromRgba(FocusFrame::kColor);
    return std::abs(colour.red() - frame.red()) <= 8 &&
           std::abs(colour.green() - frame.green()) <= 8 &&
           std::abs(colour.blue() - frame.blue()) <= 8;
}

// The control as its window shows it (with what lies under it).
QImage shot(QWidget* control) {
    QWidget* window = control->window();
    const QRect area(control->mapTo(window, QPoint(0, 0)), control->size());
    return window->grab(area).toImage().convertToFormat(QImage::Format_RGB32);
}

// Points of both pixel rows of the frame, in the middle of each side.
QList<QPoint> framePoints(QSize size) {
    // Pixels run from 0 to w - 1, so the right side's two columns are w - 1 and w - 2: for a width
    // of 100, 99 and 98.
    const int w = size.width();
    const int h = size.height();
    return {{0, h / 2}, {1, h / 2}, {w - 1, h / 2}, {w - 2, h / 2},
            {w / 2, 0}, {w / 2, 1}, {w / 2, h - 1}, {w / 2, h - 2}};
}

// Expects the frame at every frame point of `framed`, set off from `plain`.
void expectFrame(const QImage& framed, const QImage& plain) {
    // The same points are read from both pictures, so their sizes must agree. A failed ASSERT
    // leaves this helper but not the test that called it.
    ASSERT_EQ(framed.size(), plain.size());
    for (const QPoint& at : framePoints(framed.size())) {
        const QColor on = framed.pixelColor(at);
        const QColor off = plain.pixelColor(at);
        EXPECT_TRUE(isFrameColour(on))
            << "at " << at.x() << "," << at.y() << ": " << on.name().toStdString();
        EXPECT_GE(contrast(on, off), 3.0)
            << "at " << at.x() << "," << at.y() << ": " << on.name().toStdString() << " on "
            << off.name().toStdString();
    }
}

struct FrameCase {
    const char* name;
    friend void PrintTo(const FrameCase& c, std::ostream* out) { *out << c.name; }
    int page;
    std::function<QWidget*(ScreenFrame&)> control;
    bool unlocked = false;
};

const FrameCase kFrames[] = {
    {"ConnectButton", HomePageIndex, [](ScreenFrame& s) { return s.connectButton(); }},
    {"ActionButton", HomePageIndex,
     [](ScreenFrame& s) { return actionsOf(s)->button(ActionButtons::Zero); }},
    {"RangeButton", ChartPageIndex, [](ScreenFrame& s) { return s.rangeButtons()->button(0); }},
    {"NavigationItem", ChartPageIndex,
     [](ScreenFrame& s) { return s.navigationBar()->item(DeviceInfoPageIndex); }},
    {"WavelengthButton", HomePageIndex,
     [](ScreenFrame& s) { return qobject_cast<HomePage*>(&s)->wavelengthSelector()->button(); }},
    {"PasswordEntry", CalibratePageIndex,
     [](ScreenFrame& s) { return qobject_cast<Calibrate*>(&s)->passwordEdit(); }},
    {"CalibrationTableButton", CalibratePageIndex,
     [](ScreenFrame& s) { return qobject_cast<Calibrate*>(&s)->writeButton(); }, true},
    {"SettingsButton", DeviceInfoPageIndex,
     [](ScreenFrame& s) { return qobject_cast<DeviceInfo*>(&s)->restoreButton(); }},
};

class FocusFrameLook : public KeyboardFixture, public ::testing::WithParamInterface<FrameCase> {
protected:
    // The lock state is set before the page is shown, so the page comes up in the right form.
    // EXPECT is used because ASSERT cannot stand in a function that returns a value.
    QWidget* showControl() {
        calibrationUnlocked = GetParam().unlocked;
        ScreenFrame& shown = showPage(GetParam().page);
        EXPECT_TRUE(activate(shown));
        return GetParam().control(shown);
    }
};

TEST_P(FocusFrameLook, TabFocusPaintsALightFrameOfTwoPixels) {
    QWidget* control = showControl();
    tabTo(control);
    ASSERT_EQ(QApplication::focusWidget(), control);
    const QImage framed = shot(control);
    // Tab moves the focus on, so the second picture shows the same control without its frame and
    // any difference comes from the focus.
    press(Qt::Key_Tab);
    ASSERT_NE(QApplication::focusWidget(), control);
    const QImage plain = shot(control);
    expectFrame(framed, plain);
}

// The control already has the focus from Tab when the mouse is pressed, so the frame must go
// although the focus stays where it is.
TEST_P(FocusFrameLook, AMouseClickLeavesNoFrame) {
    QWidget* control = showControl();
    tabTo(control);
    const QImage framed = shot(control);
    // The press gives the control the focus; it is released off the control, so nothing runs.
    QTest::mousePress(control, Qt::LeftButton);
    ASSERT_EQ(QApplication::focusWidget(), control);
    EXPECT_FALSE(FocusFrame::shows(*control));
    const QImage clicked = shot(control);
    QTest::mouseRelease(control, Qt::LeftButton, {}, QPoint(-20, -20));
    for (const QPoint& at : framePoints(clicked.size()))
        EXPECT_FALSE(isFrameColour(clicked.pixelColor(at)))
            << "at " << at.x() << "," << at.y() << " of " << GetParam().name;
    // Guards the checks above: the click must have changed the picture that showed the frame.
    EXPECT_NE(clicked, framed);
}

INSTANTIATE_TEST_SUITE_P(Controls, FocusFrameLook, ::testing::ValuesIn(kFrames),
                         [](const auto& info) { return std::string(info.param.name); });

using FocusFrameWheel = KeyboardFixture;

// Space opens the pop-up and the wheel must take the focus without a further Tab; the Tab after
// the first picture then moves it away for the plain one.
TEST_F(FocusFrameWheel, TheWavelengthWheelOpenedFromTheKeyboardShowsItsFrame) {
    HomePage& home = showHome();
    ASSERT_TRUE(activate(home));
    tabTo(home.wavelengthSelector()->button());
    press(Qt::Key_Space);
    WavelengthDialog* dialog = home.wavelengthSelector()->dialog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(activate(*dialog));
    ASSERT_EQ(QApplication::focusWidget(), dialog->wheel());
    const QImage framed = shot(dialog->wheel());
    press(Qt::Key_Tab);
    const QImage plain = shot(dialog->wheel());
    expectFrame(framed, plain);
    // Closes the pop-up before the fixture takes down the page it belongs to.
    dialog->reject();
}

} // namespace
} // namespace uitest
