#pragma once
#include <QPixmap>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>

class BusySpinner;
class Controls;
class Data;
class QVBoxLayout;
class ScreenState;
class WavelengthSelector;

class IconButton;
class QLabel;

// A black box with a thin translucent orange border and rounded corners. The box may be drawn
// narrower than the widget, so that children can reach past its left and right edges.
class PanelBox : public QWidget {
    Q_OBJECT
public:
    explicit PanelBox(QWidget* parent = nullptr);
    void setHorizontalInset(qreal inset);
    [[nodiscard]] QRectF boxRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The box is painted once per size into m_shape; the live chart and readings above it
    // repaint parts of it many times a second, and then only those parts are copied.
    void paintShape(QPainter& painter) const;

    qreal m_inset = 0;
    QPixmap m_shape;
};

// The progress bar: a dark track filled to a fraction in the progress colour. The fraction is
// kept as given (it exceeds 1 near the top of a band and is negative for negative readings);
// only the drawing is limited to the track.
class ProgressTrack : public QWidget {
    Q_OBJECT
public:
    explicit ProgressTrack(QWidget* parent = nullptr);
    void setFraction(double fraction);
    void setColor(std::uint32_t argb);
    [[nodiscard]] double fraction() const { return m_fraction; }
    [[nodiscard]] std::uint32_t color() const { return m_color; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_fraction = 0.0;
    std::uint32_t m_color = 0;
};

// The progress bar with the five scale marks under it, the first 40 pixels in from the left
// edge and the last 40 in from the right.
class PowerProgress : public QWidget {
    Q_OBJECT
public:
    PowerProgress(const Data& data, int markSize, std::uint32_t markColor,
                  QWidget* parent = nullptr);
    // Bar size, fill, colour and marks from the shared values.
    void refresh(qreal barWidth, qreal barHeight);
    [[nodiscard]] ProgressTrack* bar() const { return m_bar; }
    [[nodiscard]] QLabel* mark(int index) const { return m_marks.at(std::size_t(index)); }
    // The chart screen's bar follows the window size the home screen recorded and may be wider
    // than the chart's window: it is then cut at the edges instead of widening the window.
    [[nodiscard]] QSize minimumSizeHint() const override;

private:
    const Data& m_data;
    ProgressTrack* m_bar;
    QWidget* m_markRow;
    std::array<QLabel*, 5> m_marks{};
};

// "Min: " minimum, " Max: " maximum, " Avg: " mean. The captions are fixed texts, the same in
// both languages; a value too long for its third of the line is elided.
class StatisticsLine : public QWidget {
    Q_OBJECT
public:
    StatisticsLine(const Data& data, int captionSize, std::uint32_t captionColor, int valueSize,
                   QWidget* parent = nullptr);
    void refresh();
    // 0 minimum, 1 maximum, 2 mean.
    [[nodiscard]] QLabel* value(int index) const { return m_values.at(std::size_t(index)); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    const Data& m_data;
    std::array<QLabel*, 3> m_captions{};
    std::array<QLabel*, 3> m_values{};
};

// The refresh-rate, Zero, Clear and Hold buttons of the measuring screens, right-aligned.
// The screens connect the presses; refresh() shows the shared label and colour.
class ActionButtons : public QWidget {
    Q_OBJECT
public:
    enum Action { Refresh, Zero, Clear, Hold };

    explicit ActionButtons(int rightMargin, QWidget* parent = nullptr);
    void refresh();
    // Refresh rate, Zero and Clear act through `controls` and then rebuild `screen`; Hold
    // calls `toggleHold` (each screen has its own hold colour).
    void wire(ScreenState& screen, Controls& controls, std::function<void()> toggleHold);
    // Puts `widget` at the left of the row, `leftMargin` in from the edge; it takes what the
    // buttons leave, up to its size hint.
    void setLeading(QWidget* widget, int leftMargin);
    [[nodiscard]] IconButton* button(Action action) const {
        return m_buttons.at(std::size_t(action));
    }
    // The leading widget's controls and the buttons from left to right, for the screen's Tab
    // order.
    [[nodiscard]] QList<QWidget*> focusOrder() const;

private:
    std::array<IconButton*, 4> m_buttons{};
    QWidget* m_leading = nullptr;
};

// The body column of the measuring screens: a top gap for the connect button, the reading box,
// the action buttons, and in the rest the spinner (centred at its top) and the wavelength
// selector (at its bottom right). The screens keep the box within roomForBox().
void layOutMeasuringBody(QWidget& body, QVBoxLayout& column, QWidget* box,
                         Qt::Alignment boxAlignment, int buttonsGap, ActionButtons* actions,
                         BusySpinner* spinner, WavelengthSelector* wavelength);

// The height left for the box in `body` once the gaps, the action buttons and the spinner or
// the wavelength selector have theirs: a low window shrinks the box rather than letting the
// buttons cover it.
[[nodiscard]] int roomForBox(const QWidget& body, int buttonsGap, const ActionButtons& actions,
                             const BusySpinner& spinner, const WavelengthSelector& wavelength);
