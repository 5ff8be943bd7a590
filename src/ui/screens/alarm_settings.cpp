/*
 * Lets the user edit the alarm settings held by ReadingFigures; the widgets only mirror them.
 * refresh() fills the texts and the values in force. Enter or leaving a field reaches commit()
 * through the event filter; it changes a copy of the settings, hands that to setAlarmSettings()
 * and writes the value in force back into the field. The fields are in mW, the settings in watts,
 * so both directions convert.
 */
#include "screens/alarm_settings.h"
#include "l10n.h"
#include "power_alarm_settings.h"
#include "reading_figures.h"
#include "screens/settings_form.h"
#include "theme.h"
#include "widgets/labels.h"
#include "widgets/rounded_button.h"

#include <QDoubleValidator>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <cmath>

namespace {
// The near-full switch while on: the theme's orange accent.
constexpr std::uint32_t kSwitchOnColor = Theme::secondaryContainer;

RoundedButton::Style switchStyle() {
    return RoundedButton::settingsStyle();
}

// "1500" for 1.5 W, "12.5" for 12.5 mW: mW to the field's three decimals, without trailing zeros.
QString milliwattText(double watts) {
    // Rounds to whole microwatts, then scales to mW: 0.00123456 W is 1234.56, rounded to 1235, and
    // shows as 1.235.
    const double milliwatts = std::round(watts * 1e6) / 1e3;
    return QLocale::c().toString(milliwatts, 'f', QLocale::FloatingPointShortest);
}
} // namespace

AlarmSettingsPanel::AlarmSettingsPanel(ReadingFigures& figures, QWidget* parent)
    : QWidget(parent), m_figures(figures),
      m_heading(plainLabel(Theme::font(16), Theme::primary, this)) {
    // The same gap above the heading as the settings beside it.
    QVBoxLayout* column = settings_form::addSectionColumn(this, m_heading);
    addThresholdRow(LowRow, column);
    addThresholdRow(HighRow, column);
    addNearFullRow(column);
    column->addStretch();
    // Comes last, as it writes into the labels, fields and switch that the rows above have
    // created.
    refresh();
}

// A row as the settings rows are: a 140-wide label, then the controls.
void AlarmSettingsPanel::addThresholdRow(Row row, QVBoxLayout* column) {
    auto* line = new QHBoxLayout;
    line->setSpacing(12);
    m_labels[row] = plainLabel(Theme::font(13), Theme::white70, this);
    m_labels[row]->setFixedWidth(140);
    line->addWidget(m_labels[row]);

    auto* field = new QLineEdit(this);
    field->setFixedSize(120, 40);
    field->setFont(Theme::font(14));
    auto* validator = new QDoubleValidator(0.0, kMaxMilliwatts, 3, field);
    validator->setNotation(QDoubleValidator::StandardNotation);
    // The C locale makes the decimal sign a point, matching what milliwattText() writes and
    // commit() parses.
    validator->setLocale(QLocale::c());
    field->setValidator(validator);
    // Enter and leaving the field commit; the filter sees both before the field does.
    field->installEventFilter(this);
    m_fields[row] = field;
    line->addWidget(field);
    m_units[row] = plainLabel(Theme::font(13), Theme::white70, this);
    m_units[row]->setText(QStringLiteral("mW"));
    line->addWidget(m_units[row]);
    line->addStretch();
    column->addLayout(line);
    column->addSpacing(10);
}

void AlarmSettingsPanel::addNearFullRow(QVBoxLayout* column) {
    auto* line = new QHBoxLayout;
    line->setSpacing(12);
    m_labels[NearFullRow] = plainLabel(Theme::font(13), Theme::white70, this);
    m_labels[NearFullRow]->setFixedWidth(140);
    line->addWidget(m_labels[NearFullRow]);
    m_nearFull = new RoundedButton(QString(), switchStyle(), this);
    m_nearFull->setCheckable(true);
    line->addWidget(m_nearFull);
    line->addStretch();
    column->addLayout(line);
    connect(m_nearFull, &QAbstractButton::clicked, this, &AlarmSettingsPanel::toggleNearFull);
}

