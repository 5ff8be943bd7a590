#pragma once
#include <QRectF>
#include <cstdint>

class QPainter;
class QWidget;

// The frame that marks the control holding the keyboard focus, the same on every control: a
// 2-pixel outline of light grey (#E0E0E0) just inside the control's box. The screens are dark:
// against the window (#121212) it has a contrast of about 14:1, against the lightest box it
// sits on (a button of white at 24 % over the window, about #4B4B4B) about 6.6:1.
//
// It shows only while the focus came from the keyboard: Qt marks the window
// (Qt::WA_KeyboardFocusChange) when Tab or Backtab moves the focus, and a mouse press in the
// window clears the mark again, so clicking a control leaves no frame.
namespace FocusFrame {
inline constexpr std::uint32_t kColor = 0xFFE0E0E0;
inline constexpr qreal kWidth = 2.0;

// Whether `widget` shows the frame now.
[[nodiscard]] bool shows(const QWidget& widget);
// Paints the frame inside `box` (the control's outline), with rounded corners of `radius`.
void paint(QPainter& painter, const QRectF& box, qreal radius);
// Gives `window` the keyboard mark of the window `from` belongs to: a pop-up opened from the
// keyboard shows its focus at once.
void carryKeyboardMark(const QWidget& from, QWidget& window);
// Clears the keyboard mark of a window when the mouse is pressed in it. Installed once on the
// application; later calls do nothing.
void clearOnMousePress();
} // namespace FocusFrame
