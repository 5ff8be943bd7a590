#pragma once
#include <QWidget>

class Controls;
class IconButton;

// The four range buttons at the foot of the measuring screens: automatic, range 0, 1 and 2.
// A press only sends the range command; the colours follow when the meter reports its range.
class RangeButtons : public QWidget {
    Q_OBJECT
public:
    explicit RangeButtons(Controls& controls, QWidget* parent = nullptr);
    // Labels and colours from the shared values.
    void refresh();
    [[nodiscard]] IconButton* button(int position) const { return m_buttons[position]; }
    // The buttons from left to right, for the screen's Tab order.
    [[nodiscard]] QList<QWidget*> focusOrder() const;

private:
    IconButton* m_buttons[4] = {};
};
