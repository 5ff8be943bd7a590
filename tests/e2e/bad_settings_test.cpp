// The whole program started on a settings file that a crash, another program or a hand edit
// has spoiled: it starts, the defaults apply, and the built-in meter still connects.
#include "application.h"
#include "ble_manage.h"
#include "global.h"
#include "main_window.h"
#include "screens/screen_frame.h"
#include "widgets/connect_button.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {
// One way to spoil the settings file. `content` goes to disk byte for byte, and `name` becomes the
// last part of the test's name, so it holds only letters.
struct SpoiledSettings {
    const char* name;
    QByteArray content;
};

// The same bytes at each call: 7919 leaves 239 when divided by 256, which is odd, so each run of
// 256 steps hits every byte value once, NUL and line breaks included. The first bytes are 13, 252
// and 235.
QByteArray binaryJunk() {
    QByteArray junk;
    for (int i = 0; i < 4096; ++i)
        junk += char((i * 7919 + 13) % 256);
    return junk;
}

class BadSettings : public ::testing::TestWithParam<SpoiledSettings> {
protected:
    // The static directory outlives each case, so the path and the two variables stay good for the
    // whole suite. Test mode is off because with it on QStandardPaths would ignore the XDG
    // variables.
    static void SetUpTestSuite() {
        static QTemporaryDir home;
        qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
        qputenv("XDG_DATA_HOME", (home.path() + "/data").toUtf8());
        QStandardPaths::setTestModeEnabled(false);
        s_settingsFile = home.path() + "/config/korva/laserpower.conf";
    }
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // QFile does not create missing directories, so opening the file would fail without this.
        ASSERT_TRUE(QDir().mkpath(QFileInfo(s_settingsFile).path()));
        QFile file(s_settingsFile);
        // All cases share this one path; truncating removes what the case before left there.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(GetParam().content);
    }
    static inline QString s_settingsFile;
    QTemporaryDir dir;
};

TEST_P(BadSettings, TheProgramStartsWithTheDefaultsAndConnects) {
    Application app(Application::Options{true, dir.path()});
    app.show();
    // The first case spoils all three colour keys, so these values can only come from the
    // defaults.
    EXPECT_EQ(Global::powerDigitalColor, 0xFFFE4400u);
    EXPECT_EQ(Global::powerProgressColor, 0xFFFF9019u);
    EXPECT_EQ(Global::powerChartColor, 0xFFF44336u);

    ScreenFrame* home = app.window().currentScreen();
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(home->connectButton()->label(), QStringLiteral("NoConn"));
    QTest::mouseClick(home->connectButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Global::meter().isConnected; }, 10000));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return Global::meter().powerDisplay != QStringLiteral("---- "); }, 10000));
}

INSTANTIATE_TEST_SUITE_P(
    Files, BadSettings,
    ::testing::Values(
        SpoiledSettings{"GarbageValuesAndAnUnknownLanguage",
                        "[General]\ndigitalColor=purple\nprogressColor=(0xZZ)\n"
                        "chartColor=@Variant(\\0\\0\\0\\x7f\\0\\0\\0\\x3)\nlanguage=fr\n"
                        "calibrationPassword=not-a-hash\n"},
        SpoiledSettings{"BinaryJunk", binaryJunk()},
        SpoiledSettings{"JunkAfterAValidLine", QByteArray("[General]\nlanguage=fr\n") +
                                                   binaryJunk() + "\n[General\ndigitalColor\n=\n"}),
    [](const auto& info) { return std::string(info.param.name); });
} // namespace
