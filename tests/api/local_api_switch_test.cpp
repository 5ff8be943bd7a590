// The local API switched from the device screen while the program runs: started, moved,
// stopped, a taken port, a token changed under running clients, and the command line's choice.
#include "api_fixture.h"
#include "api_settings.h"
#include "local_api_switch.h"
#include "settings_keys.h"

#include <QTcpServer>

namespace {

// A port nobody listens on just now.
quint16 freePort() {
    QTcpServer probe;
    // Port 0 lets the system pick a free one. The probe closes when the function returns, which
    // leaves the port for the caller to listen on.
    probe.listen(QHostAddress(QHostAddress::LocalHost), 0);
    return probe.serverPort();
}

// Replaces the base SetUp without calling it, so the API is not listening when a test begins. The
// link flag is set because the tests send zero commands and expect them to be accepted.
class LocalApiSwitchTest : public ApiFixture {
protected:
    // The switch decides when the API starts.
    void SetUp() override { Global::meter().isConnected = true; }
    // The flag is global and outlives the test, so it is put back for the tests that follow.
    void TearDown() override { Global::meter().isConnected = false; }

    // Shows which token the API holds just now: 202 if this one is accepted, 401 if another is
    // set, 403 if none is. command() would not do, as it sends kToken.
    HttpResult zero(const QString& token) {
        return request("POST", QStringLiteral("/api/v1/zero"), QByteArray(),
                       "Bearer " + token.toUtf8());
    }

    MemoryStore& store = program.store;
};

TEST_F(LocalApiSwitchTest, SwitchedOnMovedAndOffAtOnceAndSaved) {
    LocalApiSwitch apiSwitch(api, store, {});
    // With nothing saved and no command line choice, launching leaves the API off, and the state
    // offers the default port.
    apiSwitch.startAtLaunch();
    EXPECT_FALSE(api.isListening());
    EXPECT_EQ(apiSwitch.state().port, api_settings::kDefaultPort);

    const quint16 first = freePort();
    ASSERT_TRUE(apiSwitch.setEnabled(true, first));
    ApiSwitch::State state = apiSwitch.state();
    EXPECT_TRUE(state.enabled && state.listening && !state.failed);
    EXPECT_EQ(state.address, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(state.port, first);
    EXPECT_EQ(request("GET", QStringLiteral("/api/v1/status")).status, 200);

    const quint16 second = freePort();
    // Switching on while already on, with another port, moves the API there without switching it
    // off first.
    ASSERT_TRUE(apiSwitch.setEnabled(true, second));
    EXPECT_EQ(api.port(), second);
    EXPECT_EQ(request("GET", QStringLiteral("/api/v1/status")).status, 200);
    // The next start listens where the screen left it.
    EXPECT_EQ(api_settings::startOptions(store)->port, second);

    ASSERT_TRUE(apiSwitch.setEnabled(false, second));
    EXPECT_FALSE(api.isListening());
    EXPECT_FALSE(apiSwitch.state().enabled);
    // The port outlasts switching off in the state, while startOptions() is empty, so the next
    // launch would not listen.
    EXPECT_EQ(apiSwitch.state().port, second);
    EXPECT_FALSE(api_settings::startOptions(store).has_value());
}

TEST_F(LocalApiSwitchTest, ATakenPortIsSaidAndAnotherOneWorks) {
    QTcpServer squatter;
    // Holds its port until the test ends, so the API cannot listen there.
    ASSERT_TRUE(squatter.listen(QHostAddress(QHostAddress::LocalHost), 0));
    LocalApiSwitch apiSwitch(api, store, {});
    EXPECT_FALSE(apiSwitch.setEnabled(true, squatter.serverPort()));
    ApiSwitch::State state = apiSwitch.state();
    // enabled tells what was asked for, and listening and failed what came of it. A taken port
    // therefore leaves the switch on but failed, and the next successful start clears the failure.
    EXPECT_TRUE(state.enabled);
    EXPECT_TRUE(state.failed);
    EXPECT_FALSE(state.listening);
    EXPECT_EQ(state.port, squatter.serverPort());

    ASSERT_TRUE(apiSwitch.setEnabled(true, freePort()));
    EXPECT_FALSE(apiSwitch.state().failed);
    EXPECT_TRUE(apiSwitch.state().listening);
}

TEST_F(LocalApiSwitchTest, ANewTokenAppliesAtOnceAndKeepsTheStream) {
    LocalApiSwitch apiSwitch(api, store, {});
    ASSERT_TRUE(apiSwitch.setEnabled(true, freePort()));
    // No token has been set yet, so a command is refused whatever token it brings.
    EXPECT_EQ(zero(QStringLiteral("first")).status, 403);

    // Stays connected through the three token changes below; a restart of the API would cut it
    // off.
    StreamClient client(url(QStringLiteral("/api/v1/stream"), QStringLiteral("ws")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return api.streamClients() == 1; }, 5000));

    ASSERT_TRUE(apiSwitch.setToken(QStringLiteral("first")));
    EXPECT_TRUE(apiSwitch.state().hasToken);
    EXPECT_EQ(zero(QStringLiteral("first")).status, 202);
    // Only the hash is kept.
    EXPECT_EQ(store.read(settings::kApiTokenHash),
              QString::fromLatin1(api_token::hash(QStringLiteral("first"))));

    ASSERT_TRUE(apiSwitch.setToken(QStringLiteral("second")));
    EXPECT_EQ(zero(QStringLiteral("first")).status, 401);
    EXPECT_EQ(zero(QStringLiteral("second")).status, 202);

    // An empty token removes the saved hash, and commands are forbidden again instead of being
    // open to anyone.
    ASSERT_TRUE(apiSwitch.setToken(QString()));
    EXPECT_FALSE(apiSwitch.state().hasToken);
    EXPECT_EQ(zero(QStringLiteral("second")).status, 403);
    EXPECT_FALSE(store.read(settings::kApiTokenHash).has_value());

    // The stream client saw no restart.
    EXPECT_EQ(api.streamClients(), 1);
    reading(QStringLiteral("1.50"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return client.readings() == 1; }, 5000));
}

