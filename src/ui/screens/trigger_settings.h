#pragma once
#include <QWidget>
#include <array>

class Controls;
class Data;
class QLabel;
class QLineEdit;

// The device screen's triggered logging, a section of its own: the threshold in mW (an empty
// field is off), the hysteresis in % and the hold time in s that end a triggered run, and
// "changes only" in % (empty: off). Enter or leaving a field applies and saves it; a value out
// of its limits is not applied, the field goes back to the value in force and the section says
// what the limits are. While armed the section shows the state, as the window's badge does.
class TriggerSettingsPanel final : public QWidget {
    Q_OBJECT
public:
    TriggerSettingsPanel(Data& data, Controls& controls, QWidget* parent = nullptr);

    enum Field { ThresholdField = 0, HysteresisField, HoldField, ChangesField, kFieldCount };

    // Texts in the current language and the settings in force; a field being edited keeps
    // what the user is typing.
    void refresh();

    [[nodiscard]] QLineEdit* field(Field which) const { return m_fields.at(which); }
    [[nodiscard]] QLabel* status() const { return m_status; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void commit(Field which);
    void showValue(Field which, bool evenWhileEditing);

    Data& m_data;
    Controls& m_controls;
    QLabel* m_heading;
    std::array<QLabel*, kFieldCount> m_labels{};
    std::array<QLineEdit*, kFieldCount> m_fields{};
    QLabel* m_status;
    bool m_refused = false; // the last value typed was out of its limits
};
