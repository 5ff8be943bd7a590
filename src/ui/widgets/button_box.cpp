/*
 * Gives push buttons a common box, label rule and Enter key as free functions that keep no state
 * of their own.
 */
#include "widgets/button_box.h"
#include "theme.h"
#include "widgets/focus_frame.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

void paintButtonBox(QPainter& painter, const QAbstractButton& button, qreal radius,
                    std::uint32_t background, std::uint32_t border, bool busy) {
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel in, so the border 1 pixel wide covers whole pixels and is not cut at the edge.
    const QRectF box = QRectF(button.rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(box, radius, radius);
    // A colour of 0 means none, for the fill here and the border below.
    if (background)
        painter.fillPath(shape, Theme::color(background));
    if (button.isEnabled() && !busy && (button.isDown() || button.underMouse()))
        painter.fillPath(shape, QColor(255, 255, 255, button.isDown() ? 40 : 18));
    if (border) {
        painter.setPen(QPen(Theme::color(border), 1.0));
        painter.drawPath(shape);
    }
    if (FocusFrame::shows(button))
        FocusFrame::paint(painter, QRectF(button.rect()), radius);
}

void setButtonLabel(QAbstractButton& button, const QString& label) {
    if (button.text() == label)
        return;
    // Must be worked out before setText(): it compares the accessible name with the old label.
    const bool namedByLabel =
        button.accessibleName().isEmpty() || button.accessibleName() == button.text();
    button.setText(label);
    if (namedByLabel)
        button.setAccessibleName(label);
    button.update();
}

bool pressOnEnter(QAbstractButton& button, QKeyEvent* event) {
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter)
        return false;
    // A held key presses once; a disabled button does nothing (click() checks).
    if (!event->isAutoRepeat())
        button.click();
    // Repeats are accepted too, so a held key does not travel on to the parent widget.
    event->accept();
    return true;
}
