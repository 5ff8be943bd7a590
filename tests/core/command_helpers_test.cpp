// The command helpers on their own: framing, delays, Zero, the refresh rate, the queries after
// connecting and the notification document.
#include "ble_fixture.h"
#include "command_helpers.h"

using namespace bletest;

namespace {

// Drives a Commands object against fakes, with a clock that moves only when a test advances it.
// The injected writer stamps each outgoing frame with the clock's time and answers straight away
// with whatever writeError holds, so a test chooses the outcome of a write before it sends.
// Delayed commands and the steps after Zero run only while the clock is advanced, which lets the
// tests check both sides of a deadline to the millisecond. The link state and the readout live in
// Global, shared by the tests and put back after each one. The remaining cases cover the refresh
// divider and the notification text, neither of which writes to the device.
struct Written {
    qint64 at;
    QByteArray bytes;
};

class CommandHelpers : public ::testing::Test {
protected:
    void SetUp() override {
        S::resetForTests();
        ScreenRegistry::registerScreen(HomePageIndex, &screen);
        ASSERT_TRUE(program.dir.isValid());
        // Timed writes of their own: the tests check when each frame left.
        commands = std::make_unique<Commands>(*data, clock, notifier,
                                              [this](const QByteArray& bytes, auto done) {
                                                  // The frame is recorded before done runs, so a
                                                  // failed write is listed in written as well; a test
                                                  // that sets writeError checks the reporting and not
                                                  // whether a frame was tried.
                                                  written.push_back({clock.now(), bytes});
                                                  done(writeError);
                                              });
        Global::meter().isConnected = true;
    }
    void TearDown() override {
        // The registry was handed the address of this fixture's screen, so it is emptied here,
        // before the members are destroyed.
        ScreenRegistry::reset();
        Global::reset();
    }

    // Drops the last two bytes, the CR LF that CommandFrame checks on its own, so the other tests
    // can compare plain command names.
    [[nodiscard]] QStringList writtenTexts() const {
        QStringList texts;
        for (const Written& w : written)
            texts << QString::fromUtf8(w.bytes).chopped(2);
        return texts;
    }

