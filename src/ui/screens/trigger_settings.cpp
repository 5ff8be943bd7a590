/*
 * Builds the trigger section's rows and moves values between its text fields and the settings in
 * force. Refreshing fills the labels, fields and status line from the data. In the other
 * direction, the event filter hands a finished edit to commit, which parses the text, passes a
 * changed value to the controls and then shows whatever is in force. The refusal flag links the
 * two paths: commit sets it and refresh turns it into the limits message.
 */
#include "screens/trigger_settings.h"
#include "controls.h"
#include "data_process.h"
#include "l10n.h"
#include "screens/settings_form.h"
#include "theme.h"
#include "widgets/labels.h"
#include "widgets/trigger_badge.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {
// Indexed by Field, so the order must match the enum: threshold, hysteresis, hold, changes only.
const QString kUnits[] = {QStringLiteral("mW"), QStringLiteral("%"), QStringLiteral("s"),
                          QStringLiteral("%")};

// Writes up to ten significant digits with a decimal point in any language, so commit, which
// parses with the same C locale, can read the text back: 0.5 gives "0.5" and 20.0 gives "20".
QString numberText(double value) {
    return QLocale::c().toString(value, 'g', 10);
}
} // namespace

TriggerSettingsPanel::TriggerSettingsPanel(Data& data, Controls& controls, QWidget* parent)
    : QWidget(parent), m_data(data), m_controls(controls),
      m_heading(plainLabel(Theme::font(16), Theme::primary, this)),
      m_status(plainLabel(Theme::font(12), Theme::refreshAmber, this)) {
    QVBoxLayout* column = settings_form::addSectionColumn(this, m_heading);
    for (int which = ThresholdField; which < kFieldCount; ++which) {
        m_fields[which] = settings_form::addField(this, 120, 16, this);
        QLabel* unit = plainLabel(Theme::font(13), Theme::white70, this);
        unit->setText(kUnits[which]);
        m_labels[which] = settings_form::addRow(this, {m_fields[which], unit}, column);
    }
    m_status->setIndent(20);
    m_status->setWordWrap(true);
    m_status->setMaximumWidth(360);
    column->addWidget(m_status);
    column->addStretch();
    refresh();
}

// A refusal takes precedence over the trigger state in the status line, and an empty status hides
// the label.
void TriggerSettingsPanel::refresh() {
    const S& s = S::current();
    const QString five = QStringLiteral("     ");
    setLabelText(m_heading, s.triggerHeading());
    const QString names[kFieldCount] = {s.triggerThreshold(), s.triggerHysteresis(),
                                        s.triggerHold(), s.triggerChangesOnly()};
    for (int which = ThresholdField; which < kFieldCount; ++which) {
        setLabelText(m_labels[which], five + names[which] + QLatin1Char(':'));
        m_fields[which]->setAccessibleName(names[which] + QStringLiteral(" (") + kUnits[which] +
                                           QLatin1Char(')'));
        showValue(Field(which), false);
    }
    m_fields[ThresholdField]->setPlaceholderText(s.alarmOff());
    m_fields[ChangesField]->setPlaceholderText(s.alarmOff());
    const QString status = m_refused ? s.triggerLimits() : TriggerBadge::statusText(m_data);
    setLabelText(m_status, status);
    m_status->setVisible(!status.isEmpty());
}

void TriggerSettingsPanel::showValue(Field which, bool evenWhileEditing) {
    QLineEdit* field = m_fields[which];
    // Refreshes from elsewhere must not overwrite half-typed text; commit passes true because
    // after Enter the field can still have the focus.
    if (field->hasFocus() && !evenWhileEditing)
        return;
    const TriggerSettings& trigger = m_data.trigger();
    QString text;
    switch (which) {
    case ThresholdField:
        text = trigger.armed() ? numberText(trigger.thresholdMw) : QString();
        break;
    case HysteresisField:
        text = numberText(trigger.hysteresisPercent);
        break;
    case HoldField:
        text = numberText(trigger.holdS);
        break;
    case ChangesField:
        text = m_data.changesOnly() > 0.0 ? numberText(m_data.changesOnly()) : QString();
        break;
    case kFieldCount:
        break;
    }
    // Setting the text moves the cursor to the end and clears the undo history, so an equal text
    // is left alone.
    if (field->text() != text)
        field->setText(text);
}

bool TriggerSettingsPanel::eventFilter(QObject* watched, QEvent* event) {
    for (int which = ThresholdField; which < kFieldCount; ++which)
        if (watched == m_fields[which] && settings_form::commitsField(event))
            commit(Field(which));
    // The event is passed on after the commit, so the field still does its own handling of it.
    return QWidget::eventFilter(watched, event);
}

void TriggerSettingsPanel::commit(Field which) {
    const QString text = m_fields[which]->text().trimmed();
    bool isNumber = text.isEmpty();
    // An empty threshold or "changes only" is off; the other two keep their value.
    const double value = text.isEmpty() ? 0.0 : QLocale::c().toDouble(text, &isNumber);
    bool applied = false;
    // Empty text counts as the number 0 and so switches off the threshold or "changes only". An
    // emptied hold field fails this test instead: nothing is applied, the old time returns and the
    // limits are shown.
    if (isNumber && (!text.isEmpty() || which == ThresholdField || which == ChangesField)) {
        if (which == ChangesField) {
            // An unchanged value counts as applied without calling the controls, so leaving an
            // untouched field is not a refusal.
            applied = value == m_data.changesOnly() || m_controls.setChangesOnly(value);
        } else {
            // The edit is made on a copy of all the trigger settings, so the other two values go
            // along unchanged and a refused value never reaches the data from here.
            TriggerSettings trigger = m_data.trigger();
            double& target = which == ThresholdField    ? trigger.thresholdMw
                             : which == HysteresisField ? trigger.hysteresisPercent
                                                        : trigger.holdS;
            target = value;
            applied = trigger == m_data.trigger() || m_controls.setTrigger(trigger);
        }
    }
    // Set before refresh, which reads it to choose the status text; it stays until the next commit
    // of any field.
    m_refused = !applied;
    showValue(which, true);
    refresh();
    if (m_refused)
        settings_form::revealStatus(m_status);
}
