/*
 * Paints a button of fixed size from its Style and the text kept by QAbstractButton. The setters
 * change that state, and paintEvent reads it afresh each time, so a label too long for the button
 * is elided rather than widening it.
 */
#include "widgets/rounded_button.h"
#include "theme.h"
#include "widgets/button_box.h"

#include <QPainter>

RoundedButton::Style RoundedButton::figureLineStyle(QSize size, int textSize) {
    Style style;
    style.size = size;
    style.radius = 6;
    style.background = Theme::card;
    style.textColor = Theme::white70;
    style.textSize = textSize;
    return style;
}

RoundedButton::RoundedButton(const QString& text, const Style& style, QWidget* parent)
    : QAbstractButton(parent), m_style(style) {
    setFixedSize(style.size);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    setLabel(text);
}

void RoundedButton::setBackground(std::uint32_t argb) {
    // An unchanged colour costs no repaint, so this may be called on every refresh.
    if (m_style.background == argb)
        return;
    m_style.background = argb;
    update();
}

void RoundedButton::setLabel(const QString& label) {
    setButtonLabel(*this, label);
}

// Mouse events then go to the widget beneath, and Tab skips the button. Nothing here turns this
// back.
void RoundedButton::setDisplayOnly() {
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::ArrowCursor);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void RoundedButton::keyPressEvent(QKeyEvent* event) {
    if (!pressOnEnter(*this, event))
        QAbstractButton::keyPressEvent(event);
}

void RoundedButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintButtonBox(painter, *this, m_style.radius, m_style.background, m_style.border);
    if (text().isEmpty())
        return;
    const QFont font = Theme::font(m_style.textSize);
    painter.setFont(font);
    // The box is already painted at this point, so the lower opacity below dims the text alone.
    painter.setPen(Theme::color(m_style.textColor));
    // A disabled button (one that is busy) shows its text dimmed.
    if (!isEnabled())
        painter.setOpacity(0.4);
    // Keeps 3 pixels free on each side of the centred text: 104 remain in a button 110 wide.
    const QString shown = QFontMetrics(font).elidedText(text(), Qt::ElideRight, width() - 6);
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, shown);
}
