// The program's composition root on fake ports: the window, the measuring core, the local API
// and MQTT exactly as the program builds them, driven by a manual clock and a scripted meter.
#include "application.h"
#include "ble_manage.h"
#include "data_process.h"
#include "fake_central.h"
#include "fake_user_files.h"
#include "global.h"
#include "l10n.h"
#include "live_series.h"
#include "main_window.h"
#include "manual_clock.h"
#include "memory_store.h"
#include "program_on_fakes.h"
#include "reading_figures.h"
#include "recording_notifier.h"
#include "screens/screen_frame.h"
#include "session_log.h"
#include "widgets/connect_button.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {
constexpr auto kAddress = "AA:BB:CC:DD:EE:01";

class CompositionOnFakes : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        central.addDevice(FakeCentral::meter(QString::fromLatin1(kAddress)));
        start({});
    }
    // The program on the fakes, with these command-line choices.
    void start(Application::Options options) {
        app.reset();
        options.dataDirectory = dir.path();
        app = std::make_unique<Application>(
            Instrument::Ports{{clock, store, central, notifier}, checker}, files, options);
        app->show();
    }
    void TearDown() override {
        // The program's end waits for the link to close on an event loop of its own, which the
        // manual clock cannot drive: the meter goes first.
        central.dropLink(QString::fromLatin1(kAddress));
        clock.advance(1000);
        app.reset();
    }

    QTemporaryDir dir;
    ManualClock clock;
    MemoryStore store;
    FakeCentral central{clock};
    RecordingNotifier notifier;
    ClearTextPasswordChecker checker;
    FakeUserFiles files;
    std::unique_ptr<Application> app;
};

TEST_F(CompositionOnFakes, AReadingFromTheMeterReachesEveryPartOnce) {
    QTest::mouseClick(app->window().currentScreen()->connectButton(), Qt::LeftButton);
    clock.advance(1000);
    ASSERT_TRUE(central.advertise(QString::fromLatin1(kAddress), QStringLiteral("KORVA Meter")));
    clock.advance(5000);
    ASSERT_TRUE(Global::meter().isConnected);

    central.notify(QString::fromLatin1(kAddress), kMeterCharacteristicUuid, "RA0\r\n");
    for (const char* power : {"PO12.30\r\n", "PO12.50\r\n"}) {
        central.notify(QString::fromLatin1(kAddress), kMeterCharacteristicUuid, power);
        clock.advance(100);
    }
    EXPECT_EQ(Global::meter().powerDisplay, QStringLiteral("12.50"));
    EXPECT_EQ(app->instrument().liveSeries().series().size(), 2);
    ASSERT_TRUE(app->instrument().figures().peakHold().peak().has_value());
    EXPECT_DOUBLE_EQ(app->instrument().figures().peakHold().peak()->milliwatts, 12.5);

    // The session log is subscribed once: each reading is one row.
    app->instrument().sessionLog().flush();
    const QDir sessions(dir.filePath(QStringLiteral("sessions")));
    const QStringList logs = sessions.entryList(QDir::Files);
    ASSERT_EQ(logs.size(), 1);
    QFile log(sessions.filePath(logs.first()));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    QList<QByteArray> rows;
    for (const QByteArray& line : log.readAll().split('\n'))
        if (!line.isEmpty() && !line.startsWith('#') && !line.startsWith("time_utc"))
            rows << line;
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].split(',').value(2).toDouble(), 12.3);
    EXPECT_EQ(rows[1].split(',').value(2).toDouble(), 12.5);
}
// --api with a port another program holds: the window tells the user and runs on.
TEST_F(CompositionOnFakes, ATakenApiPortIsToldAndTheWindowRunsOn) {
    QTcpServer taken;
    ASSERT_TRUE(taken.listen(QHostAddress::LocalHost));
    Application::Options options;
    options.apiPort = taken.serverPort();
    start(options);
    EXPECT_EQ(notifier.count(S::current().apiNotListening().arg(taken.serverPort())), 1)
        << notifier.messageTexts().join('|').toStdString();
    EXPECT_TRUE(app->window().isVisible());
}
} // namespace
