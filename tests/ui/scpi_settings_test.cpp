// The device screen's SCPI section: the switch and the port go to the server at once, and the
// status line names the VISA resource and who may use it.
#include "screens/device_info.h"
#include "screens/scpi_settings.h"
#include "settings_screens_fixture.h"
#include "widgets/rounded_button.h"

#include "theme.h"

#include <QDir>
#include <QLineEdit>
#include <QScrollArea>

namespace uitest {
namespace {

// Drives the SCPI section with real clicks and key presses, then checks what reached the fake
// server switch and which texts the section shows. The three tests on this fixture fetch the
// section once through panel() and act on it. Where the sent values matter, they read the last
// entry of scpi.enabledCalls, an (on, port) pair. The fake's failStart and current fields are set
// before an action to steer its outcome. The parameterised class at the end writes pictures and
// only asserts that they were saved.
class ScpiSettingsScreen : public SettingsScreensFixture {
protected:
    ScpiSettingsPanel& panel() { return *showDeviceInfo().scpiSettings(); }

    // Selecting the old text first makes the typed port replace it instead of being inserted into
    // it. Return then commits the text, which typing alone does not.
    static void type(QLineEdit* field, const QString& text) {
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
    }

    // Refers to the switch inside the fixture's own program, so setting a flag here changes the
    // fake held there, not a copy.
    FakeApiSwitch& scpi = program.scpiSwitch;
};

TEST_F(ScpiSettingsScreen, TheSwitchStartsAndStopsScpiOnTheTypedPort) {
    ScpiSettingsPanel& section = panel();
    EXPECT_EQ(section.listenButton()->text(), QStringLiteral("Off"));
    EXPECT_EQ(section.portField()->text(), QStringLiteral("5025"));
    EXPECT_TRUE(section.statusLabel()->isHidden());

    section.listenButton()->click();
    EXPECT_EQ(scpi.enabledCalls.last(), std::make_pair(true, quint16(5025)));
    EXPECT_EQ(section.statusLabel()->text(),
              QStringLiteral("Listening on TCPIP0::127.0.0.1::5025::SOCKET\n"
                             "Any program on this computer may use it"));
    // A running server moves to a new port at once; the API's switch is left alone.
    type(section.portField(), QStringLiteral("5026"));
    EXPECT_EQ(scpi.enabledCalls.last(), std::make_pair(true, quint16(5026)));
    EXPECT_TRUE(program.apiSwitch.enabledCalls.isEmpty());

    section.listenButton()->click();
    // Switching off passes a port too, and it is the one typed last, 5026, not the 5025 the test
    // began with.
    EXPECT_EQ(scpi.enabledCalls.last(), std::make_pair(false, quint16(5026)));
    EXPECT_TRUE(section.statusLabel()->isHidden());
}

TEST_F(ScpiSettingsScreen, ATakenPortIsSaidAndTheTokenRuleShown) {
    ScpiSettingsPanel& section = panel();
    scpi.failStart = true;
    section.listenButton()->click();
    // The button keeps showing what was asked for, On, even though the start failed. Only the
    // status line tells the outcome.
    EXPECT_EQ(section.listenButton()->text(), QStringLiteral("On"));
    EXPECT_EQ(section.statusLabel()->text(), QStringLiteral("Port 5025 cannot be used"));
    scpi.failStart = false;
    scpi.current.hasToken = true;
    // With the switch still on, a new port is what sends the next start, so failStart and hasToken
    // must be changed before typing.
    type(section.portField(), QStringLiteral("5030"));
    EXPECT_TRUE(section.statusLabel()->text().endsWith(
        QStringLiteral("Clients send the token first (SYST:AUTH)")));
}

TEST_F(ScpiSettingsScreen, TextsFollowTheLanguage) {
    ScpiSettingsPanel& section = panel();
    section.listenButton()->click();
    S::load(QStringLiteral("zh"));
    // Loading a language does not by itself promise new texts on widgets already filled in, so
    // refresh() is called before reading them.
    section.refresh();
    EXPECT_EQ(section.listenButton()->text(), QStringLiteral("开"));
    EXPECT_TRUE(section.statusLabel()->text().startsWith(QStringLiteral("正在监听 TCPIP0::")));
    EXPECT_TRUE(
        section.statusLabel()->text().endsWith(QStringLiteral("本机上的任何程序都可以使用")));
}

// The section switched on, scrolled into view, at both window sizes and in both languages, for a
// visual check; only when KORVA_SCREENSHOT_DIR names the folder to write to.
class ScpiSettingsScreenshot : public SettingsScreensFixture,
                               public ::testing::WithParamInterface<const char*> {};

TEST_P(ScpiSettingsScreenshot, Renders) {
    const QString folder = qEnvironmentVariable("KORVA_SCREENSHOT_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "KORVA_SCREENSHOT_DIR is not set";
    Theme::apply(*qobject_cast<QApplication*>(QCoreApplication::instance()));
    S::load(QString::fromLatin1(GetParam()));
    DeviceInfo& info = showDeviceInfoInWindow();
    info.scpiSettings()->listenButton()->click();
    for (const QSize size : {QSize(800, 600), QSize(1152, 864)}) {
        window->resize(size);
        // The layout must settle at the new size before scrolling, and the scroll must be
        // processed before the grab below.
        QApplication::processEvents();
        if (auto* area = info.findChild<QScrollArea*>())
            area->ensureWidgetVisible(info.scpiSettings(), 0, 8);
        QApplication::processEvents();
        // Size and language are part of the name, as in scpi_800x600_en.png, so the four pictures
        // do not overwrite each other.
        const QString path = QDir(folder).filePath(QStringLiteral("scpi_%1x%2_%3.png")
                                                       .arg(size.width())
                                                       .arg(size.height())
                                                       .arg(GetParam()));
        EXPECT_TRUE(window->grab().save(path)) << path.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, ScpiSettingsScreenshot, ::testing::Values("en", "zh"),
                         [](const auto& info) { return std::string(info.param); });

} // namespace
} // namespace uitest
