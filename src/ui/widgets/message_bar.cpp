/*
 * Switches one label at the foot of a screen between a timed message and a held one. showMessage()
 * puts its text up and starts a timer; when that fires, the held text returns or the bar hides.
 * While a timed message is up, setHeldMessage() only stores its text.
 */
#include "widgets/message_bar.h"
#include "theme.h"
#include "timers.h"

#include <QPointer>

namespace {
constexpr std::uint32_t kBarColor = 0xFF323232;
constexpr int kBarHeight = 48;
} // namespace

MessageBar::MessageBar(Timers& timers, QWidget* parent) : QLabel(parent), m_timers(timers) {
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setFont(Theme::font(14));
    setContentsMargins(16, 0, 16, 0);
    setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Theme::color(kBarColor));
    palette.setColor(QPalette::WindowText, Theme::color(0xFFFFFFFF));
    setPalette(palette);
    setAccessibleName(QStringLiteral("Message"));
    hide();
}

void MessageBar::showMessage(const QString& text) {
    setText(text);
    show();
    raise();
    m_transientShowing = true;
    // A timer acts only if its number is still the newest. With messages at 0 and 3000 ms, the
    // timer due at 4000 does nothing and the second message ends at 7000.
    const quint64 generation = ++m_generation;
    // The QPointer turns null if the bar is destroyed before the timer fires.
    auto endIfCurrent = [self = QPointer<MessageBar>(this), generation] {
        if (!self || self->m_generation != generation)
            return;
        self->m_transientShowing = false;
        if (self->m_held.isEmpty()) {
            self->hide();
        } else {
            self->setText(self->m_held);
            self->raise();
        }
    };
    m_timers.singleShot(kShowMs, endIfCurrent);
}

void MessageBar::setHeldMessage(const QString& text) {
    m_held = text;
    if (m_transientShowing)
        return;
    setText(text);
    setVisible(!text.isEmpty());
    if (!text.isEmpty())
        raise();
}

void MessageBar::placeAt(const QRect& area) {
    // QRect::bottom() is top + height - 1, hence the + 1: an area from 0 with height 600 puts the
    // bar's top at 552.
    setGeometry(area.left(), area.bottom() + 1 - kBarHeight, area.width(), kBarHeight);
}
