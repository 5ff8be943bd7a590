/*
 * Runs a single switch row for the energy display. A click sends the opposite of the current
 * choice through Controls, then refresh() reads the choice back from ReadingFigures, so the row
 * shows what is in force.
 */
#include "screens/energy_setting.h"
#include "controls.h"
#include "l10n.h"
#include "reading_figures.h"
#include "screens/settings_form.h"
#include "widgets/labels.h"
#include "widgets/rounded_button.h"

#include <QLabel>
#include <QVBoxLayout>

EnergySetting::EnergySetting(const ReadingFigures& figures, Controls& controls, QWidget* parent)
    : QWidget(parent), m_figures(figures),
      m_switch(new RoundedButton(QString(), RoundedButton::settingsStyle(), this)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_switch->setCheckable(true);
    m_label = settings_form::addRow(this, {m_switch}, column);
    m_label->setWordWrap(true);
    // The click has already flipped the checkable button, so the new value is worked out from the
    // figures instead.
    connect(m_switch, &QAbstractButton::clicked, this, [this, &controls] {
        controls.showEnergy(!m_figures.energyShown());
        refresh();
    });
    refresh();
}

void EnergySetting::refresh() {
    const S& s = S::current();
    setLabelText(m_label, QStringLiteral("     ") + s.energyShow() + QLatin1Char(':'));
    settings_form::showSwitch(m_switch, m_figures.energyShown());
    m_switch->setAccessibleName(s.energyShow());
}
