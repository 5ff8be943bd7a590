#pragma once
#include <QElapsedTimer>

class BleManager;
class MainWindow;

// Environment variables that only the measurement scripts set (bench/README.md describes them).
// Without them the program behaves as always.
namespace measurement {

// KORVA_SIMULATED_RATE: power readings per second of the built-in meter; `fallback` when unset
// or not a number.
[[nodiscard]] int simulatedRate(int fallback);

// KORVA_MEASURE_CHART=1: connect at once and show the chart screen, as a user would by pressing
// the connect button and the chart tab.
void startChartRun(MainWindow& window, BleManager& bleManager);

// Writes one console line with the time from `sinceStart` to the first paint of `window`.
void reportFirstFrame(MainWindow& window, const QElapsedTimer& sinceStart);

} // namespace measurement
