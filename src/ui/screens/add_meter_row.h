#pragma once
#include "screens/add_row.h"

class AddMeterDialog;
class MeterSet;

// The device screen's "Meters" row: how many meters the program reads and "Add meter", which
// opens the dialog that finds one (greyed out once the program reads as many as it can).
// Hidden where the program reads one meter only (no set of meters).
class AddMeterRow final : public AddRow {
    Q_OBJECT
public:
    // `meters` may be null.
    explicit AddMeterRow(MeterSet* meters, QWidget* parent = nullptr);

    // Texts in the current language and the number of meters.
    void refresh();
    // The dialog while it is open.
    [[nodiscard]] AddMeterDialog* dialog() const;

private:
    MeterSet* m_meters;
};
