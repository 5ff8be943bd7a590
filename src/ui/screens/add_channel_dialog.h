#pragma once
#include <QDialog>
#include <QPointer>

class DerivedChannels;
class MeterSet;
class QComboBox;
class QLabel;
class QLineEdit;
class RoundedButton;

// Derives a channel from two of the meters read: its kind (A/B, A/B in dB, A − B, A + B),
// meter A and meter B by name, and the pairing tolerance in ms (empty: the automatic one).
// Add derives it and closes; what refuses it (the same meter twice, no room for another
// channel, a tolerance out of range) is said in the dialog, which stays open.
class AddChannelDialog final : public QDialog {
    Q_OBJECT
public:
    AddChannelDialog(MeterSet& meters, DerivedChannels& derived, QWidget* parent = nullptr);

    // Derives the channel chosen; closes on success, else says why.
    void addChosen();

    [[nodiscard]] QComboBox* kindBox() const { return m_kind; }
    [[nodiscard]] QComboBox* meterBox(bool a) const { return a ? m_meterA : m_meterB; }
    [[nodiscard]] QLineEdit* toleranceField() const { return m_tolerance; }
    [[nodiscard]] QString statusText() const;
    [[nodiscard]] RoundedButton* addButton() const { return m_add; }
    [[nodiscard]] RoundedButton* cancelButton() const { return m_cancel; }

private:
    // The meters' names, keeping the picks where the meters stay.
    void fillMeters();
    void refresh();

    QPointer<MeterSet> m_meters;
    QPointer<DerivedChannels> m_derived;
    QLabel* m_status;
    QComboBox* m_kind;
    QComboBox* m_meterA;
    QComboBox* m_meterB;
    QLineEdit* m_tolerance;
    RoundedButton* m_add;
    RoundedButton* m_cancel;
};
