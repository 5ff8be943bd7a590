#pragma once
// The chart screen on the program's fakes with a run started as at a connection, on range 3 at
// 650 nm, and readings fed one by one 100 ms apart.
#include "ui_fixture.h"

namespace uitest {

class ChartScreenFixture : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        program.storage->createPointDataFile(); // a run starts, as at a connection
        feedLine("RA3");
        feedLine("WA0650");
    }
    void feedLine(const QByteArray& line) { data->update(line + "\r\n"); }
    void feedReadings(int count) {
        for (int i = 0; i < count; ++i) {
            clock.advance(100);
            feedLine("PO12.30");
        }
    }
};

} // namespace uitest
