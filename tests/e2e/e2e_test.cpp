// The whole program with the built-in meter: press Connect as a user would and watch the
// reading, the connect label and the recording file.
#include "application.h"
#include "ble_manage.h"
#include "data_process.h"
#include "files.h"
#include "global.h"
#include "main_window.h"
#include "screens/screen_frame.h"
#include "theme.h"
#include "widgets/connect_button.h"

#include <QApplication>
#include <QFile>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {
class EndToEnd : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Settings and data of this run stay in a directory of its own.
        static QTemporaryDir home;
        qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
        qputenv("XDG_DATA_HOME", (home.path() + "/data").toUtf8());
        QStandardPaths::setTestModeEnabled(false);
        Theme::apply(*qApp);
    }
    QByteArray recording() const {
        QFile file(app->dataStorage().filePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        app = std::make_unique<Application>(Application::Options{true, dir.path()});
        app->show();
    }
    QTemporaryDir dir;
    std::unique_ptr<Application> app;
};

TEST_F(EndToEnd, ConnectingTheBuiltInMeterShowsAndRecordsReadings) {
    ScreenFrame* home = app->window().currentScreen();
    ASSERT_NE(home, nullptr);
    ConnectButton* connect = home->connectButton();
    EXPECT_EQ(connect->label(), QStringLiteral("NoConn"));
    QTest::mouseClick(connect, Qt::LeftButton);

    // Scan, connect, 200 ms subscription: readings start within a few seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Global::meter().isConnected; }, 10000));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return connect->label() == QStringLiteral("Conned"); }, 10000))
        << connect->label().toStdString();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return Global::meter().powerDisplay != QStringLiteral("---- "); }, 10000));
    const QString first = Global::meter().powerDisplay;
    ASSERT_TRUE(QTest::qWaitFor([&] { return Global::meter().powerDisplay != first; }, 5000));

    // The identity arrives from the queries 4 s after the subscription.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return app->data().model == QStringLiteral("RZA-20H"); }, 10000))
        << app->data().model.toStdString();

    // The recording grows in whole blocks of ten values.
    ASSERT_TRUE(QTest::qWaitFor([&] { return recording().count(',') >= 20; }, 10000));
    const QByteArray content = recording();
    EXPECT_EQ(content.count(',') % 10, 0) << content.constData();

    // Disconnect from the same button.
    QTest::mouseClick(home->connectButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return home->connectButton()->label() == QStringLiteral("NoConn"); }, 5000))
        << home->connectButton()->label().toStdString();
    EXPECT_FALSE(Global::meter().isConnected);
}
} // namespace
