#pragma once
#include <QWidget>
#include <array>

class ReadingFigures;
class QLabel;
class QLineEdit;
class QVBoxLayout;
class RoundedButton;

// The device screen's alarm settings, a column of its own: "Alarms", then the low and the high
// threshold in mW (an empty field is off; Enter or leaving the field applies and saves, a text
// that is no valid power goes back to the value in force) and the near-full-scale switch.
class AlarmSettingsPanel final : public QWidget {
    Q_OBJECT
public:
    explicit AlarmSettingsPanel(ReadingFigures& figures, QWidget* parent = nullptr);

    enum Row { LowRow = 0, HighRow = 1, NearFullRow = 2 };

    // Texts in the current language and the alarms in force; a field being edited keeps what
    // the user is typing.
    void refresh();

    [[nodiscard]] QLabel* heading() const { return m_heading; }
    [[nodiscard]] QLabel* rowLabel(Row row) const { return m_labels.at(row); }
    [[nodiscard]] QLineEdit* lowField() const { return m_fields[LowRow]; }
    [[nodiscard]] QLineEdit* highField() const { return m_fields[HighRow]; }
    [[nodiscard]] RoundedButton* nearFullButton() const { return m_nearFull; }

    // The largest threshold the fields take, in mW.
    static constexpr double kMaxMilliwatts = 100000.0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void addThresholdRow(Row row, QVBoxLayout* column);
    void addNearFullRow(QVBoxLayout* column);
    // Applies what `row`'s field holds, or puts the value in force back.
    void commit(Row row);
    void toggleNearFull();
    void showThreshold(Row row, bool evenWhileEditing);

    ReadingFigures& m_figures;
    QLabel* m_heading;
    std::array<QLabel*, 3> m_labels{};
    std::array<QLineEdit*, 2> m_fields{};
    std::array<QLabel*, 2> m_units{};
    RoundedButton* m_nearFull = nullptr;
};
