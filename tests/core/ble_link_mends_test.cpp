// Link manager behaviour that guards against the link's own timers and events acting on the
// wrong scan, attempt or link: scan timers, the connection-state subscription, failed service
// discovery, foreign notifications and half lines left by a lost link.
#include "ble_fixture.h"

using namespace bletest;

namespace {

using Service = FakeCentral::Service;

// The fixture's meter offers its characteristic under this service; the discovery cases below
// rebuild the service list around it.
const QString kMeterService = QStringLiteral("0000fff0-0000-1000-8000-00805f9b34fb");
// Stands in for a characteristic that is not the meter's, both as the sole entry of a service and
// as the source of a notification.
const QString kOtherCharacteristic = QStringLiteral("0000fff2-0000-1000-8000-00805f9b34fb");
const std::string kFailedConnect = "Failed to connect the power meter, please reconnect!";

class LinkMends : public LinkFixture {
protected:
    // Takes an absolute time that must not lie behind the clock, because runUntil advances by the
    // difference. A failing assertion leaves just this helper, not the calling test.
    void advertiseMeterAt(qint64 at) {
        runUntil(at);
        ASSERT_TRUE(central.advertise(kMeterAddress, QStringLiteral("KORVA Meter")));
    }
};

// --- Scan timers

TEST_F(LinkMends, EarlierScanTimerNeitherStopsNorReportsALaterScan) {
    central.connectLatencyMs = -1; // the first attempt times out at 6 s
    ASSERT_TRUE(manager->autoConnectBle());
    advertiseMeterAt(kAdvertisedAt);
    runUntil(7000);
    ASSERT_FALSE(manager->connectedDevice);
    ASSERT_TRUE(manager->autoConnectBle()); // scans again

    runUntil(12000); // the first scan's time is up
    EXPECT_TRUE(central.isScanning());
    EXPECT_EQ(currentLabel(), label(QStringLiteral("Scaning"), 0xFFC436AA));
    EXPECT_TRUE(Global::meter().isBleBusy);
    EXPECT_EQ(notifier.count(QStringLiteral("Device not found!")), 0);

    runUntil(18999);
    EXPECT_TRUE(central.isScanning());
    runUntil(19000); // the second scan's own time
    EXPECT_FALSE(central.isScanning());
    EXPECT_EQ(notifier.count(QStringLiteral("Device not found!")), 1);
    EXPECT_EQ(currentLabel(), label(QStringLiteral("NoConn"), 0xFFDFA072));
}

TEST_F(LinkMends, ScanThatFoundTheMeterReportsNothingAfterAUserDisconnect) {
    connectMeter();
    runUntil(3000);
    ASSERT_FALSE(manager->autoConnectBle()); // disconnect: the target is cleared
    runUntil(4000);
    ASSERT_TRUE(manager->autoConnectBle()); // direct reconnect
    runUntil(12000);
    EXPECT_TRUE(Global::meter().isConnected);
    EXPECT_FALSE(Global::meter().isBleBusy);
    EXPECT_EQ(currentLabel(), label(QStringLiteral("Conned"), 0xFF1888F1));
    EXPECT_EQ(notifier.count(QStringLiteral("Device not found!")), 0);
}

TEST_F(LinkMends, DisconnectLabelTimerLeavesAQuickReconnectAlone) {
    connectMeter();
    runUntil(3000);
    ASSERT_FALSE(manager->autoConnectBle());
    runUntil(3100);
    central.connectLatencyMs = 1000;
    ASSERT_TRUE(manager->autoConnectBle());
    runUntil(3600); // past the disconnect's 500 ms
    EXPECT_EQ(currentLabel(), label(QStringLiteral("Conning"), 0xFF188D3B));
    EXPECT_TRUE(Global::meter().isBleBusy);
    runUntil(4100);
    EXPECT_TRUE(Global::meter().isConnected);
}

// --- One connection-state subscription, one connected sequence per connection

TEST_F(LinkMends, LateConnectFailsTheAttemptThenConnectsExactlyOnce) {
    central.connectLatencyMs = 6000;
    ASSERT_TRUE(manager->autoConnectBle());
    advertiseMeterAt(kAdvertisedAt);
    runUntil(kAdvertisedAt + 5000);
    EXPECT_EQ(currentLabel(), label(QStringLiteral("NoConn"), 0xFFDFA072));
    EXPECT_EQ(notifier.messages(), std::vector<std::string>{"Bluetooth disconnected!"});
    EXPECT_FALSE(Global::meter().isBleBusy);

    runUntil(kAdvertisedAt + 6000);
    EXPECT_TRUE(Global::meter().isConnected);
    EXPECT_EQ(currentLabel(), label(QStringLiteral("Conned"), 0xFF1888F1));
    ASSERT_TRUE(manager->connectedDevice);
    EXPECT_EQ(manager->connectedDevice->address, kMeterAddress);
    EXPECT_EQ(notifier.messages(),
              (std::vector<std::string>{"Bluetooth disconnected!", "Bluetooth connected!"}));

    runUntil(kAdvertisedAt + 6000 + 200 + 4000 + 2000);
    EXPECT_EQ(central.subscribeCalls.size(), 1);
    EXPECT_EQ(writtenTexts().count(QStringLiteral("CMO")), 1);
}

// Two attempts on the same address must not leave two listeners for its connection state, or each
// later event would be handled twice.
TEST_F(LinkMends, RetriedAttemptsLeaveOneSubscriptionBehind) {
    central.connectLatencyMs = -1;
    ASSERT_TRUE(manager->autoConnectBle());
    advertiseMeterAt(kAdvertisedAt);
    runUntil(7000); // failed at 6 s
    central.connectLatencyMs = 100;
    ASSERT_TRUE(manager->autoConnectBle());
    advertiseMeterAt(7500);
    // The second attempt links at 7.6 s, 100 ms after the advertisement, so the clock stops at
    // 13.8 s with the queries done.
    runUntil(7600 + 200 + 4000 + 2000);
    EXPECT_EQ(notifier.count(QStringLiteral("Bluetooth connected!")), 1);
    EXPECT_EQ(central.subscribeCalls.size(), 1);
    EXPECT_EQ(writtenTexts().count(QStringLiteral("CMO")), 1);

    // The timed-out first attempt has already raised this toast, so the count is taken first. The
    // drop must add exactly one; a listener left from the first attempt would add another.
    const int disconnectedToasts = notifier.count(QStringLiteral("Bluetooth disconnected!"));
    central.dropLink(kMeterAddress);
    EXPECT_EQ(notifier.count(QStringLiteral("Bluetooth disconnected!")), disconnectedToasts + 1);
}

TEST_F(LinkMends, MeterSwitchedOffAfterConnectingIsNoticed) {
    connectMeter();
    runUntil(20000);
    central.dropLink(kMeterAddress);
    EXPECT_FALSE(Global::meter().isConnected);
    EXPECT_EQ(currentLabel(), label(QStringLiteral("NoConn"), 0xFFDFA072));
    EXPECT_FALSE(manager->connectedDevice);
}

// --- Service discovery that does not find a usable meter

struct DiscoveryCase {
    const char* id;
    // An empty list leaves the services of the fixture's meter unchanged.
    QList<Service> services;
    // Error text the fake is given for the service listing; the next field does the same for the
    // characteristics.
    const char* servicesError;
    const char* characteristicsError;
};

// GoogleTest finds this overload by argument type and prints the case name instead of the raw
// bytes of the struct.
void PrintTo(const DiscoveryCase& c, std::ostream* os) {
    *os << c.id;
}

class FailedDiscovery : public LinkMends, public ::testing::WithParamInterface<DiscoveryCase> {};

TEST_P(FailedDiscovery, FailsTheAttemptAndClosesTheLink) {
    FakeCentral::Device* meter = central.device(kMeterAddress);
    ASSERT_NE(meter, nullptr);
    if (!GetParam().services.isEmpty())
        meter->services = GetParam().services;
    central.servicesError = QString::fromUtf8(GetParam().servicesError);
    central.characteristicsError = QString::fromUtf8(GetParam().characteristicsError);

    pressAndFindMeter();
    EXPECT_EQ(currentLabel(), label(QStringLiteral("NoConn"), 0xFFDFA072));
    EXPECT_FALSE(Global::meter().isConnected);
    EXPECT_FALSE(Global::meter().isBleBusy);
    EXPECT_FALSE(Global::isShowProgress);
    EXPECT_FALSE(manager->connectedDevice);
    EXPECT_FALSE(manager->connectedAddress);
    EXPECT_EQ(central.disconnectCalls, QStringList{kMeterAddress});
    EXPECT_EQ(notifier.messages(), std::vector<std::string>{kFailedConnect});
    const auto& labels = screen.labels;
    EXPECT_EQ(
        std::count(labels.cbegin(), labels.cend(), label(QStringLiteral("Conned"), 0xFF1888F1)), 0);

    runUntil(kQueriesAt + 2000);
    EXPECT_FALSE(central.isLinked(kMeterAddress));
    EXPECT_TRUE(central.subscribeCalls.isEmpty());
    EXPECT_TRUE(central.writes.isEmpty());
    // Our own close is not reported as a lost meter.
    EXPECT_EQ(notifier.messages(), std::vector<std::string>{kFailedConnect});
}

// NoMeterService carries the right characteristic under another service, which is not enough. The
// characteristic must match in case too, and a service listed as 180A fails the attempt even
// though a usable meter service comes before it.
INSTANTIATE_TEST_SUITE_P(
    Discovery, FailedDiscovery,
    ::testing::Values(DiscoveryCase{"ServiceListingFails", {}, "GATT error", ""},
                      DiscoveryCase{"CharacteristicListingFails", {}, "", "GATT error"},
                      DiscoveryCase{"NoMeterService",
                                    {Service{QStringLiteral("0000180a-0000-1000-8000-00805f9b34fb"),
                                             {kMeterCharacteristicUuid}}},
                                    "",
                                    ""},
                      DiscoveryCase{"NoMeterCharacteristic",
                                    {Service{kMeterService, {kOtherCharacteristic}}},
                                    "",
                                    ""},
                      DiscoveryCase{"CharacteristicInUpperCase",
                                    {Service{kMeterService, {kMeterCharacteristicUuid.toUpper()}}},
                                    "",
                                    ""},
                      DiscoveryCase{"ShortServiceAfterTheMeter",
                                    {Service{kMeterService, {kMeterCharacteristicUuid}},
                                     Service{QStringLiteral("180A"), {}}},
                                    "",
                                    ""}),
    [](const auto& info) { return std::string(info.param.id); });

class ServiceSpelling : public LinkMends, public ::testing::WithParamInterface<const char*> {};

// Unlike the characteristic, the service is matched without regard to case.
TEST_P(ServiceSpelling, IsAcceptedAndKeptAsGiven) {
    const QString uuid = QString::fromUtf8(GetParam());
    central.device(kMeterAddress)->services = {Service{uuid, {kMeterCharacteristicUuid}}};
    connectMeter();
    // The spelling the device reported is stored unchanged, not converted to one case.
    EXPECT_EQ(manager->serviceUuid, uuid);
    EXPECT_EQ(currentLabel(), label(QStringLiteral("Conned"), 0xFF1888F1));
}

INSTANTIATE_TEST_SUITE_P(Case, ServiceSpelling,
                         ::testing::Values("0000fff0-0000-1000-8000-00805f9b34fb",
                                           "0000FFF0-0000-1000-8000-00805F9B34FB"),
                         [](const auto& info) {
                             // Test names may not contain the dashes of a UUID, so the name comes
                             // from the position; the order of the values above must stay in step.
                             return std::string(info.index == 0 ? "LowerCase" : "UpperCase");
                         });

// --- Notifications

struct SourceCase {
    const char* id;
    QString address;
    QString characteristic;
    // Whether a line from this source may reach the decoder.
    bool decoded;
};

void PrintTo(const SourceCase& c, std::ostream* os) {
    *os << c.id;
}

class NotificationSource : public LinkMends, public ::testing::WithParamInterface<SourceCase> {};

TEST_P(NotificationSource, OnlyTheMetersCharacteristicIsDecoded) {
    connectMeter();
    // A complete line, so if it is let through it is decoded at once: the leading MO is removed
    // and RZA-40H becomes the model.
    central.notify(GetParam().address, GetParam().characteristic, "MORZA-40H\r\n");
    EXPECT_EQ(data->model, GetParam().decoded ? QStringLiteral("RZA-40H") : QString());
}

// The address is compared without regard to case, and both address and characteristic have to
// match.
INSTANTIATE_TEST_SUITE_P(
    Sources, NotificationSource,
    ::testing::Values(
        SourceCase{"Meter", kMeterAddress, kMeterCharacteristicUuid, true},
        SourceCase{"AddressInLowerCase", kMeterAddress.toLower(), kMeterCharacteristicUuid, true},
        SourceCase{"OtherDevice", QStringLiteral("11:22:33:44:55:66"), kMeterCharacteristicUuid,
                   false},
        SourceCase{"OtherCharacteristic", kMeterAddress, kOtherCharacteristic, false}),
    [](const auto& info) { return std::string(info.param.id); });

class HalfLineOnLinkDown : public LinkMends, public ::testing::WithParamInterface<bool> {};

TEST_P(HalfLineOnLinkDown, IsForgotten) {
    const bool byUser = GetParam();
    connectMeter();
    // Without a line end the four characters wait in the decoder. If they survived the link, the
    // next one's first line would be glued to them, MORZA-40H arriving as PO12MORZA-40H.
    central.notify(kMeterAddress, kMeterCharacteristicUuid, "PO12");
    ASSERT_GT(data->pendingLineLength(), 0);
    // The same call that connects acts as disconnect while a link is up, and returns false then.
    if (byUser)
        EXPECT_FALSE(manager->autoConnectBle());
    else
        central.dropLink(kMeterAddress);
    EXPECT_EQ(data->pendingLineLength(), 0);
}

INSTANTIATE_TEST_SUITE_P(Down, HalfLineOnLinkDown, ::testing::Bool(), [](const auto& info) {
    return std::string(info.param ? "UserDisconnect" : "MeterLost");
});

} // namespace
