/*
 * Builds a row of three choice buttons and one number field over the averaging window that
 * Controls holds. A click or a finished edit sends a window to Controls, and refresh() then
 * redraws the row from what Controls reports, so the widgets follow the window in force. The count
 * and the seconds are also remembered separately, so that each choice can start from its own last
 * value.
 */
#include "screens/averaging_setting.h"
#include "controls.h"
#include "l10n.h"
#include "reading_average.h"
#include "theme.h"
#include "widgets/labels.h"
#include "widgets/rounded_button.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QVBoxLayout>

namespace {
// As the other readout rows.
constexpr int kLabelWidth = 140;
constexpr std::uint32_t kChosenBackground = Theme::secondaryContainer;
constexpr std::uint32_t kMessageColor = Theme::refreshAmber;

QString secondsText(double seconds) {
    // Six significant digits without trailing zeros: 5.0 gives "5" and 2.5 gives "2.5".
    return QString::number(seconds, 'g', 6);
}
} // namespace

AveragingSetting::AveragingSetting(Controls& controls, QWidget* parent)
    : QWidget(parent), m_controls(controls),
      m_label(plainLabel(Theme::font(13), Theme::white70, this)), m_value(new QLineEdit(this)),
      m_message(plainLabel(Theme::font(12), kMessageColor, this)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* line = new QHBoxLayout;
    line->setSpacing(8);
    m_label->setFixedWidth(kLabelWidth);
    line->addWidget(m_label);
    // Indexed by the value of Choice, so the order must stay Off, Readings, Seconds.
    const int widths[] = {64, 84, 84};
    for (const Choice choice : {Off, Readings, Seconds}) {
        auto* button =
            new RoundedButton(QString(), RoundedButton::settingsStyle({widths[choice], 40}), this);
        // A click toggles a checkable button by itself; the refresh() in choose() sets the checks
        // again, so clicking the chosen button leaves it checked.
        button->setCheckable(true);
        connect(button, &QAbstractButton::clicked, this, [this, choice] { choose(choice); });
        m_buttons[std::size_t(choice)] = button;
        line->addWidget(button);
    }
    m_value->setFixedSize(64, 40);
    m_value->setFont(Theme::font(14));
    m_value->setMaxLength(8);
    m_value->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // Enter and leaving the field both end the editing.
    connect(m_value, &QLineEdit::editingFinished, this, &AveragingSetting::applyValue);
    line->addSpacing(4);
    line->addWidget(m_value);
    line->addStretch();
    column->addLayout(line);

    m_message->setIndent(20);
    m_message->setWordWrap(true);
    m_message->hide();
    column->addWidget(m_message);
    // Comes last because it writes to all three buttons, the field and the label.
    refresh();
}

QList<QWidget*> AveragingSetting::focusOrder() const {
    return {m_buttons[Off], m_buttons[Readings], m_buttons[Seconds], m_value};
}

void AveragingSetting::refresh() {
    const S& s = S::current();
    const AveragingWindow& window = m_controls.averaging();
    setLabelText(m_label, QStringLiteral("     ") + s.averaging() + QLatin1Char(':'));
    const Choice chosen = window.kind == AveragingWindow::Kind::Count     ? Readings
                          : window.kind == AveragingWindow::Kind::Seconds ? Seconds
                                                                          : Off;
    const QString labels[] = {s.averagingOff(), s.averagingReadings(), s.averagingTime()};
    for (const Choice choice : {Off, Readings, Seconds}) {
        RoundedButton* button = m_buttons[std::size_t(choice)];
        button->setLabel(labels[choice]);
        button->setChecked(choice == chosen);
        button->setBackground(choice == chosen ? kChosenBackground : Theme::white24);
        button->setAccessibleName(s.averaging() + QLatin1Char(' ') + labels[choice]);
    }
    // Just the kind in force updates its remembered number. After 8 seconds, a switch to Readings
    // leaves m_seconds at 8, and switching back starts from it.
    if (chosen == Readings)
        m_count = window.count;
    if (chosen == Seconds)
        m_seconds = window.seconds;
    m_value->setAccessibleName(s.averaging());
    m_value->setEnabled(chosen != Off);
    // Text being typed must survive a refresh, so applyValue() writes the field itself: after
    // Enter the focus is still there.
    if (!m_value->hasFocus())
        m_value->setText(chosen == Readings  ? QString::number(m_count)
                         : chosen == Seconds ? secondsText(m_seconds)
                                             : QString());
}

void AveragingSetting::choose(Choice choice) {
    say(QString());
    m_controls.setAveraging(choice == Readings  ? AveragingWindow::lastReadings(m_count)
                            : choice == Seconds ? AveragingWindow::lastSeconds(m_seconds)
                                                : AveragingWindow::off());
    refresh();
}

void AveragingSetting::applyValue() {
    const AveragingWindow& current = m_controls.averaging();
    // With averaging off the field is empty; without this return the empty text would be parsed as
    // seconds and bring up the message.
    if (!current.isOn())
        return;
    // A decimal comma is taken as a point.
    QString typed = m_value->text().trimmed();
    // Parsing uses the C locale whatever the system's: "2,5" becomes "2.5", which is taken as
    // seconds but fails as a count.
    typed.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    // A copy of the window in force, so the edit changes its number and keeps its kind.
    AveragingWindow window = current;
    if (current.kind == AveragingWindow::Kind::Count)
        window.count = QLocale::c().toInt(typed, &ok);
    else
        window.seconds = QLocale::c().toDouble(typed, &ok);
    // Text that does not parse stops here and never reaches Controls; a parsed number can still be
    // refused there.
    if (!ok || !m_controls.setAveraging(window).done()) {
        say(current.kind == AveragingWindow::Kind::Count ? S::current().averagingCountInvalid()
                                                         : S::current().averagingSecondsInvalid());
        m_value->setText(current.kind == AveragingWindow::Kind::Count
                             ? QString::number(current.count)
                             : secondsText(current.seconds));
        return;
    }
    say(QString());
    refresh();
    m_value->setText(window.kind == AveragingWindow::Kind::Count ? QString::number(window.count)
                                                                 : secondsText(window.seconds));
}

void AveragingSetting::say(const QString& text) {
    setLabelText(m_message, text);
    // Hidden when empty, so the layout gives the message no height.
    m_message->setVisible(!text.isEmpty());
}
