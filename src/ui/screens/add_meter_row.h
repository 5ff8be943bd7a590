#pragma once
#include <QWidget>

class AddMeterDialog;
class MeterSet;
class QLabel;
class RoundedButton;

// The device screen's "Meters" row: how many meters the program reads and "Add meter", which
// opens the dialog that finds one (greyed out once the program reads as many as it can).
// Hidden where the program reads one meter only (no set of meters).
class AddMeterRow final : public QWidget {
    Q_OBJECT
public:
    // `meters` may be null.
    explicit AddMeterRow(MeterSet* meters, QWidget* parent = nullptr);

    // Texts in the current language and the number of meters.
    void refresh();

    [[nodiscard]] RoundedButton* addButton() const { return m_add; }
    [[nodiscard]] QLabel* countLabel() const { return m_count; }
    // The dialog while it is open.
    [[nodiscard]] AddMeterDialog* dialog() const;

private:
    void openDialog();

    MeterSet* m_meters;
    QLabel* m_label;
    RoundedButton* m_add;
    QLabel* m_count;
};
