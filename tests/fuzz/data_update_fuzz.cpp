// Feeds arbitrary notification sequences to the reply decoder and checks, after every
// notification, what the rest of the program relies on: the chart buffer fits its capacity, the
// statistics stay numbers, and a partial line never outgrows its bound.
//
// Input layout: byte 0 picks the chart mode and the refresh divider; then each notification is
// one length byte followed by that many bytes (255 means "the rest of the input"). A length byte
// with the high bits 0b1111111x also lets the clock run, so flashes and re-queries fire between
// notifications.
#include "data_process.h"
#include "files.h"
#include "global.h"
#include "manual_clock.h"
#include "memory_store.h"
#include "screen_registry.h"

#include <QByteArray>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {
void quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
}

void check(bool condition, const char* what) {
    if (!condition)
        fail(what);
}

void checkInvariants(const Data& data) {
    // Accumulate mode runs one point ahead of its capacity before the capacity grows; the
    // rolling window stays two below it.
    check(data.powerPointsDy.size() < Global::meter().pointCount,
          "chart buffer beyond its capacity");
    check(Global::meter().pointCount <= 800, "chart capacity beyond the halving point");
    check(data.lisenedPoints.points.size() <= data.powerPointsDy.size(), "more pixels than points");
    check(data.pendingLineLength() <= Data::kMaxPendingLine, "partial line beyond its bound");
    check(!std::isnan(data.avgPower), "average is NaN");
    check(!std::isnan(data.sumPower), "sum is NaN");
    check(!std::isnan(data.minPower), "minimum is NaN");
    check(!std::isnan(data.maxPower), "maximum is NaN");
    check(!std::isnan(data.combineSum), "chart point sum is NaN");
    check(!std::isnan(Global::meter().maxPointDy), "chart maximum is NaN");
    check(data.avgCount == 0 || data.minPower <= data.maxPower, "minimum above maximum");
    check(data.cacheCount >= 0 && data.cacheCount < 10, "recording cache beyond one block");
}

struct Fixture {
    Fixture() {
        qInstallMessageHandler(&quiet);
        QLoggingCategory::setFilterRules(QStringLiteral("*=false"));
        if (!dir.isValid())
            fail("no temporary directory");
        storage = std::make_unique<DataStorage>(dir.path());
    }
    QTemporaryDir dir;
    std::unique_ptr<DataStorage> storage;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    static Fixture fixture;
    if (size == 0)
        return 0;

    Global::reset();
    ScreenRegistry::reset();
    ManualClock clock;
    ScreenRegistry::setTimers(&clock);
    MemoryStore store;
    Data data(*fixture.storage, store, clock);
    data.setDelayedSender(
        [&clock](const QString&, int milliseconds) { clock.singleShot(milliseconds, [] {}); });

    const std::uint8_t mode = bytes[0];
    Global::meter().isAccumulate = (mode & 1) != 0;
    data.refreshDivider = 1 + (mode >> 1) % 3;

    std::size_t at = 1;
    while (at < size) {
        const std::uint8_t length = bytes[at++];
        const std::size_t take =
            length == 255 ? size - at : std::min<std::size_t>(length, size - at);
        data.update(QByteArray(reinterpret_cast<const char*>(bytes + at), qsizetype(take)));
        at += take;
        checkInvariants(data);
        if (length >= 254) {
            clock.advance(50);
            checkInvariants(data);
        }
    }
    clock.runAll();
    data.flushCache();
    checkInvariants(data);
    ScreenRegistry::reset();
    return 0;
}
