// The device screen's local API section: the switch and the port go to the API at once, the
// token is handed over once and never shown, and the status line says what the API does.
#include "screens/device_info.h"
#include "screens/local_api_settings.h"
#include "settings_screens_fixture.h"
#include "widgets/rounded_button.h"

#include <QLineEdit>

namespace uitest {
namespace {

class LocalApiSettingsScreen : public SettingsScreensFixture {
protected:
    LocalApiSettingsPanel& panel() { return *showDeviceInfo().apiSettings(); }

    static void type(QLineEdit* field, const QString& text) {
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
    }

    // Every text the section shows, to look for a secret in.
    [[nodiscard]] static QString shownTexts(LocalApiSettingsPanel& section) {
        QString all;
        for (const QLabel* label : section.findChildren<QLabel*>())
            all += label->text() + label->toolTip();
        for (const QLineEdit* field : section.findChildren<QLineEdit*>())
            all += field->displayText() + field->placeholderText();
        return all;
    }

    FakeApiSwitch& api = program.apiSwitch;
};

TEST_F(LocalApiSettingsScreen, TheSwitchStartsAndStopsTheApiOnTheTypedPort) {
    LocalApiSettingsPanel& section = panel();
    EXPECT_EQ(section.listenButton()->text(), QStringLiteral("Off"));
    EXPECT_EQ(section.portField()->text(), QStringLiteral("8765"));
    EXPECT_TRUE(section.statusLabel()->isHidden());

    type(section.portField(), QStringLiteral("9001"));
    ASSERT_EQ(api.enabledCalls.size(), 1);
    EXPECT_EQ(api.enabledCalls.last(), std::make_pair(false, quint16(9001)));

    section.listenButton()->click();
    EXPECT_EQ(api.enabledCalls.last(), std::make_pair(true, quint16(9001)));
    EXPECT_EQ(section.listenButton()->text(), QStringLiteral("On"));
    EXPECT_EQ(section.statusLabel()->text(),
              QStringLiteral("Listening on http://127.0.0.1:9001/api/v1/\n"
                             "Commands refused: no token"));

    // A running API moves to a new port at once.
    type(section.portField(), QStringLiteral("9002"));
    EXPECT_EQ(api.enabledCalls.last(), std::make_pair(true, quint16(9002)));

    section.listenButton()->click();
    EXPECT_EQ(api.enabledCalls.last(), std::make_pair(false, quint16(9002)));
    EXPECT_EQ(section.listenButton()->text(), QStringLiteral("Off"));
    EXPECT_TRUE(section.statusLabel()->isHidden());
}

TEST_F(LocalApiSettingsScreen, APortBelow1024IsNotTakenAndATakenPortIsSaid) {
    LocalApiSettingsPanel& section = panel();
    type(section.portField(), QStringLiteral("80"));
    EXPECT_TRUE(api.enabledCalls.isEmpty());
    EXPECT_EQ(section.portField()->text(), QStringLiteral("8765"));

    api.failStart = true;
    section.listenButton()->click();
    // Switched on but not listening: the switch shows the choice, the line the trouble.
    EXPECT_EQ(section.listenButton()->text(), QStringLiteral("On"));
    EXPECT_EQ(section.statusLabel()->text(), QStringLiteral("Port 8765 cannot be used"));

    // Another port is tried at once.
    api.failStart = false;
    type(section.portField(), QStringLiteral("9100"));
    EXPECT_EQ(api.enabledCalls.last(), std::make_pair(true, quint16(9100)));
    EXPECT_TRUE(section.statusLabel()->text().startsWith(QStringLiteral("Listening on")));
}

TEST_F(LocalApiSettingsScreen, TheTokenIsHandedOverOnceAndNeverShown) {
    const QString token = QStringLiteral("bench-7-secret");
    LocalApiSettingsPanel& section = panel();
    EXPECT_EQ(section.tokenField()->placeholderText(), QStringLiteral("None"));
    EXPECT_FALSE(section.clearTokenButton()->isEnabled());
    section.listenButton()->click();

    type(section.tokenField(), token);
    EXPECT_EQ(api.tokens, QStringList{token});
    EXPECT_TRUE(section.tokenField()->text().isEmpty());
    EXPECT_EQ(section.tokenField()->placeholderText(), QStringLiteral("Saved"));
    EXPECT_TRUE(section.statusLabel()->text().endsWith(QStringLiteral("Commands need the token")));
    EXPECT_TRUE(section.clearTokenButton()->isEnabled());

    // Typed again but not yet handed over: hidden while typed.
    section.tokenField()->setFocus();
    QTest::keyClicks(section.tokenField(), token);
    EXPECT_FALSE(shownTexts(section).contains(token));
    // Leaving the field hands it over too; an empty field changes nothing.
    section.portField()->setFocus();
    EXPECT_EQ(api.tokens.size(), 2);
    type(section.tokenField(), QString());
    EXPECT_EQ(api.tokens.size(), 2);

    section.clearTokenButton()->click();
    EXPECT_EQ(api.tokens.last(), QString());
    EXPECT_EQ(section.tokenField()->placeholderText(), QStringLiteral("None"));
    EXPECT_TRUE(section.statusLabel()->text().endsWith(QStringLiteral("no token")));
}

TEST_F(LocalApiSettingsScreen, TextsFollowTheLanguage) {
    LocalApiSettingsPanel& section = panel();
    section.listenButton()->click();
    S::load(QStringLiteral("zh"));
    section.refresh();
    EXPECT_EQ(section.listenButton()->text(), QStringLiteral("开"));
    EXPECT_TRUE(section.statusLabel()->text().startsWith(QStringLiteral("正在监听 http://")));
    EXPECT_EQ(section.tokenField()->placeholderText(), QStringLiteral("未设置"));
}

} // namespace
} // namespace uitest
