#pragma once

class QWidget;
class ScreenFrame;
struct Services;

// Builds a new screen for a page of the navigation bar (0 home, 1 chart, 2 calibration,
// 3 device information, 4 tuning) working with `services`; nullptr for any other index.
[[nodiscard]] ScreenFrame* makeScreen(int pageIndex, const Services& services, QWidget* parent);
