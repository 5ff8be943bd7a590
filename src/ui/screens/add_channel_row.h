#pragma once
#include "screens/add_row.h"

class AddChannelDialog;
class DerivedChannels;
class MeterSet;

// The device screen's "Channels" row, under "Meters": how many channels are derived from the
// meters and "Add channel", which opens the dialog that derives one (greyed out with fewer than
// two meters or as many channels as can be). Hidden where the program reads one meter only.
class AddChannelRow final : public AddRow {
    Q_OBJECT
public:
    // `meters` and `derived` may be null.
    AddChannelRow(MeterSet* meters, DerivedChannels* derived, QWidget* parent = nullptr);

    // Texts in the current language and the number of channels.
    void refresh();
    // The dialog while it is open.
    [[nodiscard]] AddChannelDialog* dialog() const;

private:
    MeterSet* m_meters;
    DerivedChannels* m_derived;
};
