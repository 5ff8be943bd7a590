#pragma once
// The program on fakes (tests/support/program_on_fakes.h) for widget tests: screens are built with
// its services, and the commands they send are recorded.
#include "global.h"
#include "l10n.h"
#include "main_window.h"
#include "screen_registry.h"
#include "screens/chart_page.h"
#include "screens/home_colors.h"
#include "screens/home_page.h"
#include "screens/screens.h"
#include "test_services.h"
#include "widgets/measurement_widgets.h"

#include <QApplication>
#include <QLabel>
#include <QStringList>
#include <gtest/gtest.h>
#include <memory>

namespace uitest {

class UiFixture : public ::testing::Test {
protected:
    void SetUp() override {
        S::resetForTests();
        S::load(QStringLiteral("en"));
        resetHomeColors();
        ASSERT_TRUE(program.dir.isValid());
    }

    void TearDown() override {
        screen.reset();
        ScreenRegistry::reset();
        // Later suites expect English texts.
        S::load(QStringLiteral("en"));
        Global::reset();
        resetHomeColors();
    }

    [[nodiscard]] Services services() { return servicesOf(program, files); }
    // The window's screen factory, building screens with services().
    [[nodiscard]] MainWindow::ScreenFactory screenFactory() {
        return [services = services()](int index, QWidget* parent) {
            return makeScreen(index, services, parent);
        };
    }

    // Builds page `index` through the factory as a window of `size`, shows it and lays it out.
    // The navigation bar would have set the page index before the page change.
    ScreenFrame& showPage(int index, QSize size = QSize(1152, 864)) {
        screen.reset();
        Global::currentPageIndex = index;
        screen.reset(makeScreen(index, services(), nullptr));
        screen->resize(size);
        screen->show();
        QApplication::processEvents();
        return *screen;
    }
    HomePage& showHome(QSize size = QSize(1152, 864)) {
        return *qobject_cast<HomePage*>(&showPage(HomePageIndex, size));
    }
    Chart& showChart(QSize size = QSize(1152, 864)) {
        return *qobject_cast<Chart*>(&showPage(ChartPageIndex, size));
    }

    // Lets the showing screen's frames end, with every refresh asked within them: the window
    // shows a reading within two frames of its arrival.
    void endFrames() { clock.advance(2 * kScreenFrameMilliseconds); }
    // A notification from the meter as the window shows it a moment later.
    void feedMeter(const QByteArray& bytes) {
        data->update(bytes);
        endFrames();
    }

    // The command texts written to the meter, without their CR LF.
    [[nodiscard]] QStringList sentCommands() const { return program.sentCommands(); }

    ProgramOnFakes program;
    FakeUserFiles files;
    // Short names for the parts the tests use most.
    MemoryStore& store = program.store;
    ManualClock& clock = program.clock;
    RecordingNotifier& notifier = program.notifier;
    FakeCentral* const central = &program.central;
    Data*& data = program.data;
    BleManager*& bleManager = program.bleManager;
    QList<QByteArray>& written = program.written;
    QString& writeError = program.writeError; // what every write answers; empty: written
    std::unique_ptr<ScreenFrame> screen;
};

// The parts both measuring screens have, whichever screen it is.
[[nodiscard]] inline ActionButtons* actionsOf(ScreenFrame& frame) {
    if (auto* home = qobject_cast<HomePage*>(&frame))
        return home->actions();
    return qobject_cast<Chart*>(&frame)->actions();
}
[[nodiscard]] inline StatisticsLine* statisticsOf(ScreenFrame& frame) {
    if (auto* home = qobject_cast<HomePage*>(&frame))
        return home->statistics();
    return qobject_cast<Chart*>(&frame)->statistics();
}
[[nodiscard]] inline PowerProgress* progressOf(ScreenFrame& frame) {
    if (auto* home = qobject_cast<HomePage*>(&frame))
        return home->progress();
    return qobject_cast<Chart*>(&frame)->progress();
}

// A widget under `root` by its accessible name, or nullptr.
[[nodiscard]] inline QWidget* findByName(QWidget* root, const QString& name) {
    for (QWidget* widget : root->findChildren<QWidget*>())
        if (widget->accessibleName() == name)
            return widget;
    return nullptr;
}
[[nodiscard]] inline QLabel* labelByName(QWidget* root, const QString& name) {
    return qobject_cast<QLabel*>(findByName(root, name));
}

// The page names for test-case names.
[[nodiscard]] inline std::string pageName(int index) {
    return index == HomePageIndex     ? "Home"
           : index == ChartPageIndex  ? "Chart"
           : index == TuningPageIndex ? "Tuning"
                                      : "Page";
}

} // namespace uitest
