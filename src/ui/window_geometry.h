#pragma once
#include <QRect>
#include <QSizeF>

// The window starts 0.9 times as wide and 1.2 times as tall as the host's initial window
// (1280 × 720 logical pixels), so 1152 × 864, but never larger than the screen's available
// area: a window taller than the screen would hide its own navigation bar.
inline constexpr QSizeF kHostInitialSize{1280.0, 720.0};
// The smallest window every screen fits without overlap. A 1366 × 768 screen less a title bar
// and a task bar (about 1366 × 700) holds it with room to spare.
inline constexpr QSize kMinimumWindowSize{800, 600};

[[nodiscard]] QSizeF initialWindowSize(QSizeF hostLogicalSize, QSize availableArea);
// The window's rectangle centred in `availableArea`.
[[nodiscard]] QRect centredWindowRect(QSizeF windowSize, QRect availableArea);
