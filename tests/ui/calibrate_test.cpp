// The calibration screen: the password, the parameter fields and their commands, the reading
// row, and reading and writing the calibration table.
#include "settings_screens_fixture.h"

#include <QLineEdit>

namespace uitest {
namespace {

// The texts the ST fields start with, by field index: index 0 is STA with "200.0" and index 5 is
// STF with "20.00". A field that was typed into must show its text from here again on a later
// visit.
const QStringList kStStart = {"200.0", "1.000", "2.000", "5.000", "10.00", "20.00"};

// The common base of the tests below. They act on the screen as a user would, by keys and button
// clicks, and then look at its widgets, the bytes written to the link and the notifications shown.
class CalibrateScreen : public SettingsScreensFixture {
protected:
    // Sets the flag before the screen is shown, so it opens on the unlocked form and no password
    // check runs. Anything the screen must pick up on opening has to be put in the record before
    // this call.
    Calibrate& showUnlocked() {
        calibrationUnlocked = true;
        return showCalibrate();
    }
    // Types through key events, so the entry reacts as it would to a user.
    static void type(QLineEdit* entry, const QString& text) {
        entry->setFocus();
        // With everything selected the first key replaces the old text. An empty `text` sends no
        // key at all and so leaves the entry as it was; use clear() to empty a field.
        entry->selectAll();
        QTest::keyClicks(entry, text);
    }
    // Gives the seven parameters seven different values, so a field wired to the wrong parameter
    // shows up as a wrong text.
    void fillParameters() {
        const QStringList values = {"1.1", "2.2", "3.3", "4.4", "5.5", "6.6", "7.7"};
        // Pointers to the record's members, in the order of the SF field indexes. The loop pairs
        // them with `values` by position: index 2 puts "3.3" into valueFC. The two lists must keep
        // the same order and length.
        QString Data::*const fields[] = {&Data::valueFA, &Data::valueFB, &Data::valueFC,
                                         &Data::valueFD, &Data::valueFE, &Data::valueFF,
                                         &Data::valueFG};
        for (int i = 0; i < 7; ++i)
            data->*fields[i] = values[i];
    }
    // The texts of the SF fields in index order, so that one comparison covers the whole row and a
    // failure prints all of them.
    [[nodiscard]] static QStringList sfTexts(Calibrate& screen) {
        QStringList texts;
        for (int i = 0; i < Calibrate::kSfCount; ++i)
            texts.append(screen.sfEdit(i)->text());
        return texts;
    }
};

// --- The reading
TEST_F(CalibrateScreen, ShowsTheMetersOwnReadingWhateverTheReadoutShows) {
    // Calibration compares the meter with a reference: neither the correction factor nor the
    // chosen unit may change what this screen shows.
    ASSERT_TRUE(data->setCorrectionFactor(2.0));
    // Both settings are made before the reading arrives. Multiplied by 2, 12.30 would read 24.60,
    // and 12.30 mW in dBm is about 10.90, so either setting leaking into this screen changes the
    // text.
    data->setReadoutUnit(ReadoutUnit::Dbm);
    Calibrate& screen = showUnlocked();
    data->update("RA0\r\nPO12.30\r\nPO12.30\r\n"); // the second is shown
    // The rebuild is what brings the new reading to the labels.
    screen.outerSetState();
    // Proves that the dBm setting did take effect elsewhere; without this the mW below could pass
    // just because the unit was never changed.
    EXPECT_EQ(Global::meter().powerUnit, "dBm");
    EXPECT_EQ(screen.powerLabel()->text(), "12.30");
    EXPECT_EQ(screen.unitLabel()->text(), " mW");
}

// --- The password
TEST_F(CalibrateScreen, FirstVisitShowsTheLockedFormWithAnEmptyEntry) {
    // Set before the screen is built, so that the model line has something to show.
    data->model = QStringLiteral("KPM-20W");
    Calibrate& screen = showCalibrate();
    EXPECT_TRUE(screen.lockedForm()->isVisible());
    EXPECT_FALSE(screen.unlockedForm()->isVisible());
    EXPECT_TRUE(screen.passwordEdit()->text().isEmpty());
    EXPECT_EQ(screen.passwordEdit()->echoMode(), QLineEdit::Password);
    // The leading spaces are part of the text and are compared exactly.
    EXPECT_EQ(screen.lockedModelLabel()->text(), QStringLiteral("     Device Model: KPM-20W"));
    EXPECT_EQ(screen.passwordLabel()->text(), QStringLiteral("    Calibration Password: "));
    EXPECT_EQ(screen.titleLabel()->text(), QStringLiteral("Calibrate Device"));
    EXPECT_NE(screen.rangeButtons(), nullptr);
}

// Success is told by the change of form alone, so the notifier must have stayed empty.
TEST_F(CalibrateScreen, RightPasswordUnlocksAtOnceWithoutANotification) {
    Calibrate& screen = showCalibrate();
    type(screen.passwordEdit(), checker.password);
    ASSERT_TRUE(confirm(screen));
    EXPECT_TRUE(calibrationUnlocked);
    EXPECT_FALSE(screen.lockedForm()->isVisible());
    EXPECT_TRUE(screen.unlockedForm()->isVisible());
    EXPECT_TRUE(notifier.documents.isEmpty());
    // The focus has to leave the password entry, which is now on a hidden form, and go to the
    // screen's focus holder.
    EXPECT_EQ(screen.focusWidget(), screen.focusHolder());
}

// One refused password. The name becomes part of the test's name, so it must be unique and made of
// letters, digits or underscores.
struct WrongCase {
    const char* name;
    QString typed;
};

class WrongPassword : public CalibrateScreen, public ::testing::WithParamInterface<WrongCase> {};

// A refusal has three visible parts: the flag stays false, exactly one notification appears, and
// the typed text stays in the entry so that the user can correct it.
TEST_P(WrongPassword, IsRefusedWithANotificationAndKeepsTheEntry) {
    Calibrate& screen = showCalibrate();
    type(screen.passwordEdit(), GetParam().typed);
    ASSERT_TRUE(confirm(screen));
    EXPECT_FALSE(calibrationUnlocked);
    EXPECT_TRUE(screen.lockedForm()->isVisible());
    EXPECT_EQ(toasts(), QStringList{QStringLiteral("The device calibration password is wrong!")});
    EXPECT_EQ(screen.passwordEdit()->text(), GetParam().typed);
    EXPECT_EQ(screen.focusWidget(), screen.focusHolder());
}

// Near misses of the password, and no password. They fail if the text is trimmed or its letter
// case is ignored on the way to the check. For "Empty" no key is sent, and the entry is still
// empty from the start.
INSTANTIATE_TEST_SUITE_P(Typed, WrongPassword,
                         ::testing::Values(WrongCase{"OtherCase", QStringLiteral("bench-key-77")},
                                           WrongCase{"TrailingSpace",
                                                     QStringLiteral("Bench-Key-77 ")},
                                           WrongCase{"Empty", QString()}),
                         [](const auto& info) { return std::string(info.param.name); });

// What outlasts a visit and what does not: the unlocked state stays, while an edited ST field and
// the typed password are gone.
TEST_F(CalibrateScreen, UnlockedStateIsKeptAcrossVisitsWithTheStFieldsStartedAfresh) {
    Calibrate& first = showCalibrate();
    type(first.passwordEdit(), checker.password);
    ASSERT_TRUE(confirm(first));
    // Differs from the start text "200.0", so a field that kept its edit would be noticed in the
    // loop below.
    type(first.stEdit(0), QStringLiteral("123.4"));

    // Going to another page first is needed: it makes the next showCalibrate() a new visit and not
    // a rebuild of the same one.
    showPage(DeviceInfoPageIndex);
    Calibrate& again = showCalibrate();
    EXPECT_TRUE(again.unlockedForm()->isVisible());
    EXPECT_FALSE(again.lockedForm()->isVisible());
    for (int i = 0; i < Calibrate::kStCount; ++i)
        EXPECT_EQ(again.stEdit(i)->text(), kStStart[i]);
    EXPECT_TRUE(calibrationFields().password.isEmpty());
    // One check for both visits: the second one relies on the flag and does not ask the checker
    // again.
    EXPECT_EQ(checker.checks, 1);
}

// A rebuild within one visit must not reset what the user is typing, unlike a new visit, which
// starts the ST fields afresh. Readings rebuild the screen, so without this an edit would be lost
// halfway.
TEST_F(CalibrateScreen, EntriesKeepTheirTextsAcrossRebuilds) {
    Calibrate& screen = showUnlocked();
    type(screen.stEdit(3), QStringLiteral("7.500"));
    type(screen.sfEdit(2), QStringLiteral("0.25"));
    screen.outerSetState();
    EXPECT_EQ(screen.stEdit(3)->text(), QStringLiteral("7.500"));
    EXPECT_EQ(screen.sfEdit(2)->text(), QStringLiteral("0.25"));
}

// --- ST and SF commands
struct SendCase {
    // Used as the test's name, so it must be unique.
    const char* name;
    bool parameter; // SF (true) or ST
    // The field's place in its row, which also gives the last letter of the command: 0 is A, 1 is
    // B, 6 is G.
    int index;
    QString typed; // empty: leave the field's text
    // The expected command without its line end, which the test checks separately.
    const char* command;
};

class SendButton : public CalibrateScreen, public ::testing::WithParamInterface<SendCase> {};

// Follows one press of a field's button down to the bytes: the command name, then the field's
// text, then the line end.
TEST_P(SendButton, SendsTheNameAndTheFieldTextWhileConnected) {
    const SendCase& c = GetParam();
    setLinkUp(true);
    Calibrate& screen = showUnlocked();
    // The index counts within the row chosen here, so index 0 means STA or SFA depending on
    // `parameter`.
    QLineEdit* entry = c.parameter ? screen.sfEdit(c.index) : screen.stEdit(c.index);
    if (!c.typed.isEmpty())
        type(entry, c.typed);
    (c.parameter ? screen.sfButton(c.index) : screen.stButton(c.index))->click();
    // Comparing the whole list also proves that one press sends one command.
    EXPECT_EQ(sentCommands(), QStringList{QString::fromLatin1(c.command)});
    // The list above holds the commands without their line end, so the raw bytes are needed to see
    // that it was sent.
    EXPECT_TRUE(written.first().endsWith("\r\n"));
    EXPECT_EQ(screen.focusWidget(), screen.focusHolder());
}

// Covers both rows, start texts and typed texts. " 9,5x" goes out as "STA 9,5x": the screen does
// not trim the text, turn the comma into a point or refuse a letter.
INSTANTIATE_TEST_SUITE_P(
    Commands, SendButton,
    ::testing::Values(SendCase{"StbAtItsStartText", false, 1, QString(), "STB1.000"},
                      SendCase{"StfAtItsStartText", false, 5, QString(), "STF20.00"},
                      SendCase{"StaTypedAsIs", false, 0, QStringLiteral(" 9,5x"), "STA 9,5x"},
                      SendCase{"SfaTyped", true, 0, QStringLiteral("5.000"), "SFA5.000"},
                      SendCase{"SfgTyped", true, 6, QStringLiteral("0.125"), "SFG0.125"}),
    [](const auto& info) { return std::string(info.param.name); });

// An empty field is no error for the screen: the command goes out with nothing after its name.
TEST_F(CalibrateScreen, EmptyFieldSendsTheBareCommandName) {
    setLinkUp(true);
    Calibrate& screen = showUnlocked();
    screen.stEdit(0)->clear();
    screen.stButton(0)->click();
    EXPECT_EQ(sentCommands(), QStringList{QStringLiteral("STA")});
}

// Four presses must give four notifications; repeats are not merged into one.
TEST_F(CalibrateScreen, LinkDownSendsNothingAndTellsTheUserEachTime) {
    Calibrate& screen = showUnlocked();
    screen.stButton(1)->click();
    screen.sfButton(0)->click();
    screen.readButton()->click();
    screen.writeButton()->click();
    EXPECT_TRUE(written.isEmpty());
    EXPECT_EQ(toasts(),
              QStringList(4, QStringLiteral("The device is not connected and cannot send data!")));
}

// click() works on a button that is not visible, so hiding the form is not enough to keep these
// commands back.
TEST_F(CalibrateScreen, LockedScreenSendsNothingFromTheHiddenButtons) {
    setLinkUp(true);
    Calibrate& screen = showCalibrate();
    screen.stButton(0)->click();
    screen.sfButton(0)->click();
    screen.writeButton()->click();
    EXPECT_TRUE(written.isEmpty());
    // No timer may be waiting either: a refused SF press must not start the delayed reload of its
    // field.
    EXPECT_EQ(clock.pending(), 0U);
}

// After an SF press the field keeps the typed text for 200 ms, then takes whatever the record
// holds. The delay gives the meter time to answer with the value it accepted.
TEST_F(CalibrateScreen, SfFieldReloadsFromTheRecord200MsLater) {
    setLinkUp(true);
    data->valueFA = QStringLiteral("4.000");
    Calibrate& screen = showUnlocked();
    EXPECT_EQ(screen.sfEdit(0)->text(), QStringLiteral("4.000"));
    type(screen.sfEdit(0), QStringLiteral("5.000"));
    screen.sfButton(0)->click();

    // The answer reaches the record at 100 ms. At 199 ms the field still shows the typed "5.000",
    // and the last millisecond brings "5.001", which pins the delay exactly.
    clock.advance(100);
    data->valueFA = QStringLiteral("5.001"); // the meter's answer
    clock.advance(99);
    EXPECT_EQ(screen.sfEdit(0)->text(), QStringLiteral("5.000"));
    clock.advance(1);
    EXPECT_EQ(screen.sfEdit(0)->text(), QStringLiteral("5.001"));
}

// The reload does not ask whether anything was sent or answered. The record still holds "3.000",
// so that replaces the typed "9.999".
TEST_F(CalibrateScreen, SfReloadWithoutAnAnswerLosesTheEdit) {
    data->valueFC = QStringLiteral("3.000");
    Calibrate& screen = showUnlocked();
    type(screen.sfEdit(2), QStringLiteral("9.999"));
    screen.sfButton(2)->click(); // link down: nothing sent, the reload still happens
    clock.advance(Calibrate::kParameterReloadMs);
    EXPECT_EQ(screen.sfEdit(2)->text(), QStringLiteral("3.000"));
    EXPECT_TRUE(written.isEmpty());
}

TEST_F(CalibrateScreen, SfReloadAfterLeavingTheScreenSetsTheFieldText) {
    Calibrate& screen = showUnlocked();
    type(screen.sfEdit(1), QStringLiteral("8.8"));
    screen.sfButton(1)->click();
    showPage(DeviceInfoPageIndex);
    // Changed after the page was left, so the value found below can only have come from the
    // delayed reload, which must store it without needing the old screen's entry.
    data->valueFB = QStringLiteral("2.5");
    clock.advance(Calibrate::kParameterReloadMs);
    EXPECT_EQ(calibrationFields().sf[1], QStringLiteral("2.5"));
}

// The record is filled before the screen is shown, so this is about the fields' texts on opening,
// with no reload or rebuild in between.
TEST_F(CalibrateScreen, OpeningShowsTheReportedParameters) {
    fillParameters();
    Calibrate& screen = showUnlocked();
    EXPECT_EQ(sfTexts(screen), (QStringList{"1.1", "2.2", "3.3", "4.4", "5.5", "6.6", "7.7"}));
}

TEST_F(CalibrateScreen, DisconnectWhileShowingEmptiesTheSfFields) {
    fillParameters();
    Calibrate& screen = showUnlocked();
    // Makes sure the fields were filled, or the empty texts below would prove nothing.
    ASSERT_EQ(screen.sfEdit(6)->text(), QStringLiteral("7.7"));
    // The test asks for no rebuild here: the disconnect itself has to empty the fields on the open
    // screen.
    bleManager->_handleDisconnect();
    EXPECT_EQ(sfTexts(screen), QStringList(7, QString()));
}

// --- Reading row, Zero and Clear
TEST_F(CalibrateScreen, ReadingRowUsesItsFixedColourAndShowsFlashAndHold) {
    // A green that the row must ignore: if it followed this setting, the colour check below would
    // fail.
    Global::powerDigitalColor = 0xFF00FF00;
    Global::meter().meterDisplay = QStringLiteral("12.34"); // the meter's own reading
    Global::meter().meterUnit = QStringLiteral("mW");
    Global::meter().hideFlash = false;
    Global::meter().isHold = true;
    Calibrate& screen = showUnlocked();
    EXPECT_EQ(screen.powerLabel()->text(), QStringLiteral("12.34"));
    EXPECT_EQ(screen.powerLabel()->palette().color(QPalette::WindowText).rgba(), 0xFFF62803U);
    EXPECT_EQ(screen.unitLabel()->text(), QStringLiteral(" mW"));
    EXPECT_TRUE(screen.flashIcon()->isVisible());
    EXPECT_TRUE(screen.holdLabel()->isVisible());
    EXPECT_EQ(screen.holdLabel()->text(), QStringLiteral("Hold"));

    // Both marks are reversed at once, and the rebuild has to hide what the first one showed.
    Global::meter().hideFlash = true;
    Global::meter().isHold = false;
    screen.outerSetState();
    EXPECT_FALSE(screen.flashIcon()->isVisible());
    EXPECT_FALSE(screen.holdLabel()->isVisible());
}

// Clear acts on the program's memory of the meter only, so nothing may go out even though the link
// is up.
TEST_F(CalibrateScreen, ClearForgetsTheRememberedMeterAndSendsNothing) {
    setLinkUp(true);
    bleManager->connectedDevice =
        ScanResult{QStringLiteral("AA:BB:CC:DD:EE:FF"), QStringLiteral("KORVA Meter"), -40};
    Calibrate& screen = showUnlocked();
    screen.clearButton()->click();
    EXPECT_FALSE(bleManager->connectedDevice);
    EXPECT_TRUE(written.isEmpty());
}

TEST_F(CalibrateScreen, ZeroWhileConnectedSendsTheZeroCommand) {
    setLinkUp(true);
    showUnlocked().zeroButton()->click();
    EXPECT_EQ(sentCommands(), QStringList{QStringLiteral("SZE")});
}

// --- The calibration table
class TableTransfer : public CalibrateScreen, public ::testing::WithParamInterface<bool> {};

// The old table is dropped when the query is made, with the link up or down, so new replies do not
// mix with old lines.
TEST_P(TableTransfer, ReadDataQueriesAndEmptiesTheTable) {
    const bool linkUp = GetParam();
    setLinkUp(linkUp);
    data->calibrateData = QStringLiteral("CC0,1.0\r\n");
    Calibrate& screen = showUnlocked();
    screen.readButton()->click();
    EXPECT_TRUE(data->calibrateData.isEmpty());
    EXPECT_EQ(written, linkUp ? QList<QByteArray>{"CCC\r\n"} : QList<QByteArray>{});
}

// The table follows SSS directly, with no separator, and keeps its own line ends. Both lines go
// out in a single write.
TEST_P(TableTransfer, WriteDataSendsSssAndTheTableAsItIs) {
    const bool linkUp = GetParam();
    setLinkUp(linkUp);
    data->calibrateData = QStringLiteral("CC0,1.000\r\nCC1,0.998\r\n");
    Calibrate& screen = showUnlocked();
    screen.writeButton()->click();
    EXPECT_EQ(written,
              linkUp ? QList<QByteArray>{"SSSCC0,1.000\r\nCC1,0.998\r\n"} : QList<QByteArray>{});
    // With the link down the user is told that nothing went out, not silence.
    EXPECT_EQ(
        toasts(),
        QStringList{linkUp ? QStringLiteral("Calibration Data sent successfully!")
                           : QStringLiteral("The device is not connected and cannot send data!")});
}

// An empty table is not refused. The bytes are SSS alone, without the line end that other commands
// carry.
TEST_P(TableTransfer, WriteDataWithAnEmptyTableSendsSssAlone) {
    const bool linkUp = GetParam();
    setLinkUp(linkUp);
    showUnlocked().writeButton()->click();
    EXPECT_EQ(written, linkUp ? QList<QByteArray>{"SSS"} : QList<QByteArray>{});
}

// With the link up but the write failing, the user must get the failure text. Running the clock to
// the end gives a late success message the chance to appear, and the list comparison would catch
// it.
TEST_F(CalibrateScreen, WriteDataThatFailsTellsSoAndNeverSuccess) {
    setLinkUp(true);
    writeError = QStringLiteral("Failed to initiate write");
    data->calibrateData = QStringLiteral("CC0,1.000\r\n");
    showUnlocked().writeButton()->click();
    clock.runAll();
    EXPECT_EQ(toasts(),
              QStringList{QStringLiteral("The device is not connected and cannot send data!")});
}

// Runs each table test with the link up and with it down.
INSTANTIATE_TEST_SUITE_P(Link, TableTransfer, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Up" : "Down"; });

// The table comes from the meter, so "<i>" must appear as typed characters and not as italics. The
// line ends become plain newlines and the last one is dropped.
TEST_F(CalibrateScreen, TableShowsAsPlainTextLineByLine) {
    data->calibrateData = QStringLiteral("CC0,<i>1</i>\r\nCC1,2\r\n");
    Calibrate& screen = showUnlocked();
    EXPECT_EQ(screen.calibrationBlock()->text(), QStringLiteral("CC0,<i>1</i>\nCC1,2"));
    EXPECT_EQ(screen.calibrationBlock()->textFormat(), Qt::PlainText);
}

TEST_F(CalibrateScreen, ReadThenRepliesFillTheTableOnRebuild) {
    setLinkUp(true);
    data->calibrateData = QStringLiteral("old\r\n");
    Calibrate& screen = showUnlocked();
    screen.readButton()->click();
    // No rebuild of its own: the old table stays until the first reply refreshes the screen.
    EXPECT_EQ(screen.calibrationBlock()->text(), QStringLiteral("old"));
    // Plays the part of the meter's reply: the record is filled directly, then the screen is
    // rebuilt.
    data->calibrateData = QStringLiteral("CC0,1\r\n");
    screen.outerSetState();
    EXPECT_EQ(screen.calibrationBlock()->text(), QStringLiteral("CC0,1"));
}

// The language is loaded before the screen is built. The password label belongs to the hidden
// locked form, and it must be translated as well.
TEST_F(CalibrateScreen, ChineseTexts) {
    S::load(QStringLiteral("zh"));
    Calibrate& screen = showUnlocked();
    EXPECT_EQ(screen.titleLabel()->text(), QStringLiteral("校准设备"));
    EXPECT_EQ(screen.readButton()->text(), QStringLiteral("读取校准数据"));
    EXPECT_EQ(screen.writeButton()->text(), QStringLiteral("写入校准数据"));
    EXPECT_EQ(screen.zeroButton()->label(), QStringLiteral("归 零"));
    EXPECT_EQ(screen.passwordLabel()->text(), QStringLiteral("    设备校准密码: "));
}

} // namespace
} // namespace uitest
