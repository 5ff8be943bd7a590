// `--open FILE`: the program shows its window and then the file in a replay window of its own;
// a file that cannot be read is opened anyway and its window says why, without blocking. A
// later start with --open hands the file to the running program in one request line.
#include "application.h"
#include "chart/chart_explorer.h"
#include "global.h"
#include "main_window.h"
#include "replay_window.h"
#include "single_instance.h"
#include "theme.h"

#include <QApplication>
#include <QLabel>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Drives an Application inside the test process and looks for replay windows among Qt's top-level
// widgets, as a user would see them on the screen. Each test gets its own data directory, builds
// the Application from options and calls show() before it expects a window. The LaterStartRequests
// tests need no Application: they check how a path is turned into a request line and back, and
// what a SingleInstance answers over its local socket to a request it cannot take.
class OpenOption : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Static, so the directory outlives this suite: the variables set below stay in the
        // environment and keep pointing at it until the process ends.
        static QTemporaryDir home;
        qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
        qputenv("XDG_DATA_HOME", (home.path() + "/data").toUtf8());
        Theme::apply(*qApp);
    }
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        Global::reset();
    }
    // Replay windows are found as top-level widgets and deleted here before the Application goes,
    // so none is left for the next test's replayWindow() to find.
    void TearDown() override {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (qobject_cast<ReplayWindow*>(widget))
                delete widget;
        app.reset();
    }
    [[nodiscard]] static ReplayWindow* replayWindow() {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* window = qobject_cast<ReplayWindow*>(widget); window && window->isVisible())
                return window;
        return nullptr;
    }

    QTemporaryDir dir;
    // Declared after `dir`, so it is destroyed first should it still be set, while its data
    // directory exists.
    std::unique_ptr<Application> app;
};

TEST_F(OpenOption, AMissingFileOpensAWindowThatSaysWhy) {
    Application::Options options;
    options.simulate = true;
    options.dataDirectory = dir.path();
    options.openFile = dir.filePath(QStringLiteral("no-such-run.csv"));
    app = std::make_unique<Application>(options);
    EXPECT_EQ(replayWindow(), nullptr) << "nothing opens before the main window";
    app->show();
    EXPECT_TRUE(app->window().isVisible());
    ReplayWindow* window = replayWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->path(), options.openFile);
    // Loading goes on after show() returns. qWaitFor keeps the event loop running meanwhile, so
    // its result can reach the window.
    ASSERT_TRUE(QTest::qWaitFor([window] { return !window->isLoading(); }, 10000));
    ASSERT_TRUE(QTest::qWaitFor([window] { return window->message()->isVisible(); }, 2000));
    EXPECT_TRUE(window->message()->text().startsWith(QLatin1String("Line ")))
        << window->message()->text().toStdString();
    EXPECT_FALSE(window->explorer()->isVisible());
}

TEST_F(OpenOption, ALaterStartsFileOpensBesideTheRunningWindow) {
    Application::Options options;
    options.simulate = true;
    options.dataDirectory = dir.path();
    app = std::make_unique<Application>(options);
    app->show();
    ASSERT_EQ(replayWindow(), nullptr);
    // The file is never created: the test asks only for the window and its path, both of which
    // must be there as soon as openReplay returns.
    const QString path = dir.filePath(QStringLiteral("run 2.csv"));
    app->openReplay(path);
    ReplayWindow* window = replayWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->path(), path);
}

// Paths as a later start sends them, and lines that are no request.
TEST(LaterStartRequests, CarryAnyAbsolutePathAndNothingElse) {
    // A request is one line, so a line end inside a path has to be encoded, and then a percent
    // sign that belongs to the path must survive as well. "100%\nline" has the two side by side.
    for (const QString& path :
         {QStringLiteral("/home/lab/run.csv"), QStringLiteral("/tmp/a b/100%\nline.csv"),
          QStringLiteral("/数据/运行 1.csv"), QStringLiteral("/tmp/two\nlines.csv")}) {
        const QByteArray line = SingleInstance::requestFor(path);
        EXPECT_EQ(line.count('\n'), 1) << line.constData();
        EXPECT_TRUE(line.endsWith('\n'));
        EXPECT_EQ(SingleInstance::fileOfRequest(line), path) << line.constData();
    }
    EXPECT_EQ(SingleInstance::requestFor(QString()), QByteArray(SingleInstance::kShowRequest));
    // An optional holding an empty path means "just show the window", while nullopt means the line
    // is no request; callers must keep the two apart.
    EXPECT_EQ(SingleInstance::fileOfRequest(SingleInstance::kShowRequest), QString());
    // Refused in turn: a relative path, no path, a missing line end, an encoded zero byte, a show
    // request without its line end, an unknown word and an empty line.
    for (const char* line : {"korva-laserpower open run.csv\n", "korva-laserpower open \n",
                             "korva-laserpower open /tmp/run.csv", "korva-laserpower open %00\n",
                             "korva-laserpower show", "hello\n", ""})
        EXPECT_EQ(SingleInstance::fileOfRequest(line), std::nullopt) << line;
}

// A request the running program cannot take is answered with a refusal, so the later start can
// say so instead of claiming there was no answer.
TEST(LaterStartRequests, AnUnknownOrOverlongRequestIsRefusedNotIgnored) {
    // The second request has no line end at all, so the answer has to come from its size; waiting
    // for the line to be complete would run into the time limit.
    for (const QByteArray& request :
         {QByteArray("hello\n"), QByteArray(SingleInstance::kMaxRequestBytes + 10, 'a')}) {
        // A new directory for each request, so that claim() finds no earlier claim and returns
        // First both times.
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        SingleInstance running(dir.path());
        ASSERT_EQ(running.claim(), SingleInstance::Claim::First);
        QLocalSocket later;
        later.connectToServer(SingleInstance::socketPath(dir.path()));
        ASSERT_TRUE(later.waitForConnected(3000)) << later.errorString().toStdString();
        later.write(request);
        QByteArray answer;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                // The answer may come in pieces, so it is gathered until its line end. Both ends
                // of the socket live in this thread, and the running side gets to answer only
                // while qWaitFor processes events.
                answer += later.readAll();
                return answer.contains('\n');
            },
            3000))
            << request.size();
        EXPECT_EQ(answer, QByteArray(SingleInstance::kRefusedAnswer)) << request.size();
    }
}
} // namespace
