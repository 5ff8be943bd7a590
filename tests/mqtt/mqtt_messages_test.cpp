// Topics, payloads, broker addresses and the password file: no broker needed.
#include "mqtt_messages.h"
#include "mqtt_rules.h"
#include "mqtt_secret_file.h"
#include "mqtt_settings.h"
#include "reading.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

// One row: the serial as the meter gives it and the topic level expected from it.
struct TopicCase {
    const char* serial;
    const char* level;
};

class TopicLevelTest : public ::testing::TestWithParam<TopicCase> {};

TEST_P(TopicLevelTest, SerialBecomesOneSafeLevel) {
    EXPECT_EQ(mqtt_messages::topicLevel(QString::fromUtf8(GetParam().serial)),
              QString::fromUtf8(GetParam().level));
}

// The rows show two steps. Blanks at the ends are cut off while inner ones stay, so "  SN 7 "
// gives "SN 7". Then each character that cannot stand in a level becomes one underscore: "x+#y"
// has two of them and gives "x__y". The slash would split the level, plus and hash are MQTT
// wildcards, and the tab is a control character.
INSTANTIATE_TEST_SUITE_P(Serials, TopicLevelTest,
                         ::testing::Values(TopicCase{"KP2301-0042", "KP2301-0042"},
                                           TopicCase{"", ""}, TopicCase{"  ", ""},
                                           TopicCase{"a/b", "a_b"}, TopicCase{"x+#y", "x__y"},
                                           TopicCase{"tab\there", "tab_here"},
                                           TopicCase{"  SN 7 ", "SN 7"}),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(MqttMessages, TopicsNameThePrefixAndTheId) {
    // The prefix may span several levels and keeps its slash; the id must stay one level, so its
    // slash becomes an underscore.
    const mqtt_messages::Topics topics =
        mqtt_messages::topics(QStringLiteral("lab/bench 2"), QStringLiteral("SN/1"));
    EXPECT_EQ(topics.power, "lab/bench 2/SN_1/power");
    EXPECT_EQ(topics.availability, "lab/bench 2/SN_1/availability");
    EXPECT_EQ(topics.link, "lab/bench 2/SN_1/link");
    // The discovery topic starts with homeassistant and not with the configured prefix.
    EXPECT_EQ(topics.discovery, "homeassistant/sensor/SN_1_power/config");
    // No id, no topics: nothing is published under a stand-in name.
    EXPECT_TRUE(mqtt_messages::topics(QStringLiteral("korva"), QString()).isEmpty());
    // 200 characters are cut to 64, so a long serial is shortened and not refused.
    EXPECT_EQ(mqtt_messages::topicLevel(QString(200, u'9')).size(), 64);
    // objectId is stricter than topicLevel: the colon, the space and the accented letter each
    // become one underscore, which gives the two at the end.
    EXPECT_EQ(mqtt_messages::objectId(QStringLiteral("AA:BB é")), QStringLiteral("AA_BB__"));
}

struct PrefixCase {
    const char* prefix;
    bool ok;
};

class PrefixTest : public ::testing::TestWithParam<PrefixCase> {};

// The reason must be filled exactly when the prefix is refused, so a caller can show it without a
// second check.
TEST_P(PrefixTest, WildcardsAndEmptyLevelsAreRefused) {
    QString why;
    EXPECT_EQ(mqtt_rules::checkPrefix(QString::fromUtf8(GetParam().prefix), &why), GetParam().ok);
    EXPECT_EQ(why.isEmpty(), GetParam().ok) << why.toStdString();
}

// A slash at the start, at the end or next to another slash makes an empty level, hence the
// refusals of "/korva", "korva/" and "a//b". A single slash between two names is fine.
INSTANTIATE_TEST_SUITE_P(Prefixes, PrefixTest,
                         ::testing::Values(PrefixCase{"korva", true},
                                           PrefixCase{"lab/bench-2", true}, PrefixCase{"", false},
                                           PrefixCase{"a/+/b", false}, PrefixCase{"#", false},
                                           PrefixCase{"/korva", false}, PrefixCase{"korva/", false},
                                           PrefixCase{"a//b", false},
                                           PrefixCase{"tab\there", false}),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(MqttMessages, PrefixLengthIsBounded) {
    // The limit itself is still allowed and one character more is not. This call also passes no
    // place for the reason.
    EXPECT_TRUE(mqtt_rules::checkPrefix(QString(mqtt_rules::kMaxPrefixLength, u'p'), nullptr));
    QString why;
    EXPECT_FALSE(mqtt_rules::checkPrefix(QString(mqtt_rules::kMaxPrefixLength + 1, u'p'), &why));
    EXPECT_TRUE(why.contains(QStringLiteral("longer"))) << why.toStdString();
}

TEST(MqttMessages, ReadingPayloadHoldsTheReadingUnderTheOneSchema) {
    Reading reading;
    reading.run = 2;
    reading.sequence = 17;
    reading.utcMs = 1'797'344'860'777; // 2026-12-15T14:27:40.777Z
    reading.elapsedMs = 513;
    reading.payload = QStringLiteral("5905.275");
    // The three numbers fit together, 5905.275 x 2 = 11810.55, but the test sets each by hand; raw
    // and corrected power must land in their own fields and not be swapped.
    reading.rawMw = 5905.275;
    reading.correctionFactor = 2;
    reading.powerMw = 11810.55;
    reading.wavelengthNm = 450;
    const QByteArray payload = mqtt_messages::readingPayload(reading);
    // value() gives Undefined for an absent key, and isNull() is false for that. The check of the
    // range below therefore needs the key to be present with a JSON null.
    const QJsonObject object = QJsonDocument::fromJson(payload).object();
    EXPECT_EQ(object.value(QStringLiteral("time_utc")).toString(),
              QStringLiteral("2026-12-15T14:27:40.777Z"));
    // Milliseconds become seconds: 513 / 1000 = 0.513.
    EXPECT_DOUBLE_EQ(object.value(QStringLiteral("elapsed_s")).toDouble(), 0.513);
    EXPECT_DOUBLE_EQ(object.value(QStringLiteral("power_mW")).toDouble(), 11810.55);
    EXPECT_DOUBLE_EQ(object.value(QStringLiteral("power_raw_mW")).toDouble(), 5905.275);
    EXPECT_DOUBLE_EQ(object.value(QStringLiteral("correction_factor")).toDouble(), 2.0);
    // Not known yet: null, never "".
    EXPECT_TRUE(object.value(QStringLiteral("range")).isNull());
    EXPECT_EQ(object.value(QStringLiteral("wavelength_nm")).toInt(), 450);
    EXPECT_EQ(object.value(QStringLiteral("run")).toInteger(), 2);
    EXPECT_EQ(object.value(QStringLiteral("sequence")).toInteger(), 17);
    // The payload is one line of compact JSON; the indented form of QJsonDocument would contain
    // line breaks.
    EXPECT_FALSE(payload.contains('\n'));
}

// Host and port are compared only for the accepted rows; in the refused ones they are fillers.
struct AddressCase {
    const char* text;
    bool ok;
    const char* host;
    // 0 means that the text named no port; the port is then chosen by MqttOptions::effectivePort.
    int port;
};

class BrokerAddressTest : public ::testing::TestWithParam<AddressCase> {};

TEST_P(BrokerAddressTest, HostAndPortOrARefusal) {
    MqttOptions options;
    QString why;
    const AddressCase& c = GetParam();
    ASSERT_EQ(mqtt_settings::parseBrokerAddress(QString::fromUtf8(c.text), options, &why), c.ok)
        << why.toStdString();
    if (c.ok) {
        EXPECT_EQ(options.host, QString::fromUtf8(c.host));
        EXPECT_EQ(options.port, c.port);
    } else {
        // The reason must quote the refused text, so the user sees which address was meant.
        EXPECT_TRUE(why.contains(QString::fromUtf8(c.text))) << why.toStdString();
    }
}

// An IPv6 address has colons of its own, so it needs brackets to tell them from the one before the
// port: "[::1]:8883" is split into ::1 and 8883, while a bare "::1" is refused. Ports outside 1 to
// 65535, a colon without a port, a blank inside the host and a URL scheme are refused as well.
INSTANTIATE_TEST_SUITE_P(
    Addresses, BrokerAddressTest,
    ::testing::Values(AddressCase{"broker.lab", true, "broker.lab", 0},
                      AddressCase{"10.0.0.5:1884", true, "10.0.0.5", 1884},
                      AddressCase{"[::1]:8883", true, "::1", 8883},
                      AddressCase{"[::1]", true, "::1", 0}, AddressCase{"", false, "", 0},
                      AddressCase{"host:", false, "", 0}, AddressCase{"host:0", false, "", 0},
                      AddressCase{"host:70000", false, "", 0}, AddressCase{"::1", false, "", 0},
                      AddressCase{"a b", false, "", 0}, AddressCase{"mqtt://host", false, "", 0}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(MqttOptions, UsualPortFollowsTls) {
    MqttOptions options;
    EXPECT_EQ(options.effectivePort(), 1883);
    options.tls = true;
    EXPECT_EQ(options.effectivePort(), 8883);
    // TLS is still on here, so a port that was set explicitly wins over both usual ones.
    options.port = 1999;
    EXPECT_EQ(options.effectivePort(), 1999);
}

// Each test gets its own temporary directory, which is removed with the fixture.
class SecretFileTest : public ::testing::Test {
protected:
    // The name is the same at each call, so a second write() in a test replaces the first file.
    // EXPECT_TRUE is used because the ASSERT macros only work in functions that return void.
    QString write(const QByteArray& bytes, QFile::Permissions permissions) {
        const QString path = dir.filePath(QStringLiteral("secret"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        file.close();
        // The mode is set explicitly after writing, so the umask of the machine running the tests
        // has no influence on the result.
        file.setPermissions(permissions);
        return path;
    }
    QTemporaryDir dir;
    static constexpr QFile::Permissions kOwnerOnly = QFile::ReadOwner | QFile::WriteOwner;
};

TEST_F(SecretFileTest, RefusesAnEmptyFirstLine) {
    QString why;
    EXPECT_FALSE(readSecretFile(write("", kOwnerOnly), &why));
    EXPECT_TRUE(why.contains(QStringLiteral("no password"))) << why.toStdString();
    // A password on the second line does not count: the reader must not skip ahead to the first
    // line with text.
    EXPECT_FALSE(readSecretFile(write("\nsecond\n", kOwnerOnly), &why));
}

TEST_F(SecretFileTest, RefusesAnotherUsersFile) {
    // chown to another user needs root. Root can also open the file whatever its mode, so the
    // refusal must come from the check of the owner and not from a failed open.
    if (::getuid() != 0)
        GTEST_SKIP() << "only the administrator can give a file to another user";
    const QString path = write("s3cret\n", kOwnerOnly);
    ASSERT_EQ(::chown(QFile::encodeName(path).constData(), 65534, 65534), 0);
    QString why;
    EXPECT_FALSE(readSecretFile(path, &why));
    EXPECT_TRUE(why.contains(QStringLiteral("another user"))) << why.toStdString();
}

TEST_F(SecretFileTest, OwnerOnlyFileGivesItsFirstLine) {
    QString why;
    // The carriage return of a Windows line end must not become part of the password, and the
    // second line is ignored.
    const auto secret = readSecretFile(write("s3cret\r\nignored\n", kOwnerOnly), &why);
    ASSERT_TRUE(secret) << why.toStdString();
    EXPECT_EQ(*secret, QStringLiteral("s3cret"));
}

TEST_F(SecretFileTest, RefusesWhatOthersMayReadOrALinkOrAHugeFile) {
    QString why;
    EXPECT_FALSE(readSecretFile(write("x", kOwnerOnly | QFile::ReadGroup), &why));
    EXPECT_TRUE(why.contains(QStringLiteral("chmod 600")));
    EXPECT_FALSE(readSecretFile(write("x", kOwnerOnly | QFile::ReadOther), &why));
    // The target alone has the right mode and owner, so the link is the only thing left to refuse.
    const QString target = write("x", kOwnerOnly);
    const QString link = dir.filePath(QStringLiteral("link"));
    ASSERT_TRUE(QFile::link(target, link));
    EXPECT_FALSE(readSecretFile(link, &why));
    EXPECT_TRUE(why.contains(QStringLiteral("symbolic link")));
    EXPECT_FALSE(readSecretFile(dir.path(), &why));
    EXPECT_FALSE(readSecretFile(dir.filePath(QStringLiteral("absent")), &why));
    // Mode and owner are right here too; 5000 bytes are refused for their size.
    EXPECT_FALSE(readSecretFile(write(QByteArray(5000, 'x'), kOwnerOnly), &why));
}