void AlarmSettingsPanel::refresh() {
    const S& s = S::current();
    const QString five = QStringLiteral("     ");
    setLabelText(m_heading, s.alarms());
    const QString names[3] = {s.alarmLow(), s.alarmHigh(), s.alarmNearFull()};
    for (int row = LowRow; row <= NearFullRow; ++row)
        setLabelText(m_labels[row], five + names[row] + QLatin1Char(':'));
    // Only the two threshold rows have a field; m_fields has no entry for the near-full row.
    for (int row = LowRow; row <= HighRow; ++row) {
        m_fields[row]->setPlaceholderText(s.alarmOff());
        m_fields[row]->setAccessibleName(names[row] + QStringLiteral(" (mW)"));
        showThreshold(Row(row), false);
    }
    const bool on = m_figures.alarms().settings().nearFullScale;
    m_nearFull->setChecked(on);
    m_nearFull->setLabel(on ? s.alarmOn() : s.alarmOff());
    m_nearFull->setBackground(on ? kSwitchOnColor : Theme::white24);
    // The button's label is only the on or off text, so the accessible name says which setting it
    // is. Set after setLabel(), which may put the label there.
    m_nearFull->setAccessibleName(names[NearFullRow]);
}

void AlarmSettingsPanel::showThreshold(Row row, bool evenWhileEditing) {
    QLineEdit* field = m_fields[row];
    // refresh() passes false and leaves a focused field alone; commit() passes true, because after
    // Enter the field still has the focus.
    if (field->hasFocus() && !evenWhileEditing)
        return;
    const AlarmSettings& settings = m_figures.alarms().settings();
    const std::optional<double> watts = row == LowRow ? settings.lowWatts : settings.highWatts;
    const QString text = watts ? milliwattText(*watts) : QString();
    if (field->text() != text)
        field->setText(text);
}

bool AlarmSettingsPanel::eventFilter(QObject* watched, QEvent* event) {
    for (int row = LowRow; row <= HighRow; ++row) {
        if (watched != m_fields[row])
            continue;
        // The type is tested first, since only a key event may be cast to QKeyEvent. The event is
        // then passed on, so the field still handles it.
        const bool enter = event->type() == QEvent::KeyPress &&
                           (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Return ||
                            static_cast<QKeyEvent*>(event)->key() == Qt::Key_Enter);
        if (enter || event->type() == QEvent::FocusOut)
            commit(Row(row));
    }
    return QWidget::eventFilter(watched, event);
}

void AlarmSettingsPanel::commit(Row row) {
    const QString text = m_fields[row]->text().trimmed();
    // Works on a copy, so the comparison below can tell whether anything changed: Enter followed
    // by leaving the field applies a new value once.
    AlarmSettings settings = m_figures.alarms().settings();
    std::optional<double>& threshold = row == LowRow ? settings.lowWatts : settings.highWatts;
    if (text.isEmpty()) {
        threshold.reset();
    } else {
        bool isNumber = false;
        // The field's mW become watts: "1500" gives 1.5.
        const double watts = QLocale::c().toDouble(text, &isNumber) / 1000.0;
        // Anything else goes back to the value in force.
        if (isNumber && alarm_settings::isValidThreshold(watts))
            threshold = watts;
    }
    if (settings != m_figures.alarms().settings())
        m_figures.setAlarmSettings(settings);
    showThreshold(row, true);
}

void AlarmSettingsPanel::toggleNearFull() {
    // The new state comes from the stored setting, not from the button's own check mark, which the
    // click has already flipped; refresh() then sets the mark from the settings.
    AlarmSettings settings = m_figures.alarms().settings();
    settings.nearFullScale = !settings.nearFullScale;
    m_figures.setAlarmSettings(settings);
    refresh();
}
