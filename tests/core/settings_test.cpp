// Saved colours and language: what a restart applies, bad texts, and removal.
#include "data_fixture.h"
#include "key_value_store.h"
#include "l10n.h"
#include "mqtt_switch.h"
#include "settings.h"

#include <functional>

namespace {
// Checks how saved text turns into live settings: a test writes texts to the store, restarts the
// program over it and compares the static colours and meter labels in Global. The conversion
// between colours and text is also tested on its own, as is saving through Data. The later tests
// drive the typed Settings layer and the MQTT choice directly over a MemoryStore, with no restart.
// Global and the locale in S are shared by the whole process, so restart() clears the first and
// TearDown() the second.
class SavedSettings : public DataFixture {
protected:
    void TearDown() override {
        S::resetForTests();
        DataFixture::TearDown();
    }
    // A new run of the program over the same store.
    void restart() {
        // Without this reset a colour left from the previous run could pass for one loaded from
        // the store.
        Global::reset();
        program.restart();
    }
};

TEST_F(SavedSettings, NothingSavedGivesTheDefaultColoursAndKeepsTheLanguage) {
    // Loads a locale before the restart, so the last check can show that an empty saved language
    // leaves it in place.
    S::load(QStringLiteral("en"));
    restart();
    EXPECT_EQ(Global::powerDigitalColor, 0xFFFE4400u);
    EXPECT_EQ(Global::powerProgressColor, 0xFFFF9019u);
    EXPECT_EQ(Global::powerChartColor, 0xFFF44336u);
    EXPECT_EQ(data->_getLanguage(), QString());
    EXPECT_EQ(S::currentLocaleName(), QStringLiteral("en"));
}

TEST_F(SavedSettings, SavedColoursAndLanguageApplyAtTheNextStart) {
    store.write(QStringLiteral("chartColor"), colorText(0xFF00FF40));
    // Differs from what colorText writes, with a type name in front and upper-case digits, yet it
    // must load as well.
    store.write(QStringLiteral("digitalColor"), QStringLiteral("Color(0xFF123456)"));
    data->setLanguage(QStringLiteral("zh"));
    showScreen();
    restart();
    EXPECT_EQ(Global::powerChartColor, 0xFF00FF40u);
    EXPECT_EQ(Global::powerDigitalColor, 0xFF123456u);
    // The label and state texts live in the meter, so the restart has to fill them again in the
    // saved language.
    EXPECT_EQ(Global::meter().refreshLabel, QStringLiteral("中速"));
    EXPECT_EQ(Global::meter().bleState, QStringLiteral("未连接"));
    EXPECT_GE(screen.rebuilds, 1);
}

// One text and its expected colour, where nullopt means the text must be rejected. The name
// becomes the test's suffix, so it must be unique and alphanumeric.
struct ColourText {
    const char* name;
    const char* text;
    std::optional<std::uint32_t> colour;
};

class ColourTexts : public ::testing::TestWithParam<ColourText> {};

TEST_P(ColourTexts, Convert) {
    EXPECT_EQ(stringToColor::convert(QString::fromUtf8(GetParam().text)), GetParam().colour);
}

// Digits count only after the marker "(0x", which is why TypeNameBefore passes over its first
// parenthesis and NoMarker fails. TooLong has nine digits: 0x1FFFFFFFF does not fit 32 bits and
// must be rejected, not cut to 0xFFFFFFFF. SignInside covers number parsers that would accept a
// minus sign.
INSTANTIATE_TEST_SUITE_P(
    Texts, ColourTexts,
    ::testing::Values(ColourText{"Plain", "(0xfffe4400)", 0xFFFE4400},
                      ColourText{"UpperCase", "(0xFFFE4400)", 0xFFFE4400},
                      ColourText{"TypeNameBefore",
                                 "MaterialColor(primary value: Color(0xff2196f3))", 0xFF2196F3},
                      ColourText{"NoMarker", "0xFFFE4400", std::nullopt},
                      ColourText{"NotHex", "(0xGGGGGGGG)", std::nullopt},
                      ColourText{"SignInside", "(0x-1)", std::nullopt},
                      ColourText{"TooLong", "(0x1FFFFFFFF)", std::nullopt},
                      ColourText{"Empty", "(0x)", std::nullopt},
                      ColourText{"Binary", "\x01\x02(0x", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// Each colour is read by itself: "red" leaves digitalColor at its default and names that key on
// the console, while progressColor still loads.
TEST_F(SavedSettings, ABadSavedColourKeepsTheDefaultAndLeavesTheOthers) {
    store.write(QStringLiteral("digitalColor"), QStringLiteral("red"));
    store.write(QStringLiteral("progressColor"), colorText(0xFF0000FF));
    restart();
    EXPECT_EQ(Global::powerDigitalColor, 0xFFFE4400u);
    EXPECT_EQ(Global::powerProgressColor, 0xFF0000FFu);
    EXPECT_TRUE(console.contains(QStringLiteral("digitalColor")));
}

TEST_F(SavedSettings, AnUnknownLanguageFallsBackToEnglishTexts) {
    data->setLanguage(QStringLiteral("fr"));
    restart();
    EXPECT_EQ(Global::meter().refreshLabel, QStringLiteral("Medium"));
}

TEST_F(SavedSettings, RemoveSavedKeyEmptiesTheStore) {
    for (const char* key : {"digitalColor", "progressColor", "chartColor", "language"})
        store.write(QString::fromUtf8(key), QStringLiteral("x"));
    store.write(QStringLiteral("calibrationPassword"), QStringLiteral("kept"));
    EXPECT_TRUE(data->removeSavedKey());
    // Five entries go in and one is left, so removal does not clear the whole store.
    EXPECT_EQ(store.size(), 1);
}

// The colour page's Confirm: the colour applies at once and is saved where the next start reads it.
class DisplayColours : public SavedSettings, public ::testing::WithParamInterface<const char*> {};

TEST_P(DisplayColours, AConfirmedColourAppliesNowAndAtTheNextStart) {
    const QString key = QString::fromLatin1(GetParam());
    // An assertion that stops the test, because the pointer is dereferenced below.
    ASSERT_NE(Data::displayColor(key), nullptr);
    EXPECT_TRUE(data->setDisplayColor(key, 0xFF123456));
    EXPECT_EQ(*Data::displayColor(key), 0xFF123456u);
    EXPECT_EQ(store.read(key), QStringLiteral("(0xff123456)"));
    // The restart resets Global, so the colour seen afterwards must have come from the saved text.
    restart();
    EXPECT_EQ(*Data::displayColor(key), 0xFF123456u);
}

INSTANTIATE_TEST_SUITE_P(Keys, DisplayColours,
                         ::testing::Values("digitalColor", "progressColor", "chartColor"));

TEST_F(SavedSettings, AKeyThatNamesNoColourChangesAndSavesNothing) {
    // A key that the settings do use, but not for a colour: it must be refused before anything is
    // written.
    EXPECT_FALSE(data->setDisplayColor(QStringLiteral("language"), 0xFF123456));
    EXPECT_TRUE(store.isEmpty());
    EXPECT_EQ(Global::powerDigitalColor, 0xFFFE4400u);
    EXPECT_EQ(Global::powerProgressColor, 0xFFFF9019u);
    EXPECT_EQ(Global::powerChartColor, 0xFFF44336u);
    EXPECT_TRUE(console.contains(QStringLiteral("unknown colour key")));
}

TEST_F(SavedSettings, AColourTheStoreRefusesHoldsForThisRunAndIsReported) {
    // Reads as empty and fails each write and removal, to separate applying a colour from saving
    // it.
    class RefusingStore final : public KeyValueStore {
    public:
        [[nodiscard]] std::optional<QString> read(const QString&) const override { return {}; }
        bool write(const QString&, const QString&) override { return false; }
        bool remove(const QString&) override { return false; }
    } refusing;
    Data onRefusingStore(*storage, refusing, clock);
    // False reports the failed save only; the colour has already changed in Global, as the next
    // check shows.
    EXPECT_FALSE(onRefusingStore.setDisplayColor(QStringLiteral("chartColor"), 0xFF00FF00));
    EXPECT_EQ(Global::powerChartColor, 0xFF00FF00u);
    EXPECT_TRUE(console.contains(QStringLiteral("could not save the setting chartColor")));
}

TEST(ColourTextForm, IsEightLowerCaseHexDigitsInParentheses) {
    EXPECT_EQ(colorText(0xFF000080), QStringLiteral("(0xff000080)"));
    EXPECT_EQ(colorText(0x00000001), QStringLiteral("(0x00000001)"));
    // The top bit is set, so this value exceeds the signed 32-bit maximum and must survive the
    // round trip unsigned.
    EXPECT_EQ(stringToColor::convert(colorText(0x80FEDCBA)), 0x80FEDCBAu);
}
} // namespace

// ---- The typed layer ------------------------------------------------------------------------

namespace {
// One saved text and what Settings must make of it. The name is "key/case": the part before the
// slash is the store key, so it must match the real key exactly. The predicate lets settings of
// different types share one table.
struct TypedCase {
    const char* name;
    const char* saved; // nullptr: nothing saved
    bool usable;       // false: the default applies, with one console line
    std::function<bool(const Settings&)> holds;
};

class TypedSettings : public ::testing::TestWithParam<TypedCase> {};

TEST_P(TypedSettings, ReadTheirTextOrTheDefaultWithOneConsoleLine) {
    const TypedCase& c = GetParam();
    MemoryStore store;
    // The setting under test is named by the case; the text goes under its key.
    const QString key = QString::fromLatin1(c.name).section(u'/', 0, 0);
    // An absent key gives the default silently, whereas an unusable text gives it with one console
    // line.
    if (c.saved)
        store.write(key, QString::fromUtf8(c.saved));
    // Capturing starts before Settings is built, so lines printed during construction count too.
    ConsoleCapture console;
    EXPECT_TRUE(c.holds(Settings(store)));
    EXPECT_EQ(console.lines.size(), c.usable ? 0 : 1) << console.lines.join('\n').toStdString();
}

// Some texts parse and are still refused: "80" is a number but apiPort stays 8765, and "inf" is a
// valid double but the factor stays 1.0. The alarm case asks saved() instead, which must come back
// empty for 1e9.
INSTANTIATE_TEST_SUITE_P(
    Kinds, TypedSettings,
    ::testing::Values(
        TypedCase{"reconnectAutomatically/On", "true", true,
                  [](const Settings& s) { return s.value(settings::reconnect); }},
        TypedCase{"reconnectAutomatically/Absent", nullptr, true,
                  [](const Settings& s) { return !s.value(settings::reconnect); }},
        TypedCase{"reconnectAutomatically/Junk", "yes", false,
                  [](const Settings& s) { return !s.value(settings::reconnect); }},
        TypedCase{"apiPort/InRange", "9000", true,
                  [](const Settings& s) { return s.value(settings::apiPort) == 9000; }},
        TypedCase{"apiPort/BelowTheUsersPorts", "80", false,
                  [](const Settings& s) { return s.value(settings::apiPort) == 8765; }},
        TypedCase{"apiPort/NotANumber", "http", false,
                  [](const Settings& s) { return s.value(settings::apiPort) == 8765; }},
        TypedCase{"stabilityWindow/TenMinutes", "600", true,
                  [](const Settings& s) {
                      return s.value(settings::stabilityWindow) == StabilityWindow::Seconds600;
                  }},
        TypedCase{"alarmHighW/AboveTheLimit", "1e9", false,
                  [](const Settings& s) { return !s.saved(settings::alarmHigh); }},
        TypedCase{"correctionFactor/Infinite", "inf", false,
                  [](const Settings& s) { return s.value(settings::correctionFactor) == 1.0; }},
        TypedCase{"chartColor/Colour", "(0xff00ff00)", true,
                  [](const Settings& s) { return s.value(settings::chartColor) == 0xFF00FF00u; }},
        TypedCase{
            "readoutUnit/Unknown", "kW", false,
            [](const Settings& s) { return s.value(settings::readoutUnit) == ReadoutUnit::Watt; }}),
    [](const auto& info) {
        QString name = QString::fromLatin1(info.param.name);
        // GoogleTest allows no slash in a parameter name, so "apiPort/InRange" becomes
        // "apiPort_InRange".
        name.replace(u'/', u'_');
        return name.toStdString();
    });

TEST(TypedSettingsWrite, WritesTheOneSpellingAndAReadOnlyLayerRefuses) {
    MemoryStore store;
    Settings settings(store);
    ASSERT_TRUE(settings.set(settings::mqttTls, true));
    EXPECT_EQ(store.read(settings::kMqttTls), QStringLiteral("true"));
    ASSERT_TRUE(settings.set(settings::stabilityWindow, StabilityWindow::Seconds10));
    EXPECT_EQ(store.read(settings::kStabilityWindow), QStringLiteral("10"));
    // Reset removes the key instead of writing the default's text.
    ASSERT_TRUE(settings.reset(settings::mqttTls));
    EXPECT_FALSE(store.read(settings::kMqttTls));

    ConsoleCapture console;
    // The const reference makes Settings read-only, although the store behind it could be written.
    const MemoryStore& constStore = store;
    Settings readOnly(constStore);
    EXPECT_FALSE(readOnly.set(settings::reconnect, true));
    EXPECT_FALSE(store.read(settings::kReconnect));
    EXPECT_TRUE(
        console.contains(QStringLiteral("could not save the setting reconnectAutomatically")));
}
TEST(MqttChoiceSaved, RoundTripsAndKeepsNothingForTheDefaults) {
    MemoryStore store;
    MqttChoice choice;
    choice.publishing = true;
    choice.host = QStringLiteral("broker.lab");
    choice.port = 8883;
    choice.user = QStringLiteral("bench");
    choice.passwordFile = QStringLiteral("/home/bench/.mqtt");
    choice.tls = true;
    ASSERT_TRUE(mqtt_choice::save(store, choice));
    EXPECT_EQ(mqtt_choice::load(store), choice);
    EXPECT_EQ(store.read(settings::kMqttPort), QStringLiteral("8883"));

    // A port that is no port means the usual one.
    choice.port = 70000;
    // 70000 is above 65535, the highest port. Saving still succeeds, but the 8883 stored earlier
    // must go, and loading then gives 0.
    ASSERT_TRUE(mqtt_choice::save(store, choice));
    EXPECT_EQ(mqtt_choice::load(store).port, 0);
    EXPECT_FALSE(store.read(settings::kMqttPort));

    // Saving the defaults has to remove the keys left by the earlier saves, not merely skip
    // writing them.
    ASSERT_TRUE(mqtt_choice::save(store, MqttChoice{}));
    EXPECT_TRUE(store.isEmpty());
}
} // namespace
