#pragma once
#include <QAbstractButton>
#include <cstdint>

// Paints the rounded box of our push buttons: fill, pressed and hovered veil, border and the
// focus outline. A disabled or busy button gets no veil: a press would do nothing.
void paintButtonBox(QPainter& painter, const QAbstractButton& button, qreal radius,
                    std::uint32_t background, std::uint32_t border, bool busy = false);

// Sets a button's label; the accessible name follows it unless one was set explicitly.
void setButtonLabel(QAbstractButton& button, const QString& label);
