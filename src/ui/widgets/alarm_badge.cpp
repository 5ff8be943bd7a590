/*
 * Turns the state of a PowerAlarms into a pill in a title bar: filled while a condition holds,
 * outlined once only the latch is left. refresh() reads the alarms and caches text, colour and
 * latched flag; sizeHint(), place() and paintEvent() work from that cache alone. The event filter
 * runs place() again when the bar or the title moves or resizes. A click changes nothing here: it
 * emits acknowledgeRequested(), and the badge follows at the next refresh().
 */
#include "widgets/alarm_badge.h"
#include "l10n.h"
#include "power_alarms.h"
#include "theme.h"
#include "widgets/material_icons.h"

#include <QDateTime>
#include <QEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStringList>
#include <algorithm>

namespace {
constexpr int kIconSize = 18;
constexpr int kTextSize = 13;
constexpr int kHeight = 26;
constexpr int kPadding = 10;
constexpr int kIconGap = 6;
// Room kept between the title's end and the badge.
constexpr int kTitleGap = 24;
constexpr std::uint32_t kSevereText = 0xFFFFFFFF;
constexpr std::uint32_t kWarningText = 0xFF000000;

QFont textFont() {
    return Theme::font(kTextSize, QFont::Bold);
}

// Near and Over exclude each other, so at most one full-scale part is listed. An empty list joins
// to an empty text, which refresh() takes as the sign to hide.
QStringList heldParts(const PowerAlarms& alarms) {
    const S& s = S::current();
    QStringList parts;
    if (alarms.lowActive())
        parts << s.alarmBadgeLow();
    if (alarms.highActive())
        parts << s.alarmBadgeHigh();
    if (alarms.fullScale() == PowerAlarms::FullScale::Near)
        parts << s.alarmBadgeNearFull();
    else if (alarms.fullScale() == PowerAlarms::FullScale::Over)
        parts << s.alarmBadgeOverflow();
    return parts;
}

// "HIGH · OVERFLOW ×3 · 25.00 W at 14:02:11": what crossed since the last acknowledgement.
QString latchedText(const PowerAlarms::Latch& latch) {
    const S& s = S::current();
    QStringList parts;
    if (latch.low)
        parts << s.alarmBadgeLow();
    if (latch.high)
        parts << s.alarmBadgeHigh();
    // Unlike the live full-scale state, the latch has separate flags, so both of these parts can
    // appear.
    if (latch.nearFull)
        parts << s.alarmBadgeNearFull();
    if (latch.overflow)
        parts << s.alarmBadgeOverflow();
    const QString time = latch.lastUtcMs > 0 ? QDateTime::fromMSecsSinceEpoch(latch.lastUtcMs)
                                                   .toLocalTime()
                                                   .toString(QStringLiteral("HH:mm:ss"))
                                             : QStringLiteral("--:--:--");
    // Each arg() call fills the lowest-numbered markers still left, so a translation must number
    // them in this order: parts, crossings, power, time.
    return s.alarmBadgeLatched()
        .arg(parts.join(QStringLiteral(" \u00B7 ")))
        .arg(latch.crossings)
        .arg(PowerAlarms::powerText(latch.lastWatts), time);
}
} // namespace

AlarmBadge::AlarmBadge(const PowerAlarms& alarms, QWidget* titleBar, QWidget* title)
    : QWidget(titleBar), m_alarms(alarms), m_title(title) {
    setCursor(Qt::PointingHandCursor);
    // Both are watched because place() depends on both: a layout can move the title while the bar
    // keeps its size.
    titleBar->installEventFilter(this);
    if (m_title)
        m_title->installEventFilter(this);
    // An explicit hide, so that showing the title bar does not show an empty badge with it.
    // Without an alarm refresh() finds nothing changed and returns before its setVisible().
    hide();
    refresh();
}

