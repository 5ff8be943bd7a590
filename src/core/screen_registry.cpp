#include "screen_registry.h"
#include "global.h"
#include "timers.h"

#include <array>

namespace {
std::array<ScreenState*, kPageCount> g_screens{};
Timers* g_timers = nullptr;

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
}

ScreenState* selectCurrentInstance() {
    return ScreenRegistry::currentInstance(Global::currentPageIndex);
}

void selectOuterSetState() {
    if (ScreenState* screen = selectCurrentInstance())
        screen->outerSetState();
}

void selectShowProgress(bool show) {
    if (ScreenState* screen = selectCurrentInstance())
        screen->showProgress(show);
}

void selectNewReading() {
    if (ScreenState* screen = selectCurrentInstance())
        screen->newReading();
}

void selectShowProgressDuration() {
    selectShowProgress(true);
    if (!g_timers)
        return;
    g_timers->singleShot(1000, [] {
        Global::isShowProgress = false;
        selectOuterSetState();
    });
}
