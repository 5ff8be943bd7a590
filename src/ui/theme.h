#pragma once
#include <QColor>
#include <QFont>
#include <array>
#include <cstdint>

class QApplication;

// The dark theme of the program and its fonts. Colours in the shared state are ARGB integers;
// the widgets turn them into QColor here.
class QWidget;

namespace Theme {
inline constexpr std::uint32_t primary = 0xDEFFFFFF; // white at 87 %
inline constexpr std::uint32_t primaryContainer = 0xFF000000;
inline constexpr std::uint32_t secondary = 0xFF9A9A9A;
inline constexpr std::uint32_t secondaryContainer = 0xFFD26900;
inline constexpr std::uint32_t tertiary = 0xFF696969;
inline constexpr std::uint32_t tertiaryContainer = 0xFF535393;
inline constexpr std::uint32_t appBar = 0xFF000C20;
inline constexpr std::uint32_t background = 0xFF121212;
inline constexpr std::uint32_t dialogBackground = 0xFF2A2A2E;
inline constexpr std::uint32_t card = 0xFF1D1D21;
inline constexpr std::uint32_t white70 = 0xB3FFFFFF;
inline constexpr std::uint32_t white54 = 0x8AFFFFFF;
inline constexpr std::uint32_t white38 = 0x62FFFFFF;
inline constexpr std::uint32_t white24 = 0x3DFFFFFF;
inline constexpr std::uint32_t panelBorder = 0x48F35F1A;
inline constexpr std::uint32_t statisticsGreen = 0xFF03AE34;
inline constexpr std::uint32_t unitOrange = 0xFFF78000;
inline constexpr std::uint32_t flashGreen = 0xFF18B923;
inline constexpr std::uint32_t holdRed = 0xFFFA120E;
inline constexpr std::uint32_t refreshAmber = 0xE6F7A610;
inline constexpr std::uint32_t progressTrack = 0xFF292929;
// The curves of the other meters where a chart draws every meter: cyan, green, violet and orange,
// apart from each other, from the marks' amber and readable on the dark background. The one
// nearest the user's own chart colour, which the shown meter keeps, is left out.
inline constexpr std::array<std::uint32_t, 4> meterCurves = {0xFF4DD0E1, 0xFF9CCC65, 0xFFB388FF,
                                                             0xFFFFA726};

[[nodiscard]] inline QColor color(std::uint32_t argb) {
    return QColor::fromRgba(argb);
}

// Fusion style (with our keyboard focus frame) and the dark palette from the seed colours;
// registers the embedded fonts.
void apply(QApplication& app);

// A dialog's background: lighter than the screens behind it, as every dialog of the program.
void useDialogBackground(QWidget& dialog);

// A text font of the given pixel size (CJK glyphs come from the system's CJK font).
[[nodiscard]] QFont font(int pixelSize, int weight = QFont::Normal);
// The Material Icons font at the given pixel size.
[[nodiscard]] QFont iconFont(int pixelSize);
} // namespace Theme
