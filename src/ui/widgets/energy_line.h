#pragma once
#include <QWidget>

class Controls;
class QLabel;
class ReadingFigures;
class RoundedButton;

// The delivered energy on the home and tuning screens, in the statistics line's fonts and
// colours: "Energy: " the run's, "Since reset: " the energy since Reset energy, and the Reset
// energy button. It shows only while the Device screen's "Show energy" is on; hidden, it takes
// no room, so the screens look as they do without it.
class EnergyLine : public QWidget {
    Q_OBJECT
public:
    EnergyLine(const ReadingFigures& figures, Controls& controls, QWidget* parent = nullptr);
    // Shown or hidden as chosen; texts in the current language and the figures as of now.
    void refresh();

    [[nodiscard]] QLabel* runValue() const { return m_runValue; }
    [[nodiscard]] QLabel* sinceResetValue() const { return m_sinceValue; }
    [[nodiscard]] RoundedButton* resetButton() const { return m_reset; }

private:
    const ReadingFigures& m_figures;
    QLabel* m_runCaption;
    QLabel* m_runValue;
    QLabel* m_sinceCaption;
    QLabel* m_sinceValue;
    RoundedButton* m_reset;
};
