// The connect button: its label and icon at full strength in every link state, how it shows that
// the link is busy, and presses while busy.
#include "ui_fixture.h"
#include "widgets/connect_button.h"

#include <QImage>
#include <QTest>
#include <cstdint>
#include <ostream>

using namespace uitest;

namespace {

constexpr std::uint32_t kIconColor = 0xFF2F82FF;

struct LinkLook {
    const char* name;
    const char* label;
    std::uint32_t color;
    bool busy;
    friend void PrintTo(const LinkLook& look, std::ostream* out) { *out << look.name; }
};

const LinkLook kLinkLooks[] = {
    {"NotConnected", "NoConn", 0xFFDFA072, false},
    {"Scanning", "Scaning", 0xFFC436AA, true},
    {"Connecting", "Conning", 0xFF188D3B, true},
    {"CharacteristicFound", "Conned", 0xFF1969E0, false},
    {"Connected", "Conned", 0xFF1888F1, false},
    {"Disconnecting", "DisConnIng", 0xFFD6945A, true},
    {"Disconnected", "NoConn", 0xFFD6945A, false},
};

// Whether some pixel of `area` in `image` has exactly the opaque colour `argb`: the inside of a
// glyph's stroke is painted in the pen's colour unblended.
[[nodiscard]] bool showsColor(const QImage& image, const QRect& area, std::uint32_t argb) {
    const QRgb wanted = argb | 0xFF000000u;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixel(x, y) == wanted)
                return true;
    return false;
}

class ConnectButtonLookTest : public UiFixture, public ::testing::WithParamInterface<LinkLook> {
protected:
    // Shows the home screen with the link in the parameter's state.
    ConnectButton& showInState() {
        HomePage& home = showHome();
        const LinkLook& look = GetParam();
        Global::meter().bleState = QString::fromUtf8(look.label);
        Global::meter().bleBtColor = look.color;
        Global::meter().isBleBusy = look.busy;
        selectOuterSetState();
        return *home.connectButton();
    }

    // The button as the window shows it, over the screen's background.
    [[nodiscard]] QImage rendered(ConnectButton& button) const {
        return screen->grab(button.geometry()).toImage().convertToFormat(QImage::Format_RGB32);
    }
};

TEST_P(ConnectButtonLookTest, LabelAndIconKeepTheirFullColours) {
    ConnectButton& button = showInState();
    EXPECT_EQ(button.label(), QString::fromUtf8(GetParam().label));
    const QImage image = rendered(button);
    const QRect upper(0, 0, image.width(), image.height() / 2);
    const QRect lower(0, image.height() / 2, image.width(), image.height() / 2);
    EXPECT_TRUE(showsColor(image, lower, GetParam().color)) << "label not in its full colour";
    EXPECT_TRUE(showsColor(image, upper, kIconColor)) << "icon not in its full colour";
}

TEST_P(ConnectButtonLookTest, BusyShowsByCursorAndNotByPressVeil) {
    ConnectButton& button = showInState();
    const bool busy = GetParam().busy;
    EXPECT_EQ(button.cursor().shape(), busy ? Qt::BusyCursor : Qt::PointingHandCursor);
    EXPECT_EQ(button.accessibleDescription(), QString::fromUtf8(GetParam().label));

    const QImage idle = rendered(button);
    QTest::mousePress(&button, Qt::LeftButton);
    const QImage pressed = rendered(button);
    QTest::mouseRelease(&button, Qt::LeftButton);
    // A press lightens the box only when it does something.
    EXPECT_EQ(idle == pressed, busy);
}

INSTANTIATE_TEST_SUITE_P(LinkStates, ConnectButtonLookTest, ::testing::ValuesIn(kLinkLooks),
                         [](const auto& info) { return std::string(info.param.name); });

using ConnectButtonTest = UiFixture;

TEST_F(ConnectButtonTest, PressWhileScanningStartsNothingMore) {
    HomePage& home = showHome();
    ConnectButton* button = home.connectButton();
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(Global::meter().isBleBusy);
    ASSERT_EQ(central->startScanCalls, 1);
    EXPECT_EQ(button->label(), QStringLiteral("Scaning"));

    QTest::mouseClick(button, Qt::LeftButton);
    button->click();
    QTest::keyClick(button, Qt::Key_Space);
    clock.advance(0);
    EXPECT_EQ(central->startScanCalls, 1);
    EXPECT_TRUE(central->connectCalls.isEmpty());
    EXPECT_EQ(button->label(), QStringLiteral("Scaning"));
    EXPECT_TRUE(button->isEnabled()); // still focusable and announced by its label
}

} // namespace