void AlarmBadge::refresh() {
    const PowerAlarms::Latch& latch = m_alarms.latch();
    const bool held = m_alarms.anyActive();
    // A condition that holds now wins over the latch, which shows only after everything has
    // cleared.
    const bool latched = !held && latch.any();
    const QString text =
        latched ? latchedText(latch) : heldParts(m_alarms).join(QStringLiteral(" \u00B7 "));
    const bool severe =
        latched ? latch.severe()
                : m_alarms.highActive() || m_alarms.fullScale() == PowerAlarms::FullScale::Over;
    const std::uint32_t background = severe ? kSevereColor : kWarningColor;
    // isHidden() tells the badge's own state. isVisible() would also be false while the screen
    // around it is not shown, and the test would then fail at every call for a badge with text.
    if (text == m_text && background == m_background && latched == m_latched &&
        isHidden() == text.isEmpty())
        return;
    m_text = text;
    m_background = background;
    m_latched = latched;
    setAccessibleName(text);
    setToolTip(latch.any() ? S::current().alarmAcknowledgeHint() : QString());
    setVisible(!text.isEmpty());
    // Needs the new m_text, which sizeHint() measures.
    place();
    update();
}

// The fixed parts add up to 10 + 18 + 6 + 10 = 44, so a text 100 pixels wide gives 144 x 26.
QSize AlarmBadge::sizeHint() const {
    const int textWidth = QFontMetrics(textFont()).horizontalAdvance(m_text);
    return {kPadding + kIconSize + kIconGap + textWidth + kPadding, kHeight};
}

void AlarmBadge::mouseReleaseEvent(QMouseEvent* event) {
    // A release outside the badge does not count, so a press can be taken back by dragging off it.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit acknowledgeRequested();
}

bool AlarmBadge::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize || event->type() == QEvent::Move)
        place();
    // The event is passed on, not swallowed: the bar and the title still handle it themselves.
    return QWidget::eventFilter(watched, event);
}

// Centres the badge, or moves it right to clear the title. In a bar 800 wide a badge of 144 goes
// to x = 328; a title whose right edge is at 400 pushes it to 424. The title's geometry is in its
// parent's coordinates, so it must be a direct child of the bar.
void AlarmBadge::place() {
    const QWidget* bar = parentWidget();
    if (!bar || m_text.isEmpty())
        return;
    const QSize size = sizeHint();
    const int titleEnd = m_title ? m_title->geometry().right() + kTitleGap : 0;
    const int x = std::max((bar->width() - size.width()) / 2, titleEnd);
    setGeometry(x, (bar->height() - size.height()) / 2, size.width(), size.height());
}

void AlarmBadge::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath box;
    QColor ink;
    if (m_latched) {
        // Outlined: it tells of the past, a filled badge of a condition that holds now.
        constexpr qreal kPen = 2.0;
        // A stroke lies half on each side of its path. Drawing it 1 pixel further in, with the
        // radius cut from 13 to 12, keeps the whole outline inside the widget.
        box.addRoundedRect(QRectF(rect()).adjusted(kPen / 2, kPen / 2, -kPen / 2, -kPen / 2),
                           kHeight / 2.0 - kPen / 2, kHeight / 2.0 - kPen / 2);
        painter.strokePath(box, QPen(Theme::color(m_background), kPen));
        ink = Theme::color(m_background);
    } else {
        box.addRoundedRect(QRectF(rect()), kHeight / 2.0, kHeight / 2.0);
        painter.fillPath(box, Theme::color(m_background));
        ink = Theme::color(m_background == kSevereColor ? kSevereText : kWarningText);
    }
    painter.setPen(ink);
    painter.setFont(Theme::iconFont(kIconSize));
    const QRect iconBox(kPadding, 0, kIconSize, height());
    painter.drawText(iconBox, Qt::AlignCenter, QString(QChar(MaterialIcon::warning)));
    painter.setFont(textFont());
    // QRect::right() is the last pixel inside, hence the + 1: the text starts at 27 + 1 + 6 = 34,
    // as sizeHint() reckons.
    const QRect textBox(iconBox.right() + 1 + kIconGap, 0, width(), height());
    painter.drawText(textBox, Qt::AlignLeft | Qt::AlignVCenter, m_text);
}
