/*
 * Draws a flat button as an optional filled and outlined rounded box with an icon glyph above an
 * optional label. The setters store what they are given and ask for a repaint, and paintEvent()
 * works out the whole picture from that state and the button's enabled, pressed, hovered and
 * focused states. The label is kept as the base class's text, so it can serve as the accessible
 * name too.
 */
#include "icon_button.h"
#include "theme.h"

#include <QPainter>
#include <QPainterPath>

IconButton::IconButton(char16_t icon, const Style& style, QWidget* parent)
    : QAbstractButton(parent), m_icon(icon), m_style(style) {
    setFixedSize(style.size);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // Repaints on mouse enter and leave; without it the hover veil in paintEvent() would appear or
    // vanish late.
    setAttribute(Qt::WA_Hover);
}

void IconButton::setIcon(char16_t icon) {
    m_icon = icon;
    update();
}

void IconButton::setColor(std::uint32_t argb) {
    if (m_iconColor == argb && m_labelColor == argb)
        return;
    m_iconColor = m_labelColor = argb;
    update();
}

void IconButton::setIconColor(std::uint32_t argb) {
    m_iconColor = argb;
    update();
}

void IconButton::setLabelColor(std::uint32_t argb) {
    m_labelColor = argb;
    update();
}

// The accessible name follows the label until it has been set to something else. That is checked
// before setText(), because afterwards text() no longer holds the old label to compare with.
void IconButton::setLabel(const QString& label) {
    if (text() == label)
        return;
    const bool namedByLabel = accessibleName().isEmpty() || accessibleName() == text();
    setText(label);
    if (namedByLabel)
        setAccessibleName(label);
    update();
}

void IconButton::setStyle(const Style& style) {
    m_style = style;
    setFixedSize(style.size);
    update();
}

void IconButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel in on each side, a 1-pixel outline falls on whole pixels inside the widget: at
    // width 40 the path runs from 0.5 to 39.5 and the pen covers 0 to 40.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(box, m_style.radius, m_style.radius);
    if (m_style.background)
        painter.fillPath(shape, Theme::color(m_style.background));
    // Pressed and hovered feedback, as a light veil over the box.
    if (isEnabled() && (isDown() || underMouse()))
        painter.fillPath(shape, QColor(255, 255, 255, isDown() ? 40 : 18));
    // A colour of 0 means no border, as it means no background above.
    if (m_style.border) {
        painter.setPen(QPen(Theme::color(m_style.border), 1.0));
        painter.drawPath(shape);
    }
    if (hasFocus()) {
        painter.setPen(QPen(QColor(255, 255, 255, 90), 1.0, Qt::DotLine));
        painter.drawPath(shape);
    }

    // Icon over label, centred as one column of minimal height, 1 pixel apart.
    const QFont iconFont = Theme::iconFont(m_style.iconSize);
    const QFont labelFont = Theme::font(m_style.labelSize, m_style.boldLabel ? QFont::Bold : QFont::Normal);
    const QFontMetricsF labelMetrics(labelFont);
    const qreal iconHeight = m_style.iconSize;
    const qreal labelHeight = text().isEmpty() ? 0 : labelMetrics.height();
    const qreal columnHeight = iconHeight + (labelHeight > 0 ? 1 + labelHeight : 0);
    // With height 60, icon 24 and label height 14 the column is 24 + 1 + 14 = 39 high, so the icon
    // starts at 10.5 and the label at 35.5.
    const qreal top = (height() - columnHeight) / 2;

    // Multiplies each colour's own alpha, so an already translucent colour fades further when
    // disabled.
    const qreal dim = isEnabled() ? 1.0 : 0.5;
    QColor iconColor = Theme::color(m_iconColor);
    iconColor.setAlphaF(iconColor.alphaF() * dim);
    painter.setFont(iconFont);
    painter.setPen(iconColor);
    painter.drawText(QRectF(0, top, width(), iconHeight), Qt::AlignCenter, QString(QChar(m_icon)));

    if (labelHeight > 0) {
        QColor labelColor = Theme::color(m_labelColor);
        labelColor.setAlphaF(labelColor.alphaF() * dim);
        painter.setFont(labelFont);
        painter.setPen(labelColor);
        // Elision only affects the drawing; text() keeps the full label.
        const QString shown = labelMetrics.elidedText(text(), Qt::ElideRight, width() - 2);
        painter.drawText(QRectF(0, top + iconHeight + 1, width(), labelHeight), Qt::AlignCenter, shown);
    }
}
