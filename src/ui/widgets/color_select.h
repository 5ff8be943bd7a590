#pragma once
#include "widgets/color_wheel_math.h"

#include <QWidget>
#include <cstdint>

class QPainter;

// The colour wheel: a press or a drag picks the colour under the pointer (hue by angle,
// saturation by distance, full brightness) and moves the thumb there. The wheel's own square is
// 300 x 300; a transparent margin around it leaves room for the thumb on the rim.
class ColorSelectView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kViewSize = 300;
    static constexpr int kMargin = 20;

    // The wheel reads `initialColor` once; afterwards it keeps its own colour and thumb.
    explicit ColorSelectView(std::uint32_t initialColor, QWidget* parent = nullptr);

    [[nodiscard]] std::uint32_t currentColor() const { return m_currentColor; }
    // The thumb's centre in the wheel's own coordinates (origin at its square's top left).
    [[nodiscard]] QPointF thumbPosition() const { return m_thumbPosition; }
    // A point of the wheel's square in this widget's coordinates.
    [[nodiscard]] static QPointF toWidget(QPointF viewPoint) {
        return viewPoint + QPointF(kMargin, kMargin);
    }

    // Picks the colour at `position` (wheel coordinates) as a press or drag there does.
    void panTo(QPointF position);

    [[nodiscard]] QSize sizeHint() const override;

signals:
    // Every newly picked colour.
    void colorChanged(std::uint32_t argb);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    std::uint32_t m_currentColor;
    QPointF m_thumbPosition;
};

// Draws the wheel and its thumb with the wheel's square at the painter's origin.
void paintColorWheel(QPainter& painter, QPointF centre, double radius, QPointF thumb,
                     std::uint32_t color);
