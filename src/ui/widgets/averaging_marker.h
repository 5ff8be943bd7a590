#pragma once
#include <QLabel>

struct AveragingWindow;

// The small grey marker beside a readout while the readout averages: "avg 10" (the last 10
// readings) or "avg 5 s" (the last 5 seconds). Hidden while averaging is off, so the screen
// looks as it does without averaging.
class AveragingMarker final : public QLabel {
    Q_OBJECT
public:
    explicit AveragingMarker(int pixelSize, QWidget* parent);

    // The marker's text for `window` in the current language; empty when it is off.
    [[nodiscard]] static QString textOf(const AveragingWindow& window);

    // The text of `window` in the current language; shown while averaging is on. Cheap: the
    // screens call it at every rebuild.
    void refresh(const AveragingWindow& window);
    // Places the marker (kept out of any layout) under the text of `anchor`, a sibling label,
    // starting where its text starts, wherever the anchor's layout puts it: the readout's line
    // keeps its sizes whether the marker shows or not.
    void followBelow(QLabel* anchor);
    void setPixelSize(int pixelSize);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();

    QLabel* m_anchor = nullptr;
};
