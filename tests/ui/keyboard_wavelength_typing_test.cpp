// Typing a wavelength in the wavelength pop-up: the digits show at the wheel's centre, a pause or
// Enter ends the entry and turns the wheel to it as the arrows would, Backspace and Esc edit
// and abandon it, and a wavelength the list does not hold is refused with a message.
#include "keyboard_fixture.h"
#include "widgets/typed_number.h"
#include "widgets/wavelength_selector.h"
#include "widgets/wheel_list.h"

#include <QPushButton>
#include <QSignalSpy>
#include <vector>

namespace uitest {
namespace {

constexpr int kAtStart = 50; // 450 nm, the wavelength at start

class TypedWavelength : public KeyboardFixture {
protected:
    // The pop-up opened from the keyboard on the home screen, with the link up.
    WavelengthDialog* openPopUp() {
        Global::meter().isConnected = true;
        HomePage& home = showHome();
        EXPECT_TRUE(activate(home));
        m_selector = home.wavelengthSelector();
        tabTo(m_selector->button());
        press(Qt::Key_Return);
        WavelengthDialog* dialog = m_selector->dialog();
        if (dialog) {
            EXPECT_TRUE(activate(*dialog));
        }
        return dialog;
    }
    static void type(const std::vector<Qt::Key>& keys) {
        for (Qt::Key key : keys)
            press(key);
    }
    WavelengthSelector* m_selector = nullptr;
};

TEST_F(TypedWavelength, DigitsShowWhileTypedAndThePauseTurnsTheWheelTo1064) {
    WavelengthDialog* dialog = openPopUp();
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(dialog->wheel()->currentIndex(), kAtStart);
    QSignalSpy moves(dialog->wheel(), &WheelList::currentIndexChanged);

    type({Qt::Key_1, Qt::Key_0, Qt::Key_6});
    EXPECT_EQ(dialog->wheel()->entryText(), QStringLiteral("106_ nm"));
    press(Qt::Key_4);
    EXPECT_EQ(dialog->wheel()->entryText(), QStringLiteral("1064 nm"));
    clock.advance(TypedNumber::kPauseMs - 1);
    EXPECT_EQ(dialog->wheel()->currentIndex(), kAtStart) << "ended before the pause";

    clock.advance(1);
    EXPECT_EQ(dialog->wheel()->currentIndex(), 1064 - 400);
    EXPECT_EQ(selectedWaveLength(), 1064 - 400);
    EXPECT_EQ(moves.count(), 1);
    EXPECT_TRUE(dialog->wheel()->entryText().isEmpty());
    EXPECT_TRUE(sentCommands().isEmpty()) << "only Confirm sends";

    press(Qt::Key_Return);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(sentCommands(), QStringList{QStringLiteral("SWA1064")});
}

struct TypingCase {
    const char* name;
    friend void PrintTo(const TypingCase& c, std::ostream* out) { *out << c.name; }
    std::vector<Qt::Key> keys;
    bool pause;     // wait out the pause after the keys
    QString sent;   // what was sent to the meter; empty: nothing
    bool stillOpen; // the pop-up is still open
    int index;      // the wheel's row then (while open)
    QString centre; // what the wheel's centre shows instead of the row; empty: the row
};

const TypingCase kTypings[] = {
    {"EnterConfirmsAtOnce",
     {Qt::Key_1, Qt::Key_0, Qt::Key_6, Qt::Key_4, Qt::Key_Enter},
     false,
     "SWA1064",
     false,
     0,
     {}},
    {"ThreeDigitsAndAPause", {Qt::Key_5, Qt::Key_3, Qt::Key_2}, true, {}, true, 132, {}},
    {"BackspaceTakesADigitBack",
     {Qt::Key_1, Qt::Key_0, Qt::Key_6, Qt::Key_5, Qt::Key_Backspace, Qt::Key_4, Qt::Key_Return},
     false,
     "SWA1064",
     false,
     0,
     {}},
    {"AFifthDigitIsNotTaken",
     {Qt::Key_1, Qt::Key_0, Qt::Key_6, Qt::Key_4, Qt::Key_7},
     false,
     {},
     true,
     kAtStart,
     "1064 nm"},
    {"EscAbandonsTheEntryAndKeepsThePopUp",
     {Qt::Key_1, Qt::Key_0, Qt::Key_Escape},
     true,
     {},
     true,
     kAtStart,
     {}},
    {"BelowTheListIsRefused",
     {Qt::Key_2, Qt::Key_0, Qt::Key_0},
     true,
     {},
     true,
     kAtStart,
     "200 nm is outside 400 to 1064 nm"},
    {"AboveTheListIsRefusedAndEnterSendsNothing",
     {Qt::Key_1, Qt::Key_1, Qt::Key_0, Qt::Key_0, Qt::Key_Return},
     false,
     {},
     true,
     kAtStart,
     "1100 nm is outside 400 to 1064 nm"},
    {"ArrowsAfterARefusalMoveOn",
     {Qt::Key_9, Qt::Key_Return, Qt::Key_Down},
     false,
     {},
     true,
     kAtStart + 1,
     {}},
};

class TypingKeys : public TypedWavelength, public ::testing::WithParamInterface<TypingCase> {};

TEST_P(TypingKeys, EndAsTheTableSays) {
    const TypingCase& c = GetParam();
    WavelengthDialog* dialog = openPopUp();
    ASSERT_NE(dialog, nullptr);
    type(c.keys);
    if (c.pause)
        clock.advance(TypedNumber::kPauseMs);

    EXPECT_EQ(sentCommands().join(' '), c.sent);
    // A closed pop-up is deleted later.
    ASSERT_EQ(dialog->isVisible(), c.stillOpen);
    if (!c.stillOpen)
        return;
    EXPECT_EQ(dialog->wheel()->currentIndex(), c.index);
    EXPECT_EQ(dialog->wheel()->entryText(), c.centre);
    EXPECT_EQ(dialog->wheel()->entryRefused(), c.centre.contains(QStringLiteral("outside")));
    dialog->reject();
}

INSTANTIATE_TEST_SUITE_P(Keys, TypingKeys, ::testing::ValuesIn(kTypings),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TypedWavelength, ADigitOnTheWavelengthButtonOpensThePopUpWithIt) {
    Global::meter().isConnected = true;
    HomePage& home = showHome();
    ASSERT_TRUE(activate(home));
    tabTo(home.wavelengthSelector()->button());
    press(Qt::Key_6);
    WavelengthDialog* dialog = home.wavelengthSelector()->dialog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(activate(*dialog));
    EXPECT_EQ(dialog->wheel()->entryText(), QStringLiteral("6_ nm"));
    type({Qt::Key_3, Qt::Key_3, Qt::Key_Return});
    EXPECT_EQ(sentCommands(), QStringList{QStringLiteral("SWA0633")});
}

TEST_F(TypedWavelength, TheRefusalIsTranslated) {
    S::load(QStringLiteral("zh"));
    WavelengthDialog* dialog = openPopUp();
    ASSERT_NE(dialog, nullptr);
    type({Qt::Key_3, Qt::Key_Return});
    EXPECT_EQ(dialog->wheel()->entryText(), QStringLiteral("3 nm 超出 400 到 1064 nm 的范围"));
    dialog->reject();
}

} // namespace
} // namespace uitest
