#pragma once
#include <QList>
#include <cstdint>

class Timers;

// The hooks of one of the navigable screens. A screen registers itself for its page index
// while it exists, so that background code (the link manager, the decoder, timers) can rebuild
// whichever screen is showing without holding it.
class ScreenState {
public:
    virtual ~ScreenState() = default;
    // Rebuild the screen from the shared values; changes nothing itself.
    virtual void outerSetState() = 0;
    // Set Global::isShowProgress to `show` and rebuild.
    virtual void showProgress(bool show) = 0;
    // The primary colour of the screen's theme (ARGB).
    [[nodiscard]] virtual std::uint32_t primaryColor() const = 0;
    // Reload the calibration parameter fields; only the calibration screen does anything.
    virtual void updateCfa() {}
    // A power reading was taken. The other screens refresh at the readout's rate through
    // outerSetState; only the tuning screen follows every reading.
    virtual void newReading() {}
};

// Page indexes of the navigable screens (Global::currentPageIndex), in the order of the
// navigation bar.
enum PageIndex : int {
    HomePageIndex = 0,
    ChartPageIndex = 1,
    CalibratePageIndex = 2,
    DeviceInfoPageIndex = 3,
    TuningPageIndex = 4
};
// How many navigable screens there are: the page indexes are 0 to kPageCount - 1.
inline constexpr int kPageCount = 5;
// The showing screen is rebuilt at most once in this time (30 times a second), however fast
// the readings come; the first request after a quiet spell is served at once.
inline constexpr int kScreenFrameMilliseconds = 33;

class ScreenRegistry {
public:
    // Registers `state` as the live instance of page `index` (0 to kPageCount - 1). A later
    // registration for the same index replaces the earlier one.
    static void registerScreen(int index, ScreenState* state);
    // Removes `state` if it is still the live instance of `index`.
    static void unregisterScreen(int index, ScreenState* state);
    // The live instance of page `index`, or nullptr.
    [[nodiscard]] static ScreenState* currentInstance(int index);
    // The timers that selectShowProgressDuration and the window's page fade use (set by the
    // composition root); nullptr until then.
    static void setTimers(Timers* timers);
    [[nodiscard]] static Timers* timers();
    // Forgets every screen and the timers (tests).
    static void reset();
};

// Dispatch to the screen that Global::currentPageIndex names; each does nothing when that index
// names no screen or the screen has no live instance. With timers set, selectOuterSetState and
// selectNewReading are gathered into frames of kScreenFrameMilliseconds.
[[nodiscard]] ScreenState* selectCurrentInstance();
void selectOuterSetState();
void selectShowProgress(bool show);
// A power reading was taken: newReading() on the showing screen.
void selectNewReading();
// The spinner for one second: showProgress(true) now, then after one second the flag is cleared
// and whatever screen is showing at that moment is rebuilt.
void selectShowProgressDuration();
