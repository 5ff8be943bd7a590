#pragma once
#include <QWidget>

class AveragingMarker;
class IconButton;
class QLabel;
struct AveragingWindow;

// The chart screen's reading row, at the right: the Mark and Accumulate buttons, "Current: ", the
// reading right-aligned in a slot that holds the widest value the meter shows, the unit in a slot
// that holds the widest unit, the data flash (its space kept while dark) and "Hold" (its space
// kept while not holding), then "avg 10" while the readout averages. The slots keep their sizes,
// so the reading never moves.
class ChartReadingRow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kFieldWidth = 85;

    explicit ChartReadingRow(int rightMargin, QWidget* parent = nullptr);
    void refresh();
    void showAveraging(const AveragingWindow& window);

    // Marks this moment of the run (the M key does too).
    [[nodiscard]] IconButton* markButton() const { return m_mark; }
    [[nodiscard]] IconButton* accumulateButton() const { return m_accumulate; }
    [[nodiscard]] QLabel* caption() const { return m_caption; }
    [[nodiscard]] QWidget* field() const { return m_field; }
    [[nodiscard]] QLabel* reading() const { return m_reading; }
    [[nodiscard]] QLabel* unit() const { return m_unit; }
    [[nodiscard]] QLabel* flash() const { return m_flash; }
    [[nodiscard]] QLabel* holdMarker() const { return m_hold; }
    [[nodiscard]] AveragingMarker* averagingMarker() const { return m_averaging; }

private:
    IconButton* m_mark;
    IconButton* m_accumulate;
    QLabel* m_caption;
    QWidget* m_field;
    QLabel* m_reading;
    QLabel* m_unit;
    QLabel* m_flash;
    QLabel* m_hold;
    AveragingMarker* m_averaging;
};
