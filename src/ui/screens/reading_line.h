#pragma once
#include <QFont>
#include <QWidget>

class AveragingMarker;
class QLabel;
struct AveragingWindow;

// The home screen's reading line, centred, as a meter's display: the reading right-aligned in a
// slot that holds the widest value the meter shows, the unit in a slot that holds the widest
// unit, the data flash and the "Hold" marker in slots of their own (kept while dark or hidden).
// Every slot keeps its size whatever shows, so the digits keep one size and end at one place.
class ReadingLine : public QWidget {
    Q_OBJECT
public:
    // The reading's slot is at least this wide, and its digits this large where the panel allows.
    static constexpr int kSlotWidth = 350;
    static constexpr int kReadingSize = 110;

    explicit ReadingLine(QWidget* parent = nullptr);
    // Sizes the line for a panel `width` wide: the largest digits, up to 110 px, at which the
    // whole line fits. The sizes change only with the width, never with the value.
    void fitWidth(int width);
    void refresh();
    // The "avg 10" marker under the unit while the readout averages over `window`.
    void showAveraging(const AveragingWindow& window);

    // The reading's font at `pixelSize` (bold, digits of equal width).
    [[nodiscard]] static QFont readingFont(int pixelSize);
    // The width the whole line takes with digits of `pixelSize`.
    [[nodiscard]] static int lineWidth(int pixelSize);

    [[nodiscard]] QLabel* reading() const { return m_reading; }
    [[nodiscard]] QLabel* unit() const { return m_unit; }
    [[nodiscard]] QLabel* flash() const { return m_flash; }
    [[nodiscard]] QLabel* holdMarker() const { return m_hold; }
    [[nodiscard]] AveragingMarker* averagingMarker() const { return m_averaging; }

private:
    void applySize(int pixelSize);

    QLabel* m_reading;
    QLabel* m_unit;
    QLabel* m_flash;
    QLabel* m_hold;
    AveragingMarker* m_averaging;
    int m_pixelSize = 0;
    int m_fittedWidth = -1;
};
