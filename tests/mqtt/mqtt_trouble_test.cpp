// Every way of not reaching the broker is said, once, on the console and in the Device
// screen's status.
#include "console_capture.h"
#include "mqtt_publisher.h"
#include "mqtt_publishing.h"
#include "program_on_fakes.h"
#include "test_broker.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <gtest/gtest.h>

namespace {
using Kind = MqttPublisher::Trouble::Kind;

enum class Peer {
    Silent,       // takes the TCP connection and never says a word
    PlainForTls,  // a plain MQTT broker, spoken to with TLS
    Nobody,       // nothing listens on the port
    ClosesAtOnce, // takes the connection and closes it
};

struct TroubleCase {
    const char* name;
    Peer peer;
    Kind kind;
    const char* console; // the console line's words
    const char* status;  // the Device screen's status words
    friend void PrintTo(const TroubleCase& c, std::ostream* out) { *out << c.name; }
};

class MqttTroubleTest : public ::testing::TestWithParam<TroubleCase> {
protected:
    void SetUp() override {
        if (!TestBroker::available())
            GTEST_SKIP() << "no mosquitto broker at " KORVA_MOSQUITTO " (scripts/setup --dev)";
        program.data->serialNumber = QStringLiteral("KP-0042");
        options.enabled = true;
        options.host = QStringLiteral("127.0.0.1");
        // Short, so the test does not wait the ten seconds of the program.
        options.connackTimeoutMs = 300;
    }

    ConsoleCapture console;
    ProgramOnFakes program;
    TestBroker broker;
    QTcpServer server;
    QList<QTcpSocket*> accepted;
    MqttOptions options;
};
} // namespace

TEST_P(MqttTroubleTest, SaysWhatIsWrongOnce) {
    const TroubleCase& c = GetParam();
    switch (c.peer) {
    case Peer::Silent:
    case Peer::ClosesAtOnce:
        ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
        QObject::connect(&server, &QTcpServer::newConnection, [&] {
            while (QTcpSocket* socket = server.nextPendingConnection()) {
                if (c.peer == Peer::ClosesAtOnce)
                    socket->close();
                accepted.append(socket);
            }
        });
        options.port = server.serverPort();
        break;
    case Peer::PlainForTls:
        ASSERT_TRUE(broker.start());
        options.port = broker.port();
        options.tls = true;
        break;
    case Peer::Nobody:
        options.port = TestBroker::freePort();
        break;
    }
    MqttPublishing publishing(*program.data, *program.bleManager, program.clock, program.store,
                              options);
    MqttPublisher* publisher = publishing.publisher();
    ASSERT_NE(publisher, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return publisher->trouble().kind == c.kind; }, 10000))
        << "the trouble is " << int(publisher->trouble().kind) << " "
        << publisher->trouble().why.toStdString();
    // A while longer: attempts go on, the words are not said again.
    QTest::qWait(1500);
    EXPECT_EQ(publisher->trouble().kind, c.kind);
    EXPECT_EQ(console.count(QString::fromUtf8(c.console)), 1);
    const QString status = publishing.state().problem;
    EXPECT_TRUE(status.contains(QString::fromUtf8(c.status))) << status.toStdString();
    EXPECT_TRUE(status.contains(QStringLiteral("127.0.0.1:%1").arg(options.port)))
        << status.toStdString();
    EXPECT_FALSE(publishing.state().brokerUp);
}

INSTANTIATE_TEST_SUITE_P(
    Peers, MqttTroubleTest,
    ::testing::Values(TroubleCase{"SilentBroker", Peer::Silent, Kind::NoAnswer,
                                  "accepted the connection but did not answer MQTT",
                                  "accepted the connection but did not answer MQTT"},
                      TroubleCase{"TlsToAPlainBroker", Peer::PlainForTls, Kind::TlsFailed,
                                  "closed the connection during TLS", "broke off TLS"},
                      TroubleCase{"NobodyListens", Peer::Nobody, Kind::NotReached, "is not reached",
                                  "not reached"},
                      TroubleCase{"ClosedBeforeAnswering", Peer::ClosesAtOnce, Kind::ClosedEarly,
                                  "closed the connection without answering MQTT",
                                  "closed without answering MQTT"}),
    [](const auto& info) { return std::string(info.param.name); });
