#include "widgets/alarm_badge.h"
#include "l10n.h"
#include "power_alarms.h"
#include "theme.h"
#include "widgets/material_icons.h"

#include <QEvent>
#include <QFontMetrics>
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
} // namespace

AlarmBadge::AlarmBadge(const PowerAlarms& alarms, QWidget* titleBar, QWidget* title)
    : QWidget(titleBar), m_alarms(alarms), m_title(title) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    titleBar->installEventFilter(this);
    if (m_title)
        m_title->installEventFilter(this);
    hide();
    refresh();
}

void AlarmBadge::refresh() {
    const S& s = S::current();
    QStringList parts;
    if (m_alarms.lowActive())
        parts << s.alarmBadgeLow();
    if (m_alarms.highActive())
        parts << s.alarmBadgeHigh();
    if (m_alarms.fullScale() == PowerAlarms::FullScale::Near)
        parts << s.alarmBadgeNearFull();
    else if (m_alarms.fullScale() == PowerAlarms::FullScale::Over)
        parts << s.alarmBadgeOverflow();
    const QString text = parts.join(QStringLiteral(" \u00B7 "));
    const bool severe =
        m_alarms.highActive() || m_alarms.fullScale() == PowerAlarms::FullScale::Over;
    const std::uint32_t background = severe ? kSevereColor : kWarningColor;
    if (text == m_text && background == m_background && isHidden() == text.isEmpty())
        return;
    m_text = text;
    m_background = background;
    setAccessibleName(text);
    setVisible(!text.isEmpty());
    place();
    update();
}

QSize AlarmBadge::sizeHint() const {
    const int textWidth = QFontMetrics(textFont()).horizontalAdvance(m_text);
    return {kPadding + kIconSize + kIconGap + textWidth + kPadding, kHeight};
}

bool AlarmBadge::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize || event->type() == QEvent::Move)
        place();
    return QWidget::eventFilter(watched, event);
}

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
    box.addRoundedRect(QRectF(rect()), kHeight / 2.0, kHeight / 2.0);
    painter.fillPath(box, Theme::color(m_background));

    const QColor ink = Theme::color(m_background == kSevereColor ? kSevereText : kWarningText);
    painter.setPen(ink);
    painter.setFont(Theme::iconFont(kIconSize));
    const QRect iconBox(kPadding, 0, kIconSize, height());
    painter.drawText(iconBox, Qt::AlignCenter, QString(QChar(MaterialIcon::warning)));
    painter.setFont(textFont());
    const QRect textBox(iconBox.right() + 1 + kIconGap, 0, width(), height());
    painter.drawText(textBox, Qt::AlignLeft | Qt::AlignVCenter, m_text);
}
