#pragma once
// The program's singletons on fakes, for widget tests: a measurement record on a temporary
// recording directory, an in-memory settings store, a manual clock, a scripted central, the link
// manager, command helpers whose writes are recorded, and a recording notifier.
#include "ble_manage.h"
#include "chart_page.h"
#include "command_helpers.h"
#include "data_process.h"
#include "fake_central.h"
#include "files.h"
#include "global.h"
#include "home.h"
#include "home_colors.h"
#include "home_page.h"
#include "l10n.h"
#include "manual_clock.h"
#include "measurement_widgets.h"
#include "memory_store.h"
#include "notifier.h"
#include "screen_registry.h"
#include "screens.h"

#include <QApplication>
#include <QLabel>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace uitest {

class RecordingNotifier final : public Notifier {
public:
    void show(const QString& document) override { documents.append(document); }
    QStringList documents;
};

class UiFixture : public ::testing::Test {
protected:
    void SetUp() override {
        S::resetForTests();
        S::load(QStringLiteral("en"));
        Global::reset();
        resetHomeColors();
        ScreenRegistry::reset();
        ScreenRegistry::setTimers(&clock);
        ASSERT_TRUE(dir.isValid());
        storage = std::make_unique<DataStorage>(dir.path());
        data = std::make_unique<Data>(*storage, store, clock);
        central = std::make_unique<FakeCentral>(clock);
        bleManager = std::make_unique<BleManager>(*central, *data, *storage, clock, notifier);
        commands = std::make_unique<Commands>(
            *data, clock, notifier,
            [this](const QByteArray& bytes, std::function<void(const QString&)> done) {
                written.append(bytes);
                done(writeError);
            });
        data->setDelayedSender(
            [this](const QString& text, int ms) { commands->sendStringDelay(text, ms); });
        home::data = data.get();
        home::dataStorage = storage.get();
        home::bleManager = bleManager.get();
        home::commands = commands.get();
        home::store = &store;
        home::timers = &clock;
    }

    void TearDown() override {
        screen.reset();
        home::data = nullptr;
        home::dataStorage = nullptr;
        home::bleManager = nullptr;
        home::commands = nullptr;
        home::store = nullptr;
        home::timers = nullptr;
        ScreenRegistry::reset();
        // Later suites expect English texts.
        S::load(QStringLiteral("en"));
        Global::reset();
        resetHomeColors();
    }

    // Builds page `index` through the factory as a window of `size`, shows it and lays it out.
    // The navigation bar would have set the page index before the page change.
    ScreenFrame& showPage(int index, QSize size = QSize(1152, 864)) {
        screen.reset();
        Global::currentPageIndex = index;
        screen.reset(makeScreen(index, nullptr));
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

    // The command texts written to the meter, without their CR LF.
    [[nodiscard]] QStringList sentCommands() const {
        QStringList texts;
        for (const QByteArray& frame : written)
            texts.append(QString::fromUtf8(frame.chopped(2)));
        return texts;
    }

    QTemporaryDir dir;
    MemoryStore store;
    ManualClock clock;
    RecordingNotifier notifier;
    std::unique_ptr<DataStorage> storage;
    std::unique_ptr<Data> data;
    std::unique_ptr<FakeCentral> central;
    std::unique_ptr<BleManager> bleManager;
    std::unique_ptr<Commands> commands;
    QList<QByteArray> written;
    QString writeError; // what every write answers; empty: written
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
    return index == HomePageIndex ? "Home" : index == ChartPageIndex ? "Chart" : "Page";
}

} // namespace uitest
