#pragma once
#include "widgets/color_wheel_math.h"

#include <QWidget>
#include <cstdint>

class QPainter;

// The colour wheel: a press or a drag picks the colour under the pointer (hue by angle,
// saturation by distance, full brightness) and moves the thumb there. The wheel's own square is
// 300 x 300; a transparent margin around it leaves room for the thumb on the rim.
//
// It takes the keyboard focus (with the focus frame around it): Right and Left turn the hue
// clockwise and back by kHueStep degrees, PageUp and PageDown by kHuePageStep, Up and Down move
// the thumb out towards the rim and in towards the centre by kSaturationStep. A key picks as a
// pointer would, with the same signal.
class ColorSelectView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kViewSize = 300;
    static constexpr int kMargin = 20;
    static constexpr double kHueStep = 5.0;
    static constexpr double kHuePageStep = 30.0;
    static constexpr double kSaturationStep = 0.1;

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
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Shows `pick` and tells it: every pick, by pointer or key, ends here.
    void apply(const colorwheel::Pick& pick);

    std::uint32_t m_currentColor;
    QPointF m_thumbPosition;
    // The hue the keys turn from: at the centre the thumb has no direction, so the last one is
    // kept, and Up moves out along it.
    double m_hue;
    double m_saturation;
};

// Draws the wheel and its thumb with the wheel's square at the painter's origin.
void paintColorWheel(QPainter& painter, QPointF centre, double radius, QPointF thumb,
                     std::uint32_t color);
