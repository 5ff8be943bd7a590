// `--open FILE`: the program shows its window and then the file in a replay window of its own;
// a file that cannot be read is opened anyway and its window says why, without blocking.
#include "application.h"
#include "chart/chart_explorer.h"
#include "global.h"
#include "main_window.h"
#include "replay_window.h"
#include "theme.h"

#include <QApplication>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class OpenOption : public ::testing::Test {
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
    }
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
    ASSERT_TRUE(QTest::qWaitFor([window] { return !window->isLoading(); }, 10000));
    ASSERT_TRUE(QTest::qWaitFor([window] { return window->message()->isVisible(); }, 2000));
    EXPECT_TRUE(window->message()->text().startsWith(QLatin1String("Line ")))
        << window->message()->text().toStdString();
    EXPECT_FALSE(window->explorer()->isVisible());
}

} // namespace
