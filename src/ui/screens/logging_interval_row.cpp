/*
 * Builds one checkable button per entry of kChoicesS and keeps them in step with the saved logging
 * interval. A click writes the interval through Controls, and refresh() then reads it back through
 * Data and redraws the whole row. m_buttons has the order of kChoicesS, so one index serves both.
 */
#include "screens/logging_interval_row.h"
#include "controls.h"
#include "data_process.h"
#include "l10n.h"
#include "theme.h"
#include "widgets/labels.h"
#include "widgets/rounded_button.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {
constexpr std::uint32_t kChosenBackground = Theme::secondaryContainer;

QString choiceText(int seconds) {
    const S& s = S::current();
    // The largest unit is tested first, as 3600 would otherwise read as 60 minutes. Division drops
    // any remainder, so choices should be whole units: 600 gives 10 minutes.
    if (seconds == 0)
        return s.loggingEveryReading();
    if (seconds >= 3600)
        return s.loggingHours().arg(seconds / 3600);
    if (seconds >= 60)
        return s.stabilityMinutes().arg(seconds / 60);
    return s.stabilitySeconds().arg(seconds);
}
} // namespace

LoggingIntervalRow::LoggingIntervalRow(Data& data, Controls& controls, QWidget* parent)
    : QWidget(parent), m_data(data), m_controls(controls),
      m_nextRun(plainLabel(Theme::font(12), Theme::refreshAmber, this)) {
    // The hint goes under the buttons: beside them it would widen the settings column and push
    // the screen's other column out of the window.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* line = new QHBoxLayout;
    line->setSpacing(6);
    column->addLayout(line);
    for (const int seconds : kChoicesS) {
        auto* button = new RoundedButton(
            QString(), RoundedButton::settingsStyle(QSize(seconds == 0 ? 116 : 58, 40)), this);
        button->setCheckable(true);
        connect(button, &QAbstractButton::clicked, this, [this, seconds] {
            m_controls.setLoggingInterval(seconds);
            // The buttons are not in an exclusive group: the refresh unchecks the former choice,
            // and checks the current one again if it was clicked.
            refresh();
        });
        m_buttons << button;
        line->addWidget(button);
    }
    line->addStretch();
    column->addWidget(m_nextRun);
    refresh();
}

void LoggingIntervalRow::refresh() {
    const S& s = S::current();
    const double chosen = m_data.loggingInterval();
    for (qsizetype i = 0; i < m_buttons.size(); ++i) {
        RoundedButton* button = m_buttons[i];
        // Whole seconds are exact as doubles, so == is enough. An interval outside the list, such
        // as 5, leaves every button unchecked.
        const bool on = double(kChoicesS[i]) == chosen;
        button->setLabel(choiceText(kChoicesS[i]));
        button->setChecked(on);
        button->setBackground(on ? kChosenBackground : Theme::white24);
        button->setAccessibleName(s.loggingInterval() + QLatin1Char(' ') +
                                  choiceText(kChoicesS[i]));
    }
    setLabelText(m_nextRun, s.loggingNextRun());
    m_nextRun->setVisible(chosen != m_data.runLoggingInterval());
}
