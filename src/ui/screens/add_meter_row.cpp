#include "screens/add_meter_row.h"
#include "l10n.h"
#include "meter_set.h"
#include "screens/add_meter_dialog.h"
#include "theme.h"
#include "widgets/labels.h"
#include "widgets/rounded_button.h"

#include <QHBoxLayout>
#include <QLabel>

AddMeterRow::AddMeterRow(MeterSet* meters, QWidget* parent)
    : QWidget(parent), m_meters(meters), m_label(plainLabel(Theme::font(13), Theme::white70, this)),
      m_add(new RoundedButton(QString(), RoundedButton::settingsStyle({120, 40}), this)),
      m_count(plainLabel(Theme::font(13), Theme::white70, this)) {
    // A row as the reconnection row above it: a 140-wide label, then the button.
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(0, 10, 0, 0);
    line->setSpacing(12);
    m_label->setFixedWidth(140);
    line->addWidget(m_label);
    line->addWidget(m_add);
    line->addWidget(m_count);
    line->addStretch();
    connect(m_add, &QAbstractButton::clicked, this, &AddMeterRow::openDialog);
    if (m_meters)
        connect(m_meters, &MeterSet::metersChanged, this, &AddMeterRow::refresh);
    refresh();
}

void AddMeterRow::refresh() {
    setVisible(m_meters != nullptr);
    const S& s = S::current();
    setLabelText(m_label, QStringLiteral("     ") + s.meters() + QLatin1Char(':'));
    m_add->setLabel(s.addMeter());
    if (!m_meters)
        return;
    setLabelText(m_count, s.metersCount().arg(m_meters->count()).arg(MeterSet::kMaxMeters));
    m_add->setEnabled(m_meters->count() < MeterSet::kMaxMeters);
}

AddMeterDialog* AddMeterRow::dialog() const {
    // A closed one may wait for its deletion.
    for (AddMeterDialog* open : window()->findChildren<AddMeterDialog*>())
        if (open->isVisible())
            return open;
    return nullptr;
}

void AddMeterRow::openDialog() {
    if (!m_meters)
        return;
    if (AddMeterDialog* open = dialog()) {
        open->raise();
        return;
    }
    // Owned by the window: it stays while the screens change under it.
    auto* dialog = new AddMeterDialog(*m_meters, window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}
