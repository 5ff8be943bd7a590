// The alarms as saved settings: what a restart applies, bad saved texts, and turning all off.
#include "data_fixture.h"
#include "power_alarm_settings.h"
#include "settings_keys.h"

namespace {

class SavedAlarms : public DataFixture {
protected:
    // A new run of the program over the same store.
    void restart() {
        // Clears the global state before the program starts again, so that whatever the tests find
        // afterwards was read from the store, which is kept.
        Global::reset();
        program.restart();
    }
};

TEST_F(SavedAlarms, SavedAlarmsApplyAtTheNextStart) {
    // The limits are in watts: low at 12.5 mW, high at 1.5 W, and the near-full-scale alarm on.
    // They are compared exactly after the restart, so the saved text must not lose digits.
    const AlarmSettings chosen{0.0125, 1.5, true};
    ASSERT_TRUE(program.figures->setAlarmSettings(chosen));
    EXPECT_EQ(store.read(settings::kAlarmLow), QStringLiteral("0.0125"));
    EXPECT_EQ(store.read(settings::kAlarmHigh), QStringLiteral("1.5"));
    EXPECT_EQ(store.read(settings::kAlarmNearFullScale), QStringLiteral("true"));
    restart();
    EXPECT_EQ(program.figures->alarms().settings(), chosen);
}

TEST_F(SavedAlarms, AllOffLeavesNoEntryAndTheOtherSettingsAlone) {
    store.write(settings::kChartColor, QStringLiteral("(0xff00ff40)"));
    ASSERT_TRUE(program.figures->setAlarmSettings(AlarmSettings{0.0125, 1.5, true}));
    ASSERT_TRUE(program.figures->setAlarmSettings(AlarmSettings{}));
    // Only the chart colour remains: turning an alarm off removes its entry instead of saving an
    // "off" value.
    EXPECT_EQ(store.size(), 1);
    restart();
    EXPECT_EQ(program.figures->alarms().settings(), AlarmSettings{});
    // A missing entry means off and is no error, so the restart reports nothing about alarms.
    EXPECT_TRUE(console.lines.filter(QStringLiteral("alarm")).isEmpty());
}

struct BadEntry {
    const char* name;
    // A reference to one of the settings constants; a row made from a temporary string would be
    // left dangling.
    const QString& key;
    const char* text;
};

void PrintTo(const BadEntry& entry, std::ostream* os) {
    *os << entry.name;
}

class BadSavedAlarm : public SavedAlarms, public ::testing::WithParamInterface<BadEntry> {};

// A bad entry turns its own alarm off with one console line naming it; the others still apply.
TEST_P(BadSavedAlarm, GivesOneConsoleLineAndThatAlarmOff) {
    const AlarmSettings good{0.0125, 1.5, true};
    ASSERT_TRUE(program.figures->setAlarmSettings(good));
    // Written straight to the store, past setAlarmSettings(), over one of three good entries.
    store.write(GetParam().key, QString::fromUtf8(GetParam().text));
    // From here on only lines printed by the restart count.
    console.lines.clear();
    restart();

    AlarmSettings expected = good;
    if (GetParam().key == settings::kAlarmLow)
        expected.lowWatts.reset();
    else if (GetParam().key == settings::kAlarmHigh)
        expected.highWatts.reset();
    else
        expected.nearFullScale = false;
    EXPECT_EQ(program.figures->alarms().settings(), expected);
    EXPECT_EQ(console.count(GetParam().key), 1) << console.lines.join(u'\n').toStdString();
    // Together with the check above: one settings line in all, and it names the bad key.
    EXPECT_EQ(console.lines.filter(QStringLiteral("korva.settings")).size(), 1);
}

// "nan", "inf" and "1e6" do read as numbers in Qt, so the limits need a range check besides the
// conversion. "1.5 W" shows that a number followed by other text is refused whole.
INSTANTIATE_TEST_SUITE_P(
    Entries, BadSavedAlarm,
    ::testing::Values(BadEntry{"LowNotANumber", settings::kAlarmLow, "ten mW"},
                      BadEntry{"LowEmpty", settings::kAlarmLow, ""},
                      BadEntry{"LowZero", settings::kAlarmLow, "0"},
                      BadEntry{"LowNegative", settings::kAlarmLow, "-0.5"},
                      BadEntry{"HighNotANumber", settings::kAlarmHigh, "nan"},
                      BadEntry{"HighInfinite", settings::kAlarmHigh, "inf"},
                      BadEntry{"HighTooLarge", settings::kAlarmHigh, "1e6"},
                      BadEntry{"HighWithUnit", settings::kAlarmHigh, "1.5 W"},
                      BadEntry{"NearFullYes", settings::kAlarmNearFullScale, "yes"},
                      BadEntry{"NearFullNumber", settings::kAlarmNearFullScale, "1"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SavedAlarms, AStoreThatRefusesKeepsTheAlarmsForThisRunAndSaysSo) {
    // Holds nothing and reports failure for each write and removal.
    class RefusingStore final : public KeyValueStore {
    public:
        [[nodiscard]] std::optional<QString> read(const QString&) const override { return {}; }
        bool write(const QString&, const QString&) override { return false; }
        bool remove(const QString&) override { return false; }
    };
    RefusingStore refusing;
    // Separate figures over the refusing store; the store is declared first because it must
    // outlive them.
    ReadingFigures own(refusing, clock);
    EXPECT_FALSE(own.setAlarmSettings(AlarmSettings{std::nullopt, 1.5, false}));
    // The return value tells only of the saving: the new limit is in force although it was not
    // stored.
    EXPECT_EQ(own.alarms().settings().highWatts, 1.5);
    EXPECT_TRUE(console.contains(QStringLiteral("could not save the alarm settings")));
}

} // namespace
