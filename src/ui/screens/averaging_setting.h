#pragma once
#include <QList>
#include <QWidget>
#include <array>

class Controls;
class QLabel;
class QLineEdit;
class RoundedButton;

// The averaging row of the device screen's readout section: Off, the last N readings or the
// last T seconds, and the N or T (applied on Enter or when the field loses focus; a value out of
// its limits goes back to the one in force, with a short message).
class AveragingSetting final : public QWidget {
    Q_OBJECT
public:
    enum Choice { Off, Readings, Seconds };

    explicit AveragingSetting(Controls& controls, QWidget* parent = nullptr);

    // Texts in the current language and the window in force; a value being typed is left alone.
    void refresh();

    [[nodiscard]] QLabel* rowLabel() const { return m_label; }
    [[nodiscard]] RoundedButton* button(Choice choice) const {
        return m_buttons.at(std::size_t(choice));
    }
    [[nodiscard]] QLineEdit* valueEdit() const { return m_value; }
    // The last short message (empty and hidden when the last value was taken).
    [[nodiscard]] QLabel* message() const { return m_message; }
    // The row's controls in Tab order.
    [[nodiscard]] QList<QWidget*> focusOrder() const;

private:
    void choose(Choice choice);
    void applyValue();
    void say(const QString& text);

    Controls& m_controls;
    QLabel* m_label;
    std::array<RoundedButton*, 3> m_buttons{};
    QLineEdit* m_value;
    QLabel* m_message;
    // What Readings and Seconds start with: the last value of each taken this run.
    int m_count = 10;
    double m_seconds = 5.0;
};
