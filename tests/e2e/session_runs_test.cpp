// The whole program with the built-in meter at 100 readings/s: connect, a link loss, a
// reconnection, Clear and the end of the program. Every reading the meter sent is in the session
// logs, in order, exactly once, each run in a file of its own that closes with its energy.
#include "application.h"
#include "controls.h"
#include "data_process.h"
#include "global.h"
#include "main_window.h"
#include "screens/home_page.h"
#include "services.h"
#include "session_log.h"
#include "simulated_meter.h"
#include "stability_test.h"
#include "theme.h"
#include "widgets/connect_button.h"
#include "widgets/measurement_widgets.h"

#include <QApplication>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {
// The power payloads of the meter's notifications, cut into lines as the program cuts them: a
// line left unfinished when the link ends is no reading.
class SentReadings {
public:
    explicit SentReadings(BleCentral& central) {
        QObject::connect(&central, &BleCentral::valueChanged,
                         [this](const QString&, const QString&, const QByteArray& bytes) {
                             m_pending += bytes;
                             qsizetype end;
                             while ((end = m_pending.indexOf('\n')) >= 0) {
                                 const QByteArray line = m_pending.left(end).trimmed();
                                 m_pending.remove(0, end + 1);
                                 if (line.startsWith("PO"))
                                     payloads << line.mid(2);
                             }
                         });
        QObject::connect(&central, &BleCentral::connectionStateChanged,
                         [this](const QString&, bool connected) {
                             if (!connected)
                                 m_pending.clear();
                         });
    }
    QList<QByteArray> payloads;

private:
    QByteArray m_pending;
};

struct SessionFile {
    QString name;
    QList<QByteArray> payloads;
    qsizetype headerRows = 0;
    QByteArray lastLine;
};

QList<SessionFile> readRuns(const QString& folder) {
    QList<SessionFile> runs;
    const QDir dir(folder);
    for (const QString& name : dir.entryList({QStringLiteral("*.csv")}, QDir::Files, QDir::Name)) {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        SessionFile run{name, {}, 0, {}};
        for (const QByteArray& line : file.readAll().split('\n')) {
            if (!line.isEmpty())
                run.lastLine = line;
            if (line.startsWith("time_utc,"))
                ++run.headerRows;
            else if (!line.isEmpty() && !line.startsWith('#'))
                run.payloads << line.split(',').value(2);
        }
        runs << run;
    }
    return runs;
}

class SessionRuns : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        static QTemporaryDir home;
        qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
        qputenv("XDG_DATA_HOME", (home.path() + "/data").toUtf8());
        Theme::apply(*qApp);
    }
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        Global::reset();
        QLoggingCategory::setFilterRules(QStringLiteral("korva.recording.debug=false"));
        Application::Options options;
        options.simulate = true;
        options.dataDirectory = dir.path();
        options.simulatedRate = 100;
        app = std::make_unique<Application>(options);
        sent = std::make_unique<SentReadings>(app->central());
        app->show();
    }
    void TearDown() override { app.reset(); }
    [[nodiscard]] HomePage* home() const {
        return qobject_cast<HomePage*>(app->window().currentScreen());
    }
    void connectAndRecord(int readings) {
        QTest::mouseClick(home()->connectButton(), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([] { return Global::meter().isConnected; }, 15000));
        const qsizetype until = sent->payloads.size() + readings;
        ASSERT_TRUE(QTest::qWaitFor([&] { return sent->payloads.size() >= until; }, 20000));
    }

    QTemporaryDir dir;
    std::unique_ptr<Application> app;
    std::unique_ptr<SentReadings> sent;
};

TEST_F(SessionRuns, EveryReadingIsInTheSessionLogsInOrderOnce) {
    connectAndRecord(150);
    // The meter is carried away: the run ends with the link.
    static_cast<SimulatedMeter&>(app->central()).simulateLinkLoss();
    ASSERT_TRUE(QTest::qWaitFor([] { return !Global::meter().isConnected; }, 5000));
    connectAndRecord(150);
    ASSERT_NE(home(), nullptr);
    // Identity queries have been answered: the file is named after the serial.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !app->data().serialNumber.isEmpty(); }, 15000));
    const QString serial = app->data().serialNumber; // the shutdown's disconnect forgets it
    home()->actions()->button(ActionButtons::Clear)->click();
    const qsizetype afterClear = sent->payloads.size() + 100;
    ASSERT_TRUE(QTest::qWaitFor([&] { return sent->payloads.size() >= afterClear; }, 20000));
    app->shutdown(); // what closing the window does at the end

    const QList<SessionFile> runs = readRuns(app->sessionLog().directory());
    ASSERT_EQ(runs.size(), 3) << "one file for each connection and one after Clear";
    QList<QByteArray> recorded;
    for (const SessionFile& run : runs) {
        EXPECT_EQ(run.headerRows, 1) << run.name.toStdString();
        EXPECT_FALSE(run.payloads.isEmpty()) << run.name.toStdString();
        recorded += run.payloads;
        // Whether the link was lost, Clear was pressed or the program ended, the file closes
        // with the energy of its run.
        const QRegularExpressionMatch closing =
            QRegularExpression(QStringLiteral("^# energy_J: (\\d+\\.\\d{6}) \\(at [-0-9T:.]+Z\\)$"))
                .match(QString::fromLatin1(run.lastLine));
        ASSERT_TRUE(closing.hasMatch())
            << run.name.toStdString() << ": " << run.lastLine.toStdString();
        EXPECT_GT(closing.captured(1).toDouble(), 0.0) << run.name.toStdString();
    }
    // Shutdown ends the last run with what had arrived by then; nothing arrives after it.
    EXPECT_EQ(recorded, sent->payloads);
    EXPECT_TRUE(runs[1].name.endsWith(QLatin1Char('_') + serial + QStringLiteral(".csv")) ||
                runs[2].name.endsWith(QLatin1Char('_') + serial + QStringLiteral(".csv")))
        << runs[1].name.toStdString();
}

TEST_F(SessionRuns, AStabilityTestRunningAtTheEndIsSavedAsStopped) {
    connectAndRecord(50);
    ASSERT_TRUE(app->services().controls.startStabilityTest({0, 600, 0}).done());
    const qsizetype measured = sent->payloads.size() + 100;
    ASSERT_TRUE(QTest::qWaitFor([&] { return sent->payloads.size() >= measured; }, 20000));
    app->shutdown(); // closing the window in the middle of the test

    const QDir folder(app->sessionLog().directory());
    const QStringList reports = folder.entryList({QStringLiteral("*_stability.json")});
    ASSERT_EQ(reports.size(), 1);
    QFile json(folder.filePath(reports.front()));
    ASSERT_TRUE(json.open(QIODevice::ReadOnly));
    const QJsonObject figures = QJsonDocument::fromJson(json.readAll()).object();
    EXPECT_EQ(figures.value(QStringLiteral("end")).toString(), QStringLiteral("stopped"));
    EXPECT_GE(figures.value(QStringLiteral("n")).toInteger(), 100);
    EXPECT_TRUE(folder.exists(QString(reports.front()).replace(".json", ".pdf")));
    const QList<SessionFile> runs = readRuns(folder.path());
    ASSERT_EQ(runs.size(), 1);
    QFile log(folder.filePath(runs.front().name));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains("# command: stability_test=stop"));
}
} // namespace
