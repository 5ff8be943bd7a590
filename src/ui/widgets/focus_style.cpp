/*
 * Lets the base style draw first and then lays the focus frame over line edits and push buttons
 * for which FocusFrame::shows() holds. Both overrides work alike and differ only in the element
 * they wait for and the corner radius.
 */
#include "widgets/focus_style.h"
#include "widgets/focus_frame.h"

#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStyleOption>

namespace {
// Fusion's corner radii of push buttons and text entries.
constexpr qreal kButtonRadius = 3;
constexpr qreal kEntryRadius = 2;
} // namespace

FocusFrameStyle::FocusFrameStyle(QStyle* base) : QProxyStyle(base) {}

// The cast comes before shows() for a reason: `widget` may be null, the cast then gives null, and
// shows() is not reached with a null reference.
void FocusFrameStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                                    QPainter* painter, const QWidget* widget) const {
    QProxyStyle::drawPrimitive(element, option, painter, widget);
    // The entry's text is drawn after its panel, inside the frame's margin.
    if (element == PE_PanelLineEdit && qobject_cast<const QLineEdit*>(widget) &&
        FocusFrame::shows(*widget))
        FocusFrame::paint(*painter, QRectF(option->rect), kEntryRadius);
}

void FocusFrameStyle::drawControl(ControlElement element, const QStyleOption* option,
                                  QPainter* painter, const QWidget* widget) const {
    QProxyStyle::drawControl(element, option, painter, widget);
    // CE_PushButton stands for the whole button, bevel and label, so the frame is painted once and
    // over both.
    if (element == CE_PushButton && qobject_cast<const QPushButton*>(widget) &&
        FocusFrame::shows(*widget))
        FocusFrame::paint(*painter, QRectF(option->rect), kButtonRadius);
}