    LinkConsole console;
    RecordingScreen screen;
    ProgramOnFakes program;
    ManualClock& clock = program.clock;
    RecordingNotifier& notifier = program.notifier;
    // A reference to the program's pointer and not to the object, so it follows whatever the
    // program currently points to.
    Data*& data = program.data;
    std::unique_ptr<Commands> commands;
    std::vector<Written> written;
    QString writeError;
};

// --- Frames

struct FrameCase {
    const char* id;
    QString text;
    std::vector<int> bytes;
};

// GoogleTest finds this by argument lookup and prints the id in its output; without it the
// parameter would appear as a dump of raw bytes.
void PrintTo(const FrameCase& c, std::ostream* os) {
    *os << c.id;
}

class CommandFrame : public CommandHelpers, public ::testing::WithParamInterface<FrameCase> {};

TEST_P(CommandFrame, IsTheUtf8TextWithCrLf) {
    commands->sendString(GetParam().text);
    ASSERT_EQ(written.size(), 1u);
    std::vector<int> bytes;
    // The cast matters where char is signed: the first byte of the degree sign, 0xC2, would
    // otherwise compare as -62 and not as 194.
    for (const char b : written.front().bytes)
        bytes.push_back(static_cast<unsigned char>(b));
    EXPECT_EQ(bytes, GetParam().bytes);
}

// The ids become part of the test names, so they must be unique and hold only letters, digits and
// underscores. The Empty case shows that an empty text still sends a frame, the bare line end.
INSTANTIATE_TEST_SUITE_P(
    Texts, CommandFrame,
    ::testing::Values(
        FrameCase{"Query", QStringLiteral("CMO"), {67, 77, 79, 13, 10}},
        FrameCase{"Wavelength", QStringLiteral("SWA0450"), {83, 87, 65, 48, 52, 53, 48, 13, 10}},
        FrameCase{"Empty", QString(), {13, 10}},
        FrameCase{"NonAscii", QStringLiteral("°"), {0xC2, 0xB0, 13, 10}}),
    [](const auto& info) { return std::string(info.param.id); });

// Three sends yield only two messages, so one of the refused commands stays silent. The clock runs
// to the delayed command's time before counting, so that its outcome is included.
TEST_F(CommandHelpers, NothingIsWrittenWithoutALinkAndOnlyTheUserIsTold) {
    Global::meter().isConnected = false;
    commands->sendString(QStringLiteral("SRA1"));
    commands->sendData("SSS", Commands::Sender::User, [] { FAIL() << "nothing was sent"; });
    commands->sendStringDelay(QStringLiteral("CMO"), 10);
    clock.advance(10);
    EXPECT_TRUE(written.empty());
    EXPECT_EQ(notifier.messages(),
              std::vector<std::string>(2, "The device is not connected and cannot send data!"));
}

// A delay of 0 still goes through the clock, hence the advance(0) after each send. The console
// lists the frame as decimal byte values, line end included, and a failed write adds its error
// text there without raising a notification.
TEST_F(CommandHelpers, WriteOutcomeOfTheProgramsCommandsReachesTheConsoleOnly) {
    commands->sendStringDelay(QStringLiteral("CMO"), 0);
    clock.advance(0);
    EXPECT_TRUE(console.contains(QStringLiteral("发送数据！[67, 77, 79, 13, 10]")));
    writeError = QStringLiteral("未连接设备");
    commands->sendStringDelay(QStringLiteral("CRA"), 0);
    clock.advance(0);
    EXPECT_TRUE(console.contains(QStringLiteral("发送数据失败: 未连接设备")));
    EXPECT_TRUE(notifier.documents.isEmpty());
}

// The user gets the general message about the connection, while the error text of the write goes
// to the console. The callback stands for success and must not run when done receives an error.
TEST_F(CommandHelpers, AFailedUserCommandTellsTheUserAndNeverSuccess) {
    writeError = QStringLiteral("GATT error");
    bool sent = false;
    commands->sendData("SSS", Commands::Sender::User, [&] { sent = true; });
    EXPECT_FALSE(sent);
    EXPECT_EQ(notifier.messages(),
              std::vector<std::string>{"The device is not connected and cannot send data!"});
    EXPECT_TRUE(console.contains(QStringLiteral("发送数据失败: GATT error")));
}

// The link is checked when a command comes due, not only when it is queued. CTP is queued for 300
// ms while connected, the link drops at 100 ms, and running on to 600 ms sends nothing more.
TEST_F(CommandHelpers, DelayedCommandLeavesWhenItsTimeComesIfTheLinkIsStillUp) {
    commands->sendStringDelay(QStringLiteral("CWA"), 100);
    commands->sendStringDelay(QStringLiteral("CTP"), 300);
    clock.advance(99);
    EXPECT_TRUE(written.empty());
    clock.advance(1);
    EXPECT_EQ(writtenTexts(), QStringList{QStringLiteral("CWA")});
    Global::meter().isConnected = false;
    clock.advance(500);
    EXPECT_EQ(writtenTexts(), QStringList{QStringLiteral("CWA")});
}

// --- The queries after connecting

TEST_F(CommandHelpers, QueriesGoOutAtTheirOffsets) {
    // Starting at 700 and not at 0 shows that the offsets count from the call: CMO leaves at 710,
    // which gives 10. The 2000 ms that follow reach past the last query at 1800.
    clock.advance(700);
    commands->connectedCheckinfo();
    clock.advance(2000);
    std::vector<qint64> offsets;
    for (const Written& w : written)
        offsets.push_back(w.at - 700);
    EXPECT_EQ(writtenTexts(),
              (QStringList{"CMO", "CRA", "CWA", "CTP", "CVE", "CBD", "CXN", "CFA"}));
    EXPECT_EQ(offsets, (std::vector<qint64>{10, 300, 500, 800, 1000, 1300, 1600, 1800}));
}

class CalibrationReload : public CommandHelpers, public ::testing::WithParamInterface<int> {};

// The reload is due 1500 ms after connecting, so 1499 must show nothing. Being registered is not
// enough: the calibration screen is updated only when its page is the current one, and the home
// screen gets no update even when it is current.
TEST_P(CalibrationReload, HappensOnlyOnTheLiveCalibrationScreen) {
    RecordingScreen calibration;
    ScreenRegistry::registerScreen(CalibratePageIndex, &calibration);
    Global::currentPageIndex = GetParam();
    commands->connectedCheckinfo();
    clock.advance(1499);
    EXPECT_EQ(calibration.cfaUpdates, 0);
    clock.advance(1);
    EXPECT_EQ(calibration.cfaUpdates, GetParam() == CalibratePageIndex ? 1 : 0);
    EXPECT_EQ(screen.cfaUpdates, 0);
}

INSTANTIATE_TEST_SUITE_P(Pages, CalibrationReload,
                         ::testing::Values(HomePageIndex, CalibratePageIndex, DeviceInfoPageIndex),
                         [](const auto& info) { return "Page" + std::to_string(info.param); });

// --- Zero

TEST_F(CommandHelpers, ZeroSendsSzeThenShowsDashesAndTheSpinnerForASecond) {
    Global::meter().powerDisplay = QStringLiteral("12.5");
    commands->setZero();
    EXPECT_EQ(writtenTexts(), QStringList{QStringLiteral("SZE")});
    // The old reading stays for 50 ms after the command has gone out: 49 ms still shows 12.5, and
    // one more brings the dashes and the spinner together.
    clock.advance(49);
    EXPECT_EQ(Global::meter().powerDisplay, QStringLiteral("12.5"));
    clock.advance(1);
    EXPECT_EQ(Global::meter().powerDisplay, QStringLiteral("---"));
    EXPECT_TRUE(Global::isShowProgress);
    // The spinner's second counts from the dashes and not from the command, so it ends 1050 ms
    // after setZero: 49 + 1 + 999 = 1049 is still busy.
    clock.advance(999);
    EXPECT_TRUE(Global::isShowProgress);
    clock.advance(1);
    EXPECT_FALSE(Global::isShowProgress);
    EXPECT_TRUE(notifier.documents.isEmpty());
}

TEST_F(CommandHelpers, ZeroWithoutALinkTellsTheUser) {
    Global::meter().isConnected = false;
    Global::meter().powerDisplay = QStringLiteral("12.5");
    commands->setZero();
    // Runs well past the 1050 ms of a normal Zero, to show that a refused one leaves no later step
    // behind that would blank the reading.
    clock.advance(2000);
    EXPECT_TRUE(written.empty());
    EXPECT_EQ(Global::meter().powerDisplay, QStringLiteral("12.5"));
    EXPECT_EQ(notifier.messages(),
              std::vector<std::string>{"The device is not connected and cannot send data!"});
}

// --- Refresh rate

struct RefreshCase {
    const char* id;
    int before;
    int after;
    QString label;
};

void PrintTo(const RefreshCase& c, std::ostream* os) {
    *os << c.id;
}

class RefreshStep : public CommandHelpers, public ::testing::WithParamInterface<RefreshCase> {};

// The count is set to 1 first so that its return to 0 is visible; a new divider then starts on a
// full count. Nothing is written, because the rate is kept in the program and not sent to the
// meter.
TEST_P(RefreshStep, StepsTheDividerAndTheLabel) {
    data->refreshDivider = GetParam().before;
    data->refreshCount = 1;
    Global::meter().refreshLabel = QStringLiteral("unchanged");
    commands->setRefresh();
    EXPECT_EQ(data->refreshDivider, GetParam().after);
    EXPECT_EQ(Global::meter().refreshLabel, GetParam().label);
    EXPECT_EQ(data->refreshCount, 0);
    EXPECT_TRUE(written.empty());
}

// The cycle runs 2, 1, 3 and back to 2. A divider outside it, such as 5, keeps its value and
// label, yet the count is still cleared.
INSTANTIATE_TEST_SUITE_P(
    Steps, RefreshStep,
    ::testing::Values(RefreshCase{"MediumToFast", 2, 1, QStringLiteral("Fast")},
                      RefreshCase{"FastToSlow", 1, 3, QStringLiteral("Slow")},
                      RefreshCase{"SlowToMedium", 3, 2, QStringLiteral("Medium")},
                      RefreshCase{"OtherValue", 5, 5, QStringLiteral("unchanged")}),
    [](const auto& info) { return std::string(info.param.id); });

// Sets no divider beforehand, so it also pins the starting value: a first press that gives Fast
// means the program starts at Medium, 2.
TEST_F(CommandHelpers, ThreePressesFromStartCycleBackToMedium) {
    QStringList labels;
    std::vector<int> dividers;
    for (int i = 0; i < 3; ++i) {
        commands->setRefresh();
        labels << Global::meter().refreshLabel;
        dividers.push_back(data->refreshDivider);
    }
    EXPECT_EQ(labels, (QStringList{"Fast", "Slow", "Medium"}));
    EXPECT_EQ(dividers, (std::vector<int>{1, 3, 2}));
}

// --- Notifications

TEST_F(CommandHelpers, ToastDocumentHasTheTenLines) {
    commands->showToast(QStringLiteral("Bluetooth connected!"));
    ASSERT_EQ(notifier.documents.size(), 1);
    // The message goes into the second text element, and the first stays empty. The four spaces
    // after the last line break belong to the document and make up its tenth line.
    EXPECT_EQ(notifier.documents.front(),
              QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                             "<toast>\n"
                             "    <visual>\n"
                             "        <binding template=\"ToastGeneric\">\n"
                             "            <text></text>\n"
                             "            <text>Bluetooth connected!</text>\n"
                             "        </binding>\n"
                             "    </visual>\n"
                             "</toast>\n"
                             "    "));
    EXPECT_EQ(notifier.documents.front().split(QLatin1Char('\n')).size(), 10);
}

