/*
 * Keeps a button's icon, colours, style and busy flag and paints them as one column in a box. The
 * setters only store a value and ask for a repaint; paintEvent() reads all of it afresh, so no
 * drawing state has to be kept in step. The label is the exception: it is read back from the base
 * class's text().
 */
#include "widgets/icon_button.h"
#include "theme.h"
#include "widgets/button_box.h"

#include <QPainter>

IconButton::IconButton(char16_t icon, const Style& style, QWidget* parent)
    : QAbstractButton(parent), m_icon(icon), m_style(style) {
    setFixedSize(style.size);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // Makes Qt repaint the button when the pointer enters or leaves it.
    setAttribute(Qt::WA_Hover);
}

// The screens set every button at each refresh, many times a second while readings arrive:
// only a change repaints.
void IconButton::setIcon(char16_t icon) {
    if (m_icon == icon)
        return;
    m_icon = icon;
    update();
}

void IconButton::setColor(std::uint32_t argb) {
    // Both colours must match before the call is skipped: after setIconColor() or setLabelColor()
    // they may differ, and testing one would leave the other stale.
    if (m_iconColor == argb && m_labelColor == argb)
        return;
    m_iconColor = m_labelColor = argb;
    update();
}

void IconButton::setIconColor(std::uint32_t argb) {
    if (m_iconColor == argb)
        return;
    m_iconColor = argb;
    update();
}

void IconButton::setLabelColor(std::uint32_t argb) {
    if (m_labelColor == argb)
        return;
    m_labelColor = argb;
    update();
}

void IconButton::setLabel(const QString& label) {
    setButtonLabel(*this, label);
}

void IconButton::setStyle(const Style& style) {
    if (m_style == style)
        return;
    m_style = style;
    // The size is fixed, so a style of another size takes effect only when it is fixed anew.
    setFixedSize(style.size);
    update();
}

void IconButton::setBusy(bool busy) {
    if (m_busy == busy)
        return;
    m_busy = busy;
    setCursor(busy ? Qt::BusyCursor : Qt::PointingHandCursor);
    update();
}

void IconButton::keyPressEvent(QKeyEvent* event) {
    // Keys that pressOnEnter() does not take go on to the base class, which handles Space.
    if (!pressOnEnter(*this, event))
        QAbstractButton::keyPressEvent(event);
}

void IconButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintButtonBox(painter, *this, m_style.radius, m_style.background, m_style.border, m_busy);

    // Icon over label, centred as one column of minimal height, 1 pixel apart.
    const QFont iconFont = Theme::iconFont(m_style.iconSize);
    const QFont labelFont =
        Theme::font(m_style.labelSize, m_style.boldLabel ? QFont::Bold : QFont::Normal);
    const QFontMetricsF labelMetrics(labelFont);
    const qreal iconHeight = m_style.iconSize;
    const qreal labelHeight = text().isEmpty() ? 0 : labelMetrics.height();
    // Without a label the icon alone is centred. In a button 65 high, an icon of 28 and a label of
    // 15 make a column of 44 that starts at 10.5; the icon alone starts at 18.5.
    const qreal columnHeight = iconHeight + (labelHeight > 0 ? 1 + labelHeight : 0);
    const qreal top = (height() - columnHeight) / 2;

    // Disabled halves the alpha a colour already has, so translucent colours fade in proportion.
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
        // Elided to leave a pixel free on each side; text() keeps the whole label.
        const QString shown = labelMetrics.elidedText(text(), Qt::ElideRight, width() - 2);
        painter.drawText(QRectF(0, top + iconHeight + 1, width(), labelHeight), Qt::AlignCenter,
                         shown);
    }
}
