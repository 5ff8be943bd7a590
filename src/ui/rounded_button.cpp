/*
 * Draws a rounded button from its Style in layers, from the background up to the text; the setters
 * change the state and ask for a repaint.
 */
#include "rounded_button.h"
#include "theme.h"

#include <QPainter>
#include <QPainterPath>

RoundedButton::RoundedButton(const QString& text, const Style& style, QWidget* parent)
    : QAbstractButton(parent), m_style(style) {
    setFixedSize(style.size);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    setLabel(text);
}

void RoundedButton::setBackground(std::uint32_t argb) {
    if (m_style.background == argb)
        return;
    m_style.background = argb;
    update();
}

void RoundedButton::setLabel(const QString& label) {
    if (text() == label && !label.isEmpty())
        return;
    // Must be worked out before setText(), while text() is still the old label. A name the caller
    // set apart from the label is kept; one that merely repeated the label follows it.
    const bool namedByText = accessibleName().isEmpty() || accessibleName() == text();
    setText(label);
    if (namedByText)
        setAccessibleName(label);
    update();
}

void RoundedButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel in on each side, the 1-pixel outline falls on whole pixels and is not cut at
    // the edge.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(box, m_style.radius, m_style.radius);
    if (m_style.background)
        painter.fillPath(shape, Theme::color(m_style.background));
    // White laid over the background: alpha 40 while pressed, 18 under the mouse, none when
    // disabled.
    if (isEnabled() && (isDown() || underMouse()))
        painter.fillPath(shape, QColor(255, 255, 255, isDown() ? 40 : 18));
    if (m_style.border) {
        painter.setPen(QPen(Theme::color(m_style.border), 1.0));
        painter.drawPath(shape);
    }
    if (hasFocus()) {
        painter.setPen(QPen(QColor(255, 255, 255, 90), 1.0, Qt::DotLine));
        painter.drawPath(shape);
    }
    if (text().isEmpty())
        return;
    const QFont font = Theme::font(m_style.textSize);
    painter.setFont(font);
    painter.setPen(Theme::color(m_style.textColor));
    const QString shown = QFontMetrics(font).elidedText(text(), Qt::ElideRight, width() - 6);
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, shown);
}
