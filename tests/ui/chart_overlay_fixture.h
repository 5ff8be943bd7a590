#pragma once
// The chart screen of a run with several meters: the program's first meter (fed straight into
// its record) and up to three added ones on the scripted central, each reading its own power.
#include "ble_central.h"
#include "meter_set.h"
#include "reconnector.h"
#include "ui_fixture.h"

#include <array>
#include <initializer_list>
#include <memory>

namespace uitest {

class ChartOverlayFixture : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        for (qsizetype i = 1; i < addresses().size(); ++i)
            central->addDevice(FakeCentral::meter(addresses()[i]));
        meters = std::make_unique<MeterSet>(
            *program.core, InstrumentPorts{clock, store, *central, notifier},
            InstrumentCore::Places{program.dir.path(), QStringLiteral("test")});
        program.storage->createPointDataFile(); // the first meter's run starts
        data->update("RA0\r\n");
    }
    void TearDown() override {
        screen.reset();
        meters.reset();
        UiFixture::TearDown();
    }

    [[nodiscard]] static const QStringList& addresses() {
        static const QStringList list = {
            QStringLiteral("C8:47:8C:00:00:01"), QStringLiteral("C8:47:8C:00:00:02"),
            QStringLiteral("C8:47:8C:00:00:03"), QStringLiteral("C8:47:8C:00:00:04")};
        return list;
    }

    // The run's first meter and `count - 1` added ones, connected and on range 0.
    void addMeters(int count) {
        for (int i = 1; i < count; ++i)
            ASSERT_EQ(meters->add(addresses()[i]), MeterSet::AddResult::Added);
        clock.advance(400);
        for (int i = 1; i < count; ++i) {
            ASSERT_TRUE(meters->display(i).isConnected) << "meter " << i;
            central->notify(addresses()[i], kMeterCharacteristicUuid, "RA0\r\n");
        }
    }
    // `count` readings of every meter in `which`, 100 ms apart, each at meterPower.
    void feed(std::initializer_list<int> which, int count) {
        for (int n = 0; n < count; ++n) {
            for (const int meter : which) {
                const QByteArray line =
                    "PO" + QByteArray::number(meterPower[meter], 'f', 2) + "\r\n";
                if (meter == 0)
                    data->update(line);
                else
                    central->notify(addresses()[meter], kMeterCharacteristicUuid, line);
            }
            clock.advance(100);
        }
    }

    // The chart screen on services that hold the set of meters.
    Chart& showOverlayChart(QSize size = QSize(1152, 864)) {
        screen.reset();
        Global::currentPageIndex = ChartPageIndex;
        Services withMeters = services();
        withMeters.meters = meters.get();
        screen.reset(makeScreen(ChartPageIndex, withMeters, nullptr));
        screen->resize(size);
        screen->show();
        QApplication::processEvents();
        return *qobject_cast<Chart*>(screen.get());
    }

    std::unique_ptr<MeterSet> meters;
    // What each meter reads, in mW.
    std::array<double, 4> meterPower = {7.3, 37.7, 23.1, 2.9};
};

} // namespace uitest
