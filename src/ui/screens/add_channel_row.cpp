/*
 * Shows the number of derived channels and opens the dialog that adds one. Changes of the meters
 * or of the channels lead to refresh(), which sets the row's visibility, texts and button anew.
 */
#include "screens/add_channel_row.h"
#include "derived_channels.h"
#include "l10n.h"
#include "meter_set.h"
#include "screens/add_channel_dialog.h"
#include "widgets/rounded_button.h"

// Keeps both pointers or neither: given only one, it stores null for both, so a test of m_derived
// alone also covers m_meters here and in refresh().
AddChannelRow::AddChannelRow(MeterSet* meters, DerivedChannels* derived, QWidget* parent)
    : AddRow(parent), m_meters(derived ? meters : nullptr), m_derived(meters ? derived : nullptr) {
    connect(addButton(), &QAbstractButton::clicked, this, [this] {
        if (m_derived)
            openOrRaise(dialog(),
                        [this] { return new AddChannelDialog(*m_meters, *m_derived, window()); });
    });
    if (m_derived) {
        connect(m_meters, &MeterSet::metersChanged, this, &AddChannelRow::refresh);
        connect(m_derived, &DerivedChannels::channelsChanged, this, &AddChannelRow::refresh);
    }
    refresh();
}

void AddChannelRow::refresh() {
    setVisible(m_derived != nullptr);
    const S& s = S::current();
    const int count = m_derived ? m_derived->count() : 0;
    showTexts(s.derivedChannels(), s.addChannel(),
              s.derivedChannelsCount().arg(count).arg(DerivedChannels::kMaxChannels),
              m_derived && m_meters->count() >= 2 && count < DerivedChannels::kMaxChannels);
}

AddChannelDialog* AddChannelRow::dialog() const {
    return openDialogOf<AddChannelDialog>();
}
