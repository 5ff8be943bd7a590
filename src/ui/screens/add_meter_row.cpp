/*
 * Shows how many meters are read and opens the dialog that adds one; metersChanged leads to
 * refresh(), which recounts them.
 */
#include "screens/add_meter_row.h"
#include "l10n.h"
#include "meter_set.h"
#include "screens/add_meter_dialog.h"
#include "widgets/rounded_button.h"

AddMeterRow::AddMeterRow(MeterSet* meters, QWidget* parent) : AddRow(parent), m_meters(meters) {
    connect(addButton(), &QAbstractButton::clicked, this, [this] {
        if (m_meters)
            openOrRaise(dialog(), [this] { return new AddMeterDialog(*m_meters, window()); });
    });
    // Without a meter set there is nothing to follow: refresh() hides the row and takes the count
    // as 0.
    if (m_meters)
        connect(m_meters, &MeterSet::metersChanged, this, &AddMeterRow::refresh);
    refresh();
}

void AddMeterRow::refresh() {
    setVisible(m_meters != nullptr);
    const S& s = S::current();
    const int count = m_meters ? m_meters->count() : 0;
    showTexts(s.meters(), s.addMeter(), s.metersCount().arg(count).arg(MeterSet::kMaxMeters),
              m_meters && count < MeterSet::kMaxMeters);
}

AddMeterDialog* AddMeterRow::dialog() const {
    return openDialogOf<AddMeterDialog>();
}
