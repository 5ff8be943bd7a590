#pragma once
#include <QDialog>

class QLabel;
class QLineEdit;
class RoundedButton;

// Asks for a meter's name: a line for the label (empty: the meter is named by its serial or
// address again), Confirm and Cancel. Enter confirms, Esc cancels.
class MeterLabelDialog final : public QDialog {
    Q_OBJECT
public:
    explicit MeterLabelDialog(const QString& label, QWidget* parent = nullptr);

    // The label as typed.
    [[nodiscard]] QString label() const;
    [[nodiscard]] QLineEdit* field() const { return m_field; }
    [[nodiscard]] RoundedButton* confirmButton() const { return m_confirm; }
    [[nodiscard]] RoundedButton* cancelButton() const { return m_cancel; }

private:
    QLabel* m_hint;
    QLineEdit* m_field;
    RoundedButton* m_confirm;
    RoundedButton* m_cancel;
};
