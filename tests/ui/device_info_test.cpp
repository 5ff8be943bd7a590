// The device-information screen: identity panel, language switch, colour rows, restore.
#include "settings_screens_fixture.h"
#include "widgets/navigation_bar.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>

namespace uitest {
namespace {

using DeviceInfoScreen = SettingsScreensFixture;

// The device name is fixed text and is there without a meter, while the five lines below it have
// captions but empty values until the meter has told its identity.
TEST_F(DeviceInfoScreen, BeforeAnyConnectionThePanelShowsLabelsAlone) {
    DeviceInfo& info = showDeviceInfo();
    EXPECT_EQ(info.titleLabel()->text(), QStringLiteral("Device Information"));
    // Caption and value are compared joined, so the text as read on screen counts and not the
    // place where it is split between the two labels.
    EXPECT_EQ(info.deviceNameLabel()->text() + info.deviceNameValue()->text(),
              QStringLiteral("   Device Name: KORVA Laser Power Meter"));
    const QStringList captions = {"Device Model:  ", "Hardware Version:  ", "Firmware Version:  ",
                                  "Serial No:  ", "Temperature:  "};
    // `captions` lists the lines in screen order. Raising kInfoLines needs a further entry there,
    // or the index runs past the end of the list.
    for (int line = 0; line < DeviceInfo::kInfoLines; ++line) {
        EXPECT_EQ(info.infoCaption(line)->text(), captions[line]);
        EXPECT_TRUE(info.infoValue(line)->text().isEmpty());
    }
    EXPECT_EQ(info.rangeButtons(), nullptr);
    EXPECT_EQ(info.versionLabel()->text(), QStringLiteral("App Version:  1.1.0"));
}

TEST_F(DeviceInfoScreen, ShowsTheMetersIdentityAsPlainText) {
    // The record is filled before the screen is built, so the values have to be picked up during
    // the build, with no later update from the meter.
    data->model = QStringLiteral("KPM-20W");
    data->hwVersion = QStringLiteral("<b>H2</b>");
    data->fwVersion = QStringLiteral("F1.7");
    data->serialNumber = QStringLiteral("SN0042");
    data->temperatureText = QStringLiteral("24.5℃");
    DeviceInfo& info = showDeviceInfo();
    const QStringList values = {"KPM-20W", "<b>H2</b>", "F1.7", "SN0042", "24.5℃"};
    for (int line = 0; line < DeviceInfo::kInfoLines; ++line) {
        EXPECT_EQ(info.infoValue(line)->text(), values[line]);
        // The text check alone proves little: text() returns "<b>H2</b>" even when a label renders
        // it as a bold H2. The format is what makes the label show the meter's characters as they
        // came.
        EXPECT_EQ(info.infoValue(line)->textFormat(), Qt::PlainText);
    }
    // A disconnect empties the record; the next rebuild shows that.
    data->model.clear();
    info.outerSetState();
    EXPECT_TRUE(info.infoValue(0)->text().isEmpty());
}

TEST_F(DeviceInfoScreen, PanelIsTheWindowLess25WideAndAThirdOfItsHeight) {
    DeviceInfo& info = showDeviceInfo();
    // The automation settings make the screen taller than the window: its scroll bar takes
    // its width from the panel.
    const auto* scroll = info.findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    // The viewport is what remains of the scroll area beside its bar, so the difference is the
    // bar's width in whatever style is in use. With a bar of 14, the panel would be 1152 - 25 - 14
    // = 1113 wide.
    const int bar = scroll->width() - scroll->viewport()->width();
    EXPECT_NEAR(info.panel()->width(), 1152 - 25 - bar, 1);
    // A third of the window's height, 288, and not of the taller content that scrolls inside it.
    EXPECT_EQ(info.panel()->height(), 864 / 3);
}

// The padding consists of spaces within the texts themselves, so trimming one of them shifts its
// row. The trailing spaces differ from row to row and are therefore compared exactly.
TEST_F(DeviceInfoScreen, SettingsRowLabelsKeepTheirPadding) {
    DeviceInfo& info = showDeviceInfo();
    EXPECT_EQ(info.settingsLabel(0)->text(), QStringLiteral("     Language: "));
    EXPECT_EQ(info.settingsLabel(1)->text(), QStringLiteral("     Power Digital:    "));
    EXPECT_EQ(info.settingsLabel(2)->text(), QStringLiteral("     Power Progress:"));
    EXPECT_EQ(info.settingsLabel(3)->text(), QStringLiteral("     Power Curves    "));
}

TEST_F(DeviceInfoScreen, SwatchesShowTheColoursAndDoNothing) {
    // One colour differs from its default, which shows that the swatch follows the current setting
    // and that the rows are not mixed up.
    Global::powerProgressColor = 0xFF123456;
    DeviceInfo& info = showDeviceInfoInWindow();
    EXPECT_EQ(info.swatch(DeviceInfo::DigitalRow)->background(), 0xFFFE4400U);
    EXPECT_EQ(info.swatch(DeviceInfo::ProgressRow)->background(), 0xFF123456U);
    EXPECT_EQ(info.swatch(DeviceInfo::ChartRow)->background(), 0xFFF44336U);
    // The rows are walked as integers, which holds as long as DigitalRow to ChartRow stay
    // consecutive.
    for (int row = DeviceInfo::DigitalRow; row <= DeviceInfo::ChartRow; ++row)
        info.swatch(DeviceInfo::ColorRow(row))->click();
    // The screen is shown inside the window for this check: a page opened by a press would appear
    // as the window's top page. The empty store shows that no colour was saved either.
    EXPECT_EQ(window->topPage(), nullptr);
    EXPECT_TRUE(store.isEmpty());
}

// --- Language buttons
struct LanguageCase {
    // Becomes the suffix of the generated test name, so it must be unique in the list and use only
    // letters and digits.
    const char* name;
    const char* startLanguage;
    bool chinese; // which button is pressed
    const char* savedCode;
    // This and the texts below are those expected after the press, so they are in the language of
    // the pressed button and not in startLanguage.
    const char* title;
    const char* languageLabel;
    const char* change;
    const char* restore;
    const char* version;
    const char* refresh;
    const char* navigationDevice;
};

class LanguageSwitch : public SettingsScreensFixture,
                       public ::testing::WithParamInterface<LanguageCase> {};

TEST_P(LanguageSwitch, ChangesEveryTextAtOnceAndSavesTheCode) {
    const LanguageCase& c = GetParam();
    S::load(QString::fromLatin1(c.startLanguage));
    DeviceInfo& info = showDeviceInfo();
    (c.chinese ? info.chineseButton() : info.englishButton())->click();

    // Pressing the language already in use has to write its code as well, which the EnglishAgain
    // case covers.
    EXPECT_EQ(store.read(QStringLiteral("language")), QString::fromLatin1(c.savedCode));
    EXPECT_EQ(info.titleLabel()->text(), QString::fromUtf8(c.title));
    EXPECT_EQ(info.settingsLabel(0)->text(), QString::fromUtf8(c.languageLabel));
    for (int row = DeviceInfo::DigitalRow; row <= DeviceInfo::ChartRow; ++row)
        EXPECT_EQ(info.changeButton(DeviceInfo::ColorRow(row))->text(),
                  QString::fromUtf8(c.change));
    EXPECT_EQ(info.restoreButton()->text(), QString::fromUtf8(c.restore));
    EXPECT_EQ(info.versionLabel()->text(), QString::fromUtf8(c.version));
    // This label is kept as finished text in the meter's state and not looked up when drawn, so a
    // switch has to set it anew or it would stay in the old language.
    EXPECT_EQ(Global::meter().refreshLabel, QString::fromUtf8(c.refresh));
    EXPECT_EQ(info.navigationBar()->item(DeviceInfoPageIndex)->label(),
              QString::fromUtf8(c.navigationDevice));
    // Fixed texts stay as they are in every language.
    EXPECT_EQ(info.chineseButton()->text(), QStringLiteral("简体中文"));
    EXPECT_EQ(info.englishButton()->text(), QStringLiteral("English"));
}

INSTANTIATE_TEST_SUITE_P(
    Buttons, LanguageSwitch,
    ::testing::Values(LanguageCase{"EnglishToChinese", "en", true, "zh", "设备信息",
                                   "     语     言: ", "修 改", "恢复默认", "App版本:  1.1.0",
                                   "中速", "设 备"},
                      LanguageCase{"ChineseToEnglish", "zh", false, "en", "Device Information",
                                   "     Language: ", "Change", "Restore Default",
                                   "App Version:  1.1.0", "Medium", "Device"},
                      LanguageCase{"EnglishAgain", "en", false, "en", "Device Information",
                                   "     Language: ", "Change", "Restore Default",
                                   "App Version:  1.1.0", "Medium", "Device"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DeviceInfoScreen, ChineseReachesEveryMessageOnTheScreen) {
    // A value from the meter is set so that the test can tell the two kinds of text apart:
    // captions are translated, while the model reads the same in both languages.
    data->model = QStringLiteral("KPM-20W");
    DeviceInfo& info = showDeviceInfo();
    info.chineseButton()->click();
    EXPECT_EQ(S::currentLocaleName(), QStringLiteral("zh"));
    EXPECT_EQ(info.deviceNameLabel()->text() + info.deviceNameValue()->text(),
              QStringLiteral("   设备名称: KORVA激光功率计"));
    EXPECT_EQ(info.infoCaption(0)->text(), QStringLiteral("设备型号:  "));
    EXPECT_EQ(info.infoCaption(4)->text(), QStringLiteral("温度:  "));
    EXPECT_EQ(info.infoValue(0)->text(), QStringLiteral("KPM-20W"));
    EXPECT_EQ(info.settingsHeading()->text(), QStringLiteral("设 置"));
    EXPECT_EQ(info.settingsLabel(3)->text(), QStringLiteral("     功率曲线    "));
    EXPECT_EQ(info.swatch(DeviceInfo::DigitalRow)->text(), QStringLiteral("当前颜色"));
}

// --- Restore Default
TEST_F(DeviceInfoScreen, RestoreDefaultResetsColoursAtOnceEmptiesTheStoreAndKeepsTheLanguage) {
    S::load(QStringLiteral("zh"));
    // None of the three is a default and all differ, so a colour that was not reset, or was reset
    // to another row's default, shows up below.
    Global::powerDigitalColor = 0xFF112233;
    Global::powerProgressColor = 0xFF445566;
    Global::powerChartColor = 0xFF778899;
    for (const char* key : {"digitalColor", "progressColor", "chartColor"})
        store.write(QString::fromLatin1(key), QStringLiteral("(0xff112233)"));
    store.write(QStringLiteral("language"), QStringLiteral("zh"));
    DeviceInfo& info = showDeviceInfo();

    info.restoreButton()->click();

    EXPECT_EQ(Global::powerDigitalColor, 0xFFFE4400U);
    EXPECT_EQ(Global::powerProgressColor, 0xFFFF9019U);
    EXPECT_EQ(Global::powerChartColor, 0xFFF44336U);
    // No rebuild is requested after the press, so the button itself has to bring the swatches up
    // to date.
    EXPECT_EQ(info.swatch(DeviceInfo::DigitalRow)->background(), 0xFFFE4400U);
    EXPECT_EQ(info.swatch(DeviceInfo::ProgressRow)->background(), 0xFFFF9019U);
    EXPECT_EQ(info.swatch(DeviceInfo::ChartRow)->background(), 0xFFF44336U);
    // Everything goes, including the language entry written above. The language in use survives
    // only because the loaded texts are left alone, so the two checks below do not rest on the
    // store.
    EXPECT_TRUE(store.isEmpty());
    EXPECT_EQ(S::currentLocaleName(), QStringLiteral("zh"));
    EXPECT_EQ(info.titleLabel()->text(), QStringLiteral("设备信息"));
}

// --- Every control and value can be named by assistive technology.
class AccessibleNames : public SettingsScreensFixture, public ::testing::WithParamInterface<int> {};

TEST_P(AccessibleNames, EveryControlAndValueHasOne) {
    // Set before the page is built, so that the calibration screen comes up unlocked when its
    // controls are gathered.
    calibrationUnlocked = true;
    ScreenFrame& frame = showPage(GetParam());
    // The search goes through all levels of the page, so a control added later is covered without
    // being listed here. The class name is printed because a button without a name has little else
    // to identify it.
    for (QAbstractButton* button : frame.findChildren<QAbstractButton*>())
        EXPECT_FALSE(button->accessibleName().isEmpty()) << button->metaObject()->className();
    for (QLineEdit* entry : frame.findChildren<QLineEdit*>())
        EXPECT_FALSE(entry->accessibleName().isEmpty());
    // The cast gives null for the calibration page, which has no such value lines, and the block
    // is skipped.
    if (auto* info = qobject_cast<DeviceInfo*>(&frame)) {
        for (int line = 0; line < DeviceInfo::kInfoLines; ++line)
            EXPECT_FALSE(info->infoValue(line)->accessibleName().isEmpty());
        // The name leaves out the colon and the spaces that the visible caption "Device Model:  "
        // carries for layout.
        EXPECT_EQ(info->infoValue(0)->accessibleName(), QStringLiteral("Device Model"));
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, AccessibleNames,
                         ::testing::Values(int(CalibratePageIndex), int(DeviceInfoPageIndex)),
                         [](const auto& info) {
                             // Every page other than Calibrate gets the suffix DeviceInfo, so a
                             // third page needs a branch of its own: names within a suite must not
                             // repeat.
                             return info.param == CalibratePageIndex ? std::string("Calibrate")
                                                                     : std::string("DeviceInfo");
                         });

} // namespace
} // namespace uitest
