#pragma once
#include "readout_units.h"

#include <QList>
#include <QWidget>
#include <array>

class AveragingSetting;
class Controls;
class Data;
class QLabel;
class QLineEdit;
class QVBoxLayout;
class RoundedButton;

// The readout rows of the device screen: the unit (W/mW, dBm, dB, %), the reference of dB and %
// with the button that takes the reading on display as the new one, and the correction factor
// (applied on Enter or when the field loses focus; a text that is no valid factor goes back to
// the factor in force, with a short message), and the averaging of the readout
// (averaging_setting.h).
class ReadoutSettings final : public QWidget {
    Q_OBJECT
public:
    ReadoutSettings(Data& data, Controls& controls, QWidget* parent = nullptr);

    // Texts in the current language and the choice in force. Cheap: the device screen rebuilds
    // at every reading. A factor being typed is left alone.
    void refresh();

    [[nodiscard]] QLabel* heading() const { return m_heading; }
    [[nodiscard]] QLabel* rowLabel(int row) const { return m_rowLabels.at(std::size_t(row)); }
    [[nodiscard]] RoundedButton* unitButton(ReadoutUnit unit) const {
        return m_unitButtons.at(std::size_t(unit));
    }
    [[nodiscard]] QLabel* referenceValue() const { return m_reference; }
    [[nodiscard]] RoundedButton* setReferenceButton() const { return m_setReference; }
    [[nodiscard]] QLineEdit* factorEdit() const { return m_factor; }
    [[nodiscard]] AveragingSetting* averaging() const { return m_averaging; }
    // The last short message (empty and hidden when the last action worked).
    [[nodiscard]] QLabel* message() const { return m_message; }

private:
    void addRow(QVBoxLayout* column, int row, const QList<QWidget*>& controls);
    void takeReference();
    void applyFactor();
    void say(const QString& text);

    Data& m_data;
    Controls& m_controls;
    QLabel* m_heading;
    std::array<QLabel*, 3> m_rowLabels{};
    std::array<RoundedButton*, kReadoutUnits.size()> m_unitButtons{};
    QLabel* m_reference;
    RoundedButton* m_setReference;
    QLineEdit* m_factor;
    AveragingSetting* m_averaging;
    QLabel* m_message;
};
