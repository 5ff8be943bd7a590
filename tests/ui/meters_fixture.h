#pragma once
// Screens over several meters: a MeterSet over the program on fakes, whose added meters are
// scripted devices of the same fake central, and the screens built with it in their services.
#include "derived_channels.h"
#include "meter_set.h"
#include "settings_screens_fixture.h"

#include <QStringList>
#include <memory>

namespace uitest {

inline const QStringList kMeterAddresses = {
    QStringLiteral("C8:47:8C:00:12:34"), QStringLiteral("C8:47:8C:00:00:02"),
    QStringLiteral("C8:47:8C:00:00:03"), QStringLiteral("C8:47:8C:00:00:04")};

class MetersFixture : public SettingsScreensFixture {
protected:
    void SetUp() override {
        SettingsScreensFixture::SetUp();
        for (qsizetype i = 1; i < kMeterAddresses.size(); ++i)
            central->addDevice(FakeCentral::meter(kMeterAddresses[i]));
        meters = std::make_unique<MeterSet>(
            *program.core, InstrumentPorts{clock, store, *central, notifier},
            InstrumentCore::Places{program.dir.path(), QStringLiteral("test")});
        derived = std::make_unique<DerivedChannels>(*meters, clock, QStringLiteral("test"));
    }
    void TearDown() override {
        screen.reset();
        window.reset();
        derived.reset();
        meters.reset();
        SettingsScreensFixture::TearDown();
    }

    [[nodiscard]] Services meterServices() {
        Services withMeters = services();
        withMeters.meters = meters.get();
        withMeters.derived = derived.get();
        return withMeters;
    }
    // The services of the shown meter, as the program rebuilds its screens with them when the
    // user picks another meter.
    [[nodiscard]] Services shownMeterServices() {
        if (meters->shown() == 0)
            return meterServices();
        InstrumentCore& core = meters->core(meters->shown());
        return Services{core.data(),
                        core.bleManager(),
                        core.bleManager().commands(),
                        core.controls(),
                        core.figures(),
                        store,
                        clock,
                        *program.passwordChecker,
                        core.sessionLog(),
                        core.liveSeries(),
                        program.apiSwitch,
                        program.scpiSwitch,
                        program.mqttSwitch,
                        files,
                        nullptr,
                        nullptr,
                        meters.get(),
                        derived.get()};
    }
    // Adds meters until the set holds `count`, and lets them connect.
    void holdMeters(int count) {
        while (meters->count() < count)
            ASSERT_EQ(meters->add(kMeterAddresses[meters->count()]), MeterSet::AddResult::Added);
        clock.advance(400);
    }
    // A notification of added meter `index` as the window shows it a moment later.
    void feedMeter(int index, const QByteArray& bytes) {
        central->notify(kMeterAddresses[index], kMeterCharacteristicUuid, bytes);
        endFrames();
    }

    // Page `index` built with the meters, as a window of `size`.
    ScreenFrame& showMetersPage(int index, QSize size = QSize(1152, 864)) {
        screen.reset();
        Global::currentPageIndex = index;
        screen.reset(makeScreen(index, meterServices(), nullptr));
        screen->resize(size);
        screen->show();
        QApplication::processEvents();
        return *screen;
    }
    // The program's window over the meters, showing page `index`.
    ScreenFrame& showMetersWindow(int index, QSize size = QSize(1152, 864)) {
        screen.reset();
        window = std::make_unique<MainWindow>(
            [services = shownMeterServices()](int page, QWidget* parent) {
                return makeScreen(page, services, parent);
            },
            files);
        window->resize(size);
        window->show();
        Global::currentPageIndex = index;
        window->showPage(index);
        QApplication::processEvents();
        return *window->currentScreen();
    }

    std::unique_ptr<MeterSet> meters;
    std::unique_ptr<DerivedChannels> derived;
};

} // namespace uitest
