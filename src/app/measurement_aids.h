#pragma once
#include <QElapsedTimer>

class BleManager;
class MainWindow;

// Aids for measuring the program (bench/README.md): the options --connect-on-start and
// --simulate-rate reach them through Application::Options.
namespace measurement {

// Connects at once and shows `screen` (a PageIndex), as a user would by pressing the connect
// button and the screen's navigation item.
void startConnected(MainWindow& window, BleManager& bleManager, int screen);

// Writes one console line with the time from `sinceStart` to the first paint of `window`.
void reportFirstFrame(MainWindow& window, const QElapsedTimer& sinceStart);

} // namespace measurement
