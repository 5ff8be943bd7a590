// The SCPI switch: the command line and the saved settings start the server, a taken port
// leaves a console line and the program runs on, and the Device screen's changes are saved.
#include "console_capture.h"
#include "scpi_fixture.h"
#include "scpi_server.h"
#include "scpi_switch.h"
#include "settings.h"

#include <QTcpServer>

namespace {

class ScpiSwitchTest : public ::testing::Test {
protected:
    // A port that is free now: the kernel's pick, given back.
    static quint16 freePort() {
        QTcpServer probe;
        EXPECT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        return probe.serverPort();
    }

    ScpiSessionFixture scpi;
    ScpiServer server{scpi.instruments};
    Settings settings{scpi.program.store};
};

TEST_F(ScpiSwitchTest, StaysOffUnlessAskedFor) {
    ScpiSwitch scpiSwitch(server, scpi.program.store, {});
    scpiSwitch.startAtLaunch();
    EXPECT_FALSE(server.isListening());
    EXPECT_EQ(scpiSwitch.state().port, 5025);
    EXPECT_FALSE(scpiSwitch.state().enabled);
}

TEST_F(ScpiSwitchTest, SavedSwitchStartsOnTheSavedPort) {
    const quint16 port = freePort();
    ASSERT_TRUE(settings.set(settings::scpiEnabled, true));
    ASSERT_TRUE(settings.set(settings::scpiPort, int(port)));
    ScpiSwitch scpiSwitch(server, scpi.program.store, {});
    scpiSwitch.startAtLaunch();
    ASSERT_TRUE(server.isListening());
    EXPECT_EQ(server.port(), port);
    EXPECT_EQ(scpiSwitch.state().address, QStringLiteral("127.0.0.1"));
}

TEST_F(ScpiSwitchTest, TakenPortLeavesAConsoleLineAndRunsOn) {
    QTcpServer holder;
    ASSERT_TRUE(holder.listen(QHostAddress::LocalHost, 0));
    ConsoleCapture console;
    ScpiSwitch scpiSwitch(server, scpi.program.store, {holder.serverPort(), {}, {}});
    scpiSwitch.startAtLaunch();
    EXPECT_FALSE(server.isListening());
    EXPECT_TRUE(scpiSwitch.state().failed);
    EXPECT_TRUE(console.contains(QStringLiteral("korva.scpi: SCPI cannot listen on 127.0.0.1 "
                                                "port %1")
                                     .arg(holder.serverPort())));
    // The screen tries another port at once.
    const quint16 other = freePort();
    EXPECT_TRUE(scpiSwitch.setEnabled(true, other));
    EXPECT_EQ(server.port(), other);
    EXPECT_FALSE(scpiSwitch.state().failed);
}

TEST_F(ScpiSwitchTest, ScreenChangesAreSaved) {
    ScpiSwitch scpiSwitch(server, scpi.program.store, {});
    const quint16 port = freePort();
    EXPECT_TRUE(scpiSwitch.setEnabled(true, port));
    EXPECT_TRUE(settings.value(settings::scpiEnabled));
    EXPECT_EQ(settings.value(settings::scpiPort), port);
    EXPECT_TRUE(scpiSwitch.setEnabled(false, port));
    EXPECT_FALSE(server.isListening());
    EXPECT_FALSE(settings.value(settings::scpiEnabled));
}

} // namespace
