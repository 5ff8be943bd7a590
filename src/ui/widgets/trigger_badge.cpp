/*
 * Shows in a title bar whether triggered or changes-only logging is on. refresh() polls Data
 * through statusText() and, on a change, sets the text, shows or hides the label and calls
 * place(). The label computes its own position, so an event filter on the title bar calls place()
 * again after a resize.
 */
#include "widgets/trigger_badge.h"
#include "data_process.h"
#include "l10n.h"
#include "theme.h"
#include "widgets/labels.h"

#include <QEvent>
#include <QLayout>

namespace {
// Amber like the logging interval's hint: a mode of the log, not an alarm.
constexpr std::uint32_t kBadgeColor = 0xFF8A5A00;
constexpr int kGap = 8;
} // namespace

TriggerBadge::TriggerBadge(const Data& data, QWidget* titleBar) : QLabel(titleBar), m_data(data) {
    setFont(Theme::font(12));
    setContentsMargins(8, 2, 8, 2);
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, QColor::fromRgba(kBadgeColor));
    colours.setColor(QPalette::WindowText, QColor::fromRgba(Theme::primary));
    setPalette(colours);
    titleBar->installEventFilter(this);
    // Hidden explicitly, so that showing the title bar later does not bring up an empty label:
    // refresh() returns early on an empty status.
    hide();
    refresh();
}

QString TriggerBadge::statusText(const Data& data) {
    const S& s = S::current();
    QStringList parts;
    switch (data.triggerState()) {
    case TriggeredRows::State::Off:
        break;
    case TriggeredRows::State::Armed:
        parts << s.triggerArmed().arg(QLocale::c().toString(data.trigger().thresholdMw, 'g', 10) +
                                      QStringLiteral(" mW"));
        break;
    case TriggeredRows::State::Recording:
        parts << s.triggerRecording();
        break;
    }
    if (data.changesOnly() > 0.0)
        parts << s.triggerChangesArmed().arg(QLocale::c().toString(data.changesOnly(), 'g', 10));
    return parts.join(QStringLiteral(" · "));
}

void TriggerBadge::refresh() {
    const QString status = statusText(m_data);
    // isVisible() is also false while the title bar itself is not shown, so until then a non-empty
    // status is set and placed again at each call.
    if (status == text() && isVisible() == !status.isEmpty())
        return;
    setText(status);
    setAccessibleName(status);
    setVisible(!status.isEmpty());
    place();
}

bool TriggerBadge::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    return QLabel::eventFilter(watched, event);
}

void TriggerBadge::place() {
    const QWidget* bar = parentWidget();
    const QSize size = sizeHint();
    // The title bar's layout keeps its right end free for the connect button, which reaches up
    // into it.
    const int rightEnd =
        bar->width() - (bar->layout() ? bar->layout()->contentsMargins().right() : 0);
    // With a bar of 400 by 40, a right margin of 60 and a label of 120 by 20, rightEnd is 340, x
    // is 212 and y is 10.
    setGeometry(rightEnd - size.width() - kGap, (bar->height() - size.height()) / 2, size.width(),
                size.height());
}
