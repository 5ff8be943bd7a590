#include "screen_registry.h"
#include "global.h"
#include "timers.h"

#include <array>
#include <utility>

namespace {
std::array<ScreenState*, kPageCount> g_screens{};
Timers* g_timers = nullptr;

// The screen refreshes of one frame. The first request after a quiet frame runs at once (a
// click answers without delay); those that follow within the frame wait for its end and run
// there once: a burst of readings costs one rebuild per frame, not one or two per reading.
struct Frame {
    bool open = false;
    bool rebuildDue = false;
    bool readingDue = false;
    // Tells a frame's end from one left over by reset().
    quint64 generation = 0;
};
Frame g_frame;

void closeFrameAt(quint64 generation);

void openFrame() {
    g_frame.open = true;
    const quint64 generation = g_frame.generation;
    g_timers->singleShot(kScreenFrameMilliseconds, [generation] { closeFrameAt(generation); });
}

// Each says whether a screen was there to refresh.
bool rebuildNow() {
    ScreenState* screen = selectCurrentInstance();
    if (screen)
        screen->outerSetState();
    return screen != nullptr;
}

bool newReadingNow() {
    ScreenState* screen = selectCurrentInstance();
    if (screen)
        screen->newReading();
    return screen != nullptr;
}

void closeFrameAt(quint64 generation) {
    if (generation != g_frame.generation || !g_frame.open)
        return;
    const bool rebuild = std::exchange(g_frame.rebuildDue, false);
    const bool reading = std::exchange(g_frame.readingDue, false);
    g_frame.open = false;
    if (!rebuild && !reading)
        return;
    // A rebuild shows the latest reading too.
    const bool refreshed = rebuild ? rebuildNow() : newReadingNow();
    if (refreshed && g_timers)
        openFrame();
}

// Runs `now` at once when no frame is open (and then opens one), or marks `due` for the end of
// the open frame. Without timers (a test of one part) every request runs at once.
void request(bool& due, bool (*now)()) {
    if (!g_timers) {
        if (Global::isShownMeter())
            now();
        return;
    }
    if (g_frame.open) {
        due = true;
        return;
    }
    if (!Global::isShownMeter()) {
        // Another meter's news: the showing screen is rebuilt at the frame's end, with the
        // shown meter's values.
        g_frame.rebuildDue = true;
        openFrame();
        return;
    }
    if (now())
        openFrame();
}

bool validIndex(int index) {
    return index >= 0 && index < int(g_screens.size());
}
} // namespace

void ScreenRegistry::registerScreen(int index, ScreenState* state) {
    if (validIndex(index))
        g_screens[std::size_t(index)] = state;
}

void ScreenRegistry::unregisterScreen(int index, ScreenState* state) {
    if (validIndex(index) && g_screens[std::size_t(index)] == state)
        g_screens[std::size_t(index)] = nullptr;
}

ScreenState* ScreenRegistry::currentInstance(int index) {
    return validIndex(index) ? g_screens[std::size_t(index)] : nullptr;
}

void ScreenRegistry::setTimers(Timers* timers) {
    g_timers = timers;
}

Timers* ScreenRegistry::timers() {
    return g_timers;
}

void ScreenRegistry::reset() {
    g_screens.fill(nullptr);
    g_timers = nullptr;
    g_frame = Frame{.generation = g_frame.generation + 1};
}

ScreenState* selectCurrentInstance() {
    return ScreenRegistry::currentInstance(Global::currentPageIndex);
}

void selectOuterSetState() {
    request(g_frame.rebuildDue, rebuildNow);
}

void selectShowProgress(bool show) {
    if (!Global::isShownMeter())
        return;
    if (ScreenState* screen = selectCurrentInstance())
        screen->showProgress(show);
}

void selectNewReading() {
    request(g_frame.readingDue, newReadingNow);
}

void selectShowProgressDuration() {
    if (!Global::isShownMeter())
        return;
    selectShowProgress(true);
    if (!g_timers)
        return;
    g_timers->singleShot(1000, [] {
        Global::isShowProgress = false;
        selectOuterSetState();
    });
}
