#pragma once
#include <QWidget>

class Controls;
class QLabel;
class ReadingFigures;
class RoundedButton;

// The device screen's "Show energy" row under the readout rows: an On/Off switch, saved at once.
// While on, the home and tuning screens show the delivered energy with its Reset energy button.
class EnergySetting final : public QWidget {
    Q_OBJECT
public:
    EnergySetting(const ReadingFigures& figures, Controls& controls, QWidget* parent = nullptr);

    // Texts in the current language and the choice in force.
    void refresh();

    [[nodiscard]] QLabel* label() const { return m_label; }
    [[nodiscard]] RoundedButton* switchButton() const { return m_switch; }

private:
    const ReadingFigures& m_figures;
    QLabel* m_label;
    RoundedButton* m_switch;
};
