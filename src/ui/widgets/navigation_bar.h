#pragma once
#include "screen_registry.h"

#include <QWidget>

class IconButton;

// The bottom navigation bar: Digital, Chart, Calibrate, Device, Tuning (one item per page index).
// The item of Global::currentPageIndex is shown selected.
class NavigationBar : public QWidget {
    Q_OBJECT
public:
    explicit NavigationBar(QWidget* parent = nullptr);
    void refresh();
    [[nodiscard]] IconButton* item(int index) const { return m_items[index]; }
    // The items from left to right, however many there are, for the screen's Tab order. Enter
    // or Space on an item taps it.
    [[nodiscard]] QList<QWidget*> focusOrder() const;

signals:
    // Emitted after Global::currentPageIndex has been set to `index`.
    void tapped(int index);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    IconButton* m_items[kPageCount] = {};
};
