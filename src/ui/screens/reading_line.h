#pragma once
#include <QFont>
#include <QWidget>

class QLabel;

// The home screen's reading line, centred: the reading right-aligned in a fixed slot in large
// digits, the unit, the data flash (its space kept while dark) and "Hold" while holding.
class ReadingLine : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSlotWidth = 350;
    static constexpr int kReadingSize = 110;

    explicit ReadingLine(QWidget* parent = nullptr);
    void refresh();

    // The reading's font for `text`: bold, tabular digits, 110 px unless the text would not fit
    // the slot at that size ("OverFlow", long payloads); then the largest size that fits.
    [[nodiscard]] static QFont readingFont(const QString& text);

    [[nodiscard]] QLabel* reading() const { return m_reading; }
    [[nodiscard]] QLabel* unit() const { return m_unit; }
    [[nodiscard]] QLabel* flash() const { return m_flash; }
    [[nodiscard]] QLabel* holdMarker() const { return m_hold; }

private:
    QLabel* m_reading;
    QLabel* m_unit;
    QLabel* m_flash;
    QLabel* m_hold;
};