TEST_F(LocalApiSwitchTest, TheCommandLineStartsItWithItsTokenAndSavesNothing) {
    // A different token is saved first, so the answers below show which of the two counts: "typed"
    // is accepted and "saved" is refused.
    ASSERT_TRUE(api_settings::saveToken(store, QStringLiteral("saved")));
    LocalApiSwitch::CommandLine commandLine;
    commandLine.port = freePort();
    commandLine.tokenHash = api_token::hash(QStringLiteral("typed"));
    LocalApiSwitch apiSwitch(api, store, commandLine);
    apiSwitch.startAtLaunch();
    ASSERT_TRUE(api.isListening());
    EXPECT_EQ(api.port(), *commandLine.port);
    EXPECT_TRUE(apiSwitch.state().enabled);
    EXPECT_EQ(zero(QStringLiteral("typed")).status, 202);
    EXPECT_EQ(zero(QStringLiteral("saved")).status, 401);
    // The switch was not written to the store, so a later start without these arguments is not
    // turned on by this run.
    EXPECT_FALSE(store.read(settings::kApiEnabled).has_value());
}

TEST_F(LocalApiSwitchTest, TheSavedSwitchStartsItWithTheSavedToken) {
    const quint16 port = freePort();
    // Port and token are saved separately, and startAtLaunch() has to pick up both, as the empty
    // command line makes no choice.
    ASSERT_TRUE(api_settings::saveSwitch(store, true, port));
    ASSERT_TRUE(api_settings::saveToken(store, QStringLiteral("saved")));
    LocalApiSwitch apiSwitch(api, store, {});
    apiSwitch.startAtLaunch();
    ASSERT_TRUE(api.isListening());
    EXPECT_EQ(api.port(), port);
    EXPECT_EQ(zero(QStringLiteral("saved")).status, 202);
}

} // namespace
