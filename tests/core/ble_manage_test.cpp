// The link manager: initialisation, scanning, the connected sequence, the queries after
// connecting, the user's disconnect and a lost meter.
#include "ble_fixture.h"

#include <QFile>
#include <QSignalSpy>

using namespace bletest;

namespace {

using Labels = std::vector<std::string>;

// Label text alone does not identify a state: NoConn and Conned each appear with two colours, so
// the tests compare text and colour together.
const std::string kNoConn = label(QStringLiteral("NoConn"), 0xFFDFA072);
const std::string kScanning = label(QStringLiteral("Scaning"), 0xFFC436AA);
const std::string kConning = label(QStringLiteral("Conning"), 0xFF188D3B);
// Shown briefly on the way to kConned, within the same moment of the clock, so it can be seen in
// the screen's label history but not through currentLabel().
const std::string kConnedFound = label(QStringLiteral("Conned"), 0xFF1969E0);
const std::string kConned = label(QStringLiteral("Conned"), 0xFF1888F1);
const std::string kDisConnIng = label(QStringLiteral("DisConnIng"), 0xFFD6945A);
// After a user disconnect NoConn keeps the colour of DisConnIng, which tells it apart from a lost
// or failed connection.
const std::string kNoConnAfterUser = label(QStringLiteral("NoConn"), 0xFFD6945A);

// --- Initialisation

class BleInit : public LinkFixture {};

TEST_F(BleInit, InitialisesOnceAndWarnsWhileTheAdapterIsNotOn) {
    QSignalSpy warnings(manager, &BleManager::adapterWarning);
    manager->init();
    // Advancing by 0 runs what is due at the current moment without letting time pass; the outcome
    // of init() is checked after that.
    clock.advance(0);
    EXPECT_TRUE(manager->isInitialized);
    EXPECT_TRUE(console.contains(QStringLiteral("服务路径: fake://central, 开始初始化...")));

    manager->init(); // a second home screen
    clock.advance(0);
    EXPECT_EQ(central.initializeCalls, 1);

    // Off and Unsupported each raise one warning, On raises none. Had the second init() added
    // another listener, the count would be four instead of two.
    central.setAdapterState(AdapterState::Off);
    central.setAdapterState(AdapterState::On);
    central.setAdapterState(AdapterState::Unsupported);
    const QString warning =
        QStringLiteral("您的电脑没有蓝牙或者蓝牙没有打开，请在Windows系统设置中打开蓝牙！");
    ASSERT_EQ(warnings.count(), 2); // one listener, and nothing for "on"
    EXPECT_EQ(warnings.at(0).at(0).toString(), warning);
    EXPECT_TRUE(console.contains(QStringLiteral("蓝牙状态: off")));
    EXPECT_TRUE(console.contains(QStringLiteral("蓝牙状态: on")));
}

// A failed init() leaves isInitialized false, so the next call tries again and reports again; a
// success ends this without another dialog.
TEST_F(BleInit, FailureOpensTheDialogEachTimeUntilItSucceeds) {
    QSignalSpy dialogs(manager, &BleManager::initFailed);
    central.initializeError = QStringLiteral("no adapter");
    manager->init();
    clock.advance(0);
    manager->init();
    clock.advance(0);

    EXPECT_FALSE(manager->isInitialized);
    EXPECT_EQ(central.initializeCalls, 2);
    ASSERT_EQ(dialogs.count(), 2);
    EXPECT_EQ(dialogs.at(0), (QVariantList{QStringLiteral("蓝牙初始化失败"),
                                           QStringLiteral("可能您的电脑没有BLE蓝牙设备！"),
                                           QStringLiteral("关闭")}));
    EXPECT_TRUE(console.contains(QStringLiteral("蓝牙初始化失败: no adapter")));

    // With the error removed the third call succeeds, and the dialog count has to stay at the two
    // from before.
    central.initializeError.clear();
    manager->init();
    clock.advance(0);
    EXPECT_TRUE(manager->isInitialized);
    EXPECT_EQ(dialogs.count(), 2);
}

// --- Scanning

class BleScan : public LinkFixture {};

TEST_F(BleScan, FindsTheMeterAndRunsTheWholeConnection) {
    EXPECT_TRUE(manager->autoConnectBle());
    EXPECT_TRUE(central.isScanning());
    EXPECT_TRUE(Global::meter().isBleBusy);
    EXPECT_TRUE(Global::isShowProgress);
    EXPECT_EQ(currentLabel(), kScanning);

    runUntil(kAdvertisedAt);
    ASSERT_TRUE(central.advertise(kMeterAddress, QStringLiteral("KORVA Meter")));
    EXPECT_FALSE(central.isScanning());
    EXPECT_EQ(manager->targetAddress, kMeterAddress);
    EXPECT_EQ(central.connectCalls, QStringList{kMeterAddress});
    EXPECT_EQ(currentLabel(), kConning);

    runUntil(kLinkedAt);
    EXPECT_EQ(screen.labels, (Labels{kNoConn, kScanning, kConning, kConnedFound, kConned}));
    EXPECT_TRUE(Global::meter().isConnected);
    EXPECT_FALSE(Global::meter().isBleBusy);
    EXPECT_FALSE(Global::isShowProgress);
    EXPECT_EQ(screen.spinner, (std::vector<bool>{true, false}));
    EXPECT_EQ(notifier.messages(), std::vector<std::string>{"Bluetooth connected!"});
    ASSERT_TRUE(manager->connectedDevice);
    EXPECT_EQ(manager->connectedDevice->address, kMeterAddress);
    EXPECT_EQ(manager->connectedAddress, kMeterAddress);
    EXPECT_EQ(manager->serviceUuid, QStringLiteral("0000fff0-0000-1000-8000-00805f9b34fb"));
    EXPECT_EQ(manager->characteristicUuid, kMeterCharacteristicUuid);
    EXPECT_TRUE(console.contains(QStringLiteral("最大MTU: 247")));

    // Each connection starts a new recording.
    QFile file(storage->filePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("Duration:100\r\n"));

    // Notifications are turned on 200 ms after the characteristic was found.
    runUntil(kSubscribedAt - 1);
    EXPECT_TRUE(central.subscribeCalls.isEmpty());
    runUntil(kSubscribedAt);
    EXPECT_EQ(central.subscribeCalls,
              QStringList{kMeterAddress + QStringLiteral("|0000fff0-0000-1000-8000-00805f9b34fb|") +
                          kMeterCharacteristicUuid});
}

TEST_F(BleScan, NothingFoundEndsAfterTwelveSecondsWithAToast) {
    ASSERT_TRUE(manager->autoConnectBle());
    central.advertise(QStringLiteral("11:22:33:44:55:66"), QStringLiteral("Headphones"));
    runUntil(11999);
    EXPECT_TRUE(notifier.documents.isEmpty());
    EXPECT_EQ(currentLabel(), kScanning);

    runUntil(12000);
    EXPECT_FALSE(central.isScanning());
    EXPECT_EQ(currentLabel(), kNoConn);
    EXPECT_FALSE(Global::meter().isBleBusy);
    EXPECT_FALSE(Global::isShowProgress);
    EXPECT_EQ(notifier.messages(), std::vector<std::string>{"Device not found!"});
    EXPECT_TRUE(console.contains(QStringLiteral("扫描时间到，停止扫描")));
    EXPECT_TRUE(central.connectCalls.isEmpty());
}

// The 12 s timer still fires after a scan that succeeded at 1 s. It makes one more stop call and
// must leave the label and the notifier alone.
TEST_F(BleScan, TimerOfASuccessfulScanOnlyStopsScanningAgain) {
    connectMeter();
    // Read after connecting, so that stops made while the meter was being found do not count.
    const int stops = central.stopScanCalls;
    runUntil(12000);
    EXPECT_EQ(central.stopScanCalls, stops + 1);
    EXPECT_EQ(currentLabel(), kConned);
    EXPECT_EQ(notifier.count(QStringLiteral("Device not found!")), 0);
}

// Three advertisements from two addresses give two entries, kept in the order in which the
// addresses were first seen.
TEST_F(BleScan, SecondAdvertisementOfAnAddressAddsNoEntry) {
    ASSERT_TRUE(manager->autoConnectBle());
    central.advertise(QStringLiteral("AA:00:00:00:00:01"), QStringLiteral("Phone"));
    central.advertise(QStringLiteral("AA:00:00:00:00:02"), QStringLiteral("Watch"));
    central.advertise(QStringLiteral("AA:00:00:00:00:01"), QStringLiteral("Phone"));
    ASSERT_EQ(manager->deviceList.size(), 2);
    EXPECT_EQ(manager->deviceList.at(0).address, QStringLiteral("AA:00:00:00:00:01"));
    EXPECT_EQ(manager->deviceList.at(1).address, QStringLiteral("AA:00:00:00:00:02"));
}

struct NameCase {
    const char* id;
    const char* name;
    // Recording and connecting are separate decisions: a named device can be listed without being
    // taken for the meter.
    bool recorded;
    bool connects;
};

void PrintTo(const NameCase& c, std::ostream* os) {
    *os << c.id;
}

class ScanName : public LinkFixture, public ::testing::WithParamInterface<NameCase> {};

TEST_P(ScanName, DecidesWhatIsRecordedAndConnected) {
    ASSERT_TRUE(manager->autoConnectBle());
    const QString address = QStringLiteral("AA:BB:CC:DD:EE:FF");
    // The device is added to the fake under the advertised name, so that a connect call has
    // something to connect to.
    central.addDevice(FakeCentral::meter(address, QString::fromUtf8(GetParam().name)));
    central.advertise(address, QString::fromUtf8(GetParam().name));

    EXPECT_EQ(manager->deviceList.size(), GetParam().recorded ? 1 : 0);
    EXPECT_EQ(central.connectCalls.size(), GetParam().connects ? 1 : 0);
    // The scan stops exactly when a connection is started; a device that is merely recorded leaves
    // it running.
    EXPECT_EQ(central.isScanning(), !GetParam().connects);
    EXPECT_EQ(manager->targetAddress.has_value(), GetParam().connects);
}

// The meter's name may stand anywhere in the advertised one but must match in case: "My KORVA
// Meter 2" connects, "korva meter" is listed and nothing more.
INSTANTIATE_TEST_SUITE_P(Names, ScanName,
                         ::testing::Values(NameCase{"Exact", "KORVA Meter", true, true},
                                           NameCase{"TextAround", "My KORVA Meter 2", true, true},
                                           NameCase{"LowerCase", "korva meter", true, false},
                                           NameCase{"UpperCase", "KORVA METER", true, false},
                                           NameCase{"NoName", "N/A", true, false},
                                           NameCase{"EmptyName", "", false, false}),
                         [](const auto& info) { return std::string(info.param.id); });

// --- The queries after connecting

struct QueryCase {
    // Position in the list of writes, so each case checks the order as well as the time.
    int index;
    const char* command;
    // Milliseconds after kQueriesAt, not after the previous query.
    qint64 delayMs;
};

void PrintTo(const QueryCase& c, std::ostream* os) {
    *os << c.command;
}

class QueryAfterConnecting : public LinkFixture, public ::testing::WithParamInterface<QueryCase> {};

TEST_P(QueryAfterConnecting, LeavesAtItsTimeAsOneFrame) {
    connectMeter();
    // Stops at 7300 ms, 200 ms after the last query, CFA at 5300 + 1800 = 7100.
    runUntil(kQueriesAt + 2000);
    // Asserted before the indexed access below, and it also rules out extra writes in the
    // sequence.
    ASSERT_EQ(central.writes.size(), 8);
    const FakeCentral::Write& write = central.writes.at(GetParam().index);
    // The command and its line end have to leave in a single write, not in two.
    EXPECT_EQ(write.bytes, QByteArray(GetParam().command) + "\r\n");
    EXPECT_EQ(write.at, kQueriesAt + GetParam().delayMs);
    EXPECT_EQ(write.address, kMeterAddress);
    EXPECT_EQ(write.service, QStringLiteral("0000fff0-0000-1000-8000-00805f9b34fb"));
    EXPECT_EQ(write.characteristic, kMeterCharacteristicUuid);
}

INSTANTIATE_TEST_SUITE_P(Sequence, QueryAfterConnecting,
                         ::testing::Values(QueryCase{0, "CMO", 10}, QueryCase{1, "CRA", 300},
                                           QueryCase{2, "CWA", 500}, QueryCase{3, "CTP", 800},
                                           QueryCase{4, "CVE", 1000}, QueryCase{5, "CBD", 1300},
                                           QueryCase{6, "CXN", 1600}, QueryCase{7, "CFA", 1800}),
                         [](const auto& info) { return std::string(info.param.command); });

class BleConnection : public LinkFixture {};

// Spells the frame out as bytes: 43 4D 4F for CMO, then 0D 0A for the line end. It leaves at 5310
// ms and not one millisecond sooner.
TEST_F(BleConnection, FirstQueryIsTheFiveBytesOfCmo) {
    connectMeter();
    runUntil(kQueriesAt + 9);
    EXPECT_TRUE(central.writes.isEmpty());
    runUntil(kQueriesAt + 10);
    ASSERT_EQ(central.writes.size(), 1);
    // fromRawData does not copy the bytes, which is fine for a string literal because it lives as
    // long as the program.
    EXPECT_EQ(central.writes.at(0).bytes, QByteArray::fromRawData("\x43\x4D\x4F\x0D\x0A", 5));
}

// The reload comes at 5300 + 1500 = 6800 ms, between CBD at 1300 and CXN at 1600 in the sequence.
TEST_F(BleConnection, CalibrationFieldsReloadHalfwayThroughTheQueries) {
    RecordingScreen calibration;
    ScreenRegistry::registerScreen(CalibratePageIndex, &calibration);
    // Both screens are registered; the current page decides which one is asked to reload, hence
    // the zero for the home screen at the end.
    Global::currentPageIndex = CalibratePageIndex;
    connectMeter();
    runUntil(kQueriesAt + 1499);
    EXPECT_EQ(calibration.cfaUpdates, 0);
    runUntil(kQueriesAt + 1500);
    EXPECT_EQ(calibration.cfaUpdates, 1);
    // Well past the end of the sequence, to show that the reload happens once per connection.
    runUntil(kQueriesAt + 5000);
    EXPECT_EQ(calibration.cfaUpdates, 1);
    EXPECT_EQ(screen.cfaUpdates, 0);
}

// Without a link the command is dropped with a toast and is not kept for later: after connecting,
// the list of writes holds SRA3 but no CMO.
TEST_F(BleConnection, CommandsAreNotWrittenWhileNotConnected) {
    manager->commands().sendString(QStringLiteral("CMO"));
    clock.advance(0);
    EXPECT_TRUE(central.writes.isEmpty());
    EXPECT_EQ(notifier.messages(),
              std::vector<std::string>{"The device is not connected and cannot send data!"});

    connectMeter();
    manager->commands().sendString(QStringLiteral("SRA3"));
    // The clock is at 1.3 s, before the queries begin at 5.3 s, so the command is the only write.
    // writtenTexts() has cut off its line end.
    EXPECT_EQ(writtenTexts(), QStringList{QStringLiteral("SRA3")});
}

// The callback gets the error before the next line runs; the clock is not moved in between.
TEST_F(BleConnection, WriteDataFailsWithoutALink) {
    QString error;
    manager->writeData("CMO\r\n", [&](const QString& e) { error = e; });
    EXPECT_EQ(error, QStringLiteral("未连接设备"));
}

TEST_F(BleConnection, NotifiedLinesReachTheDecoder) {
    connectMeter();
    central.notify(kMeterAddress, kMeterCharacteristicUuid, "MORZA-40H\r\nXN123456\r\n");
    EXPECT_EQ(data->model, QStringLiteral("RZA-40H"));
    EXPECT_EQ(data->serialNumber, QStringLiteral("123456"));
    EXPECT_EQ(Global::meter().fullScale2, 40000);
}

// Power values arrive before any range is known. The regular CRA query is not due until 5600 ms,
// so a CRA written by 1310 ms can only come from the decoder.
TEST_F(BleConnection, DecoderReQueriesTheRangeThroughTheLink) {
    connectMeter();
    central.notify(kMeterAddress, kMeterCharacteristicUuid, "PO12.5\r\n");
    central.notify(kMeterAddress, kMeterCharacteristicUuid, "PO12.5\r\n");
    clock.advance(10);
    EXPECT_TRUE(writtenTexts().contains(QStringLiteral("CRA")));
}

TEST_F(BleConnection, TimesOutAfterFiveSeconds) {
    central.connectLatencyMs = -1;
    ASSERT_TRUE(manager->autoConnectBle());
    runUntil(kAdvertisedAt);
    central.advertise(kMeterAddress, QStringLiteral("KORVA Meter"));
    runUntil(kAdvertisedAt + 4999);
    EXPECT_EQ(currentLabel(), kConning);
    EXPECT_TRUE(notifier.documents.isEmpty());

    runUntil(kAdvertisedAt + 5000);
    EXPECT_EQ(currentLabel(), kNoConn);
    EXPECT_FALSE(Global::meter().isBleBusy);
    EXPECT_FALSE(Global::isShowProgress);
    EXPECT_FALSE(Global::meter().isConnected);
    EXPECT_FALSE(manager->connectedDevice);
    EXPECT_EQ(notifier.messages(), std::vector<std::string>{"Bluetooth disconnected!"});
    EXPECT_TRUE(console.contains(QStringLiteral("连接失败: 连接超时")));
}

// When the connect call itself reports an error, the attempt ends by 1.1 s without waiting for the
// 5 s limit.
TEST_F(BleConnection, FailedConnectCallFailsTheAttemptAtOnce) {
    central.connectError = QStringLiteral("host unreachable");
    ASSERT_TRUE(manager->autoConnectBle());
    runUntil(kAdvertisedAt);
    central.advertise(kMeterAddress, QStringLiteral("KORVA Meter"));
    runUntil(kLinkedAt);
    EXPECT_EQ(currentLabel(), kNoConn);
    EXPECT_TRUE(console.contains(QStringLiteral("连接失败: host unreachable")));
    // The limit would have been due at 6 s and the clock goes to 7 s. A timer still acting on the
    // finished attempt would add a second toast.
    runUntil(kAdvertisedAt + 6000); // the limit passes without a second failure
    EXPECT_EQ(notifier.messages(), std::vector<std::string>{"Bluetooth disconnected!"});
}

// The link itself is up, so a failed subscription adds a message but does not undo the connected
// state. connectMeter() still passes, as the fake counts the failed call too.
TEST_F(BleConnection, SubscriptionFailureKeepsTheMeterShownConnected) {
    central.subscribeError = QStringLiteral("CCCD write failed");
    connectMeter();
    EXPECT_EQ(notifier.messages(),
              (std::vector<std::string>{"Bluetooth connected!", "订阅特征值失败！"}));
    EXPECT_EQ(currentLabel(), kConned);
    // By 7.3 s all eight queries would have gone out after a working subscription.
    runUntil(kQueriesAt + 2000);
    EXPECT_TRUE(central.writes.isEmpty()); // the queries follow a working subscription only
}

// --- Disconnecting

class BleDisconnect : public LinkFixture {};

TEST_F(BleDisconnect, UserDisconnectKeepsTheMeterForADirectReconnect) {
    connectMeter();
    runUntil(10000);
    const int scans = central.startScanCalls;

    EXPECT_FALSE(manager->autoConnectBle());
    EXPECT_EQ(currentLabel(), kDisConnIng);
    EXPECT_TRUE(Global::meter().isBleBusy);
    EXPECT_FALSE(Global::meter().isConnected);
    EXPECT_EQ(central.disconnectCalls, QStringList{kMeterAddress});
    EXPECT_TRUE(console.contains(QStringLiteral("手动断开蓝牙：")));

    runUntil(10499);
    EXPECT_FALSE(central.isLinked(kMeterAddress));
    runUntil(10500);
    EXPECT_EQ(currentLabel(), kNoConnAfterUser);
    EXPECT_FALSE(Global::meter().isBleBusy);
    EXPECT_FALSE(Global::meter().isManualDisconnect);
    ASSERT_TRUE(manager->connectedDevice);
    EXPECT_EQ(manager->connectedDevice->address, kMeterAddress);

    EXPECT_TRUE(manager->autoConnectBle());
    EXPECT_EQ(central.startScanCalls, scans);
    EXPECT_EQ(currentLabel(), kConning);
    runUntil(10600);
    EXPECT_EQ(currentLabel(), kConned);
    EXPECT_TRUE(Global::meter().isConnected);
    EXPECT_EQ(central.connectCalls, (QStringList{kMeterAddress, kMeterAddress}));
}

TEST_F(BleDisconnect, LostMeterClearsItsIdentityAndIsForgotten) {
    connectMeter();
    data->model = QStringLiteral("RZA-20H");
    data->serialNumber = QStringLiteral("123");
    data->temperatureText = QStringLiteral("25 °C");
    data->valueFA = QStringLiteral("1");
    data->valueFG = QStringLiteral("7");
    data->rangeCode = QStringLiteral("2");
    data->calibrateData = QStringLiteral("row\r\n");
    Global::meter().powerDisplay = QStringLiteral("12.5");

    central.dropLink(kMeterAddress);
    EXPECT_EQ(currentLabel(), kNoConn);
    EXPECT_FALSE(Global::meter().isConnected);
    EXPECT_FALSE(Global::meter().isBleBusy);
    EXPECT_EQ(Global::meter().powerDisplay, QStringLiteral("---"));
    EXPECT_EQ(notifier.messages().back(), "Bluetooth disconnected!");
    EXPECT_FALSE(manager->connectedDevice);
    EXPECT_FALSE(manager->connectedAddress);
    EXPECT_FALSE(manager->targetAddress);
    for (const QString* field : {&data->model, &data->serialNumber, &data->temperatureText,
                                 &data->valueFA, &data->valueFG})
        EXPECT_TRUE(field->isEmpty()) << field->toStdString();
    EXPECT_EQ(data->rangeCode, QStringLiteral("2"));
    EXPECT_EQ(data->calibrateData, QStringLiteral("row\r\n"));

    // Values of the lost link are no longer decoded; the next press scans again.
    central.notify(kMeterAddress, kMeterCharacteristicUuid, "MORZA-40H\r\n");
    EXPECT_TRUE(data->model.isEmpty());
    const int scans = central.startScanCalls;
    EXPECT_TRUE(manager->autoConnectBle());
    EXPECT_EQ(central.startScanCalls, scans + 1);
}

// The drop has to trigger the reload by itself: the clock is still at 1.3 s, far from the one in
// the query sequence at 6.8 s.
TEST_F(BleDisconnect, LostMeterReloadsTheCalibrationFieldsWhenThatScreenShows) {
    RecordingScreen calibration;
    ScreenRegistry::registerScreen(CalibratePageIndex, &calibration);
    connectMeter();
    Global::currentPageIndex = CalibratePageIndex;
    central.dropLink(kMeterAddress);
    EXPECT_EQ(calibration.cfaUpdates, 1);
}

TEST_F(BleDisconnect, QueriesAfterTheLinkIsGoneAreDropped) {
    connectMeter();
    // 6200 ms lies between CTP at 6100 and CVE at 6300, so exactly four queries are out when the
    // link drops.
    runUntil(kQueriesAt + 900); // CMO, CRA, CWA, CTP are out
    central.dropLink(kMeterAddress);
    // Runs past the times of the four remaining queries, none of which may be written any more.
    runUntil(kQueriesAt + 3000);
    EXPECT_EQ(writtenTexts(), (QStringList{QStringLiteral("CMO"), QStringLiteral("CRA"),
                                           QStringLiteral("CWA"), QStringLiteral("CTP")}));
}

} // namespace
