#pragma once
#include <QAbstractButton>
#include <cstdint>

class QKeyEvent;

// Paints the rounded box of our push buttons: fill, pressed and hovered veil, border and the
// keyboard focus frame. A disabled or busy button gets no veil: a press would do nothing.
void paintButtonBox(QPainter& painter, const QAbstractButton& button, qreal radius,
                    std::uint32_t background, std::uint32_t border, bool busy = false);

// Sets a button's label; the accessible name follows it unless one was set explicitly.
void setButtonLabel(QAbstractButton& button, const QString& label);

// Enter and Return press a focused button as Space and a click do. Answers whether `event` was
// such a key (then it is handled).
bool pressOnEnter(QAbstractButton& button, QKeyEvent* event);