struct EscapeCase {
    const char* id;
    QString message;
    QString element;
};

void PrintTo(const EscapeCase& c, std::ostream* os) {
    *os << c.id;
}

// Needs no fixture, because toastDocument is static and depends on no link, clock or notifier.
class ToastEscaping : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(ToastEscaping, KeepsTheMessageInsideItsElement) {
    const QStringList lines = Commands::toastDocument(GetParam().message).split(QLatin1Char('\n'));
    // Stops the test before lines.at(5) could go out of range. It also shows that the message
    // added no line of its own.
    ASSERT_EQ(lines.size(), 10);
    EXPECT_EQ(lines.at(5), QStringLiteral("            <text>") + GetParam().element +
                               QStringLiteral("</text>"));
}

// The message is taken as plain text: one that already reads &amp; is escaped again, so it is
// displayed as typed. Markup gives &lt; and not &amp;lt;, so the ampersands that escaping itself
// adds must not be escaped a second time.
INSTANTIATE_TEST_SUITE_P(
    Messages, ToastEscaping,
    ::testing::Values(
        EscapeCase{"Plain", QStringLiteral("订阅特征值失败！"), QStringLiteral("订阅特征值失败！")},
        EscapeCase{"Ampersand", QStringLiteral("A & B"), QStringLiteral("A &amp; B")},
        EscapeCase{"Markup", QStringLiteral("<b>x</b>"), QStringLiteral("&lt;b&gt;x&lt;/b&gt;")},
        EscapeCase{"DoubleQuote", QStringLiteral("say \"hi\""),
                   QStringLiteral("say &quot;hi&quot;")},
        EscapeCase{"Apostrophe", QStringLiteral("it's"), QStringLiteral("it&apos;s")},
        EscapeCase{"AlreadyEscaped", QStringLiteral("&amp;"), QStringLiteral("&amp;amp;")}),
    [](const auto& info) { return std::string(info.param.id); });

} // namespace
