#include "widgets/color_select.h"
#include "widgets/focus_frame.h"

#include <QConicalGradient>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QRadialGradient>
#include <cmath>

ColorSelectView::ColorSelectView(std::uint32_t initialColor, QWidget* parent)
    : QWidget(parent), m_currentColor(initialColor),
      m_thumbPosition(colorwheel::thumbFor(initialColor)),
      m_hue(colorwheel::hueSaturation(initialColor).hue),
      m_saturation(colorwheel::hueSaturation(initialColor).saturation) {
    setFixedSize(sizeHint());
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::CrossCursor);
    setAccessibleName(QStringLiteral("Colour wheel"));
}

QSize ColorSelectView::sizeHint() const {
    return {kViewSize + 2 * kMargin, kViewSize + 2 * kMargin};
}

void ColorSelectView::panTo(QPointF position) {
    apply(colorwheel::pickAt(position));
}

void ColorSelectView::apply(const colorwheel::Pick& pick) {
    if (pick.saturation > 0.0)
        m_hue = pick.hue;
    m_saturation = pick.saturation;
    // Repaint only when something visible changed.
    if (pick.color != m_currentColor || pick.thumb != m_thumbPosition)
        update();
    m_currentColor = pick.color;
    m_thumbPosition = pick.thumb;
    emit colorChanged(m_currentColor);
}

void ColorSelectView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    panTo(event->position() - QPointF(kMargin, kMargin));
}

void ColorSelectView::mouseMoveEvent(QMouseEvent* event) {
    // The drag keeps the pointer even outside the widget, so positions off the wheel count too.
    if (!(event->buttons() & Qt::LeftButton)) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    panTo(event->position() - QPointF(kMargin, kMargin));
}

void ColorSelectView::keyPressEvent(QKeyEvent* event) {
    double hue = m_hue;
    double saturation = m_saturation;
    switch (event->key()) {
    case Qt::Key_Right:
        hue += kHueStep;
        break;
    case Qt::Key_Left:
        hue -= kHueStep;
        break;
    case Qt::Key_PageUp:
        hue += kHuePageStep;
        break;
    case Qt::Key_PageDown:
        hue -= kHuePageStep;
        break;
    case Qt::Key_Up:
        saturation += kSaturationStep;
        break;
    case Qt::Key_Down:
        saturation -= kSaturationStep;
        break;
    default:
        // Esc, Enter and Tab belong to the page.
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    // Sums of tenths drift; ten presses from the centre must reach the rim exactly.
    saturation = std::round(saturation * 1000.0) / 1000.0;
    const colorwheel::Pick pick = colorwheel::pickOf(hue, saturation);
    // At the centre a turn changes no colour, only the way Up goes out.
    m_hue = pick.hue;
    apply(pick);
}

void ColorSelectView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.save();
    painter.translate(kMargin, kMargin);
    paintColorWheel(painter, colorwheel::kCentre, colorwheel::kRadius, m_thumbPosition,
                    m_currentColor);
    painter.restore();
    // Over the thumb, which may reach the edge.
    if (FocusFrame::shows(*this))
        FocusFrame::paint(painter, QRectF(rect()), kMargin);
}

void paintColorWheel(QPainter& painter, QPointF centre, double radius, QPointF thumb,
                     std::uint32_t color) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);

    // Qt's conical gradient runs counter-clockwise from its start angle; the hues run clockwise
    // from the top, so the stops go backwards from red at 90 degrees.
    QConicalGradient hues(centre, 90.0);
    const std::uint32_t clockwise[] = {0xFFFF0000, 0xFFFFFF00, 0xFF00FF00, 0xFF00FFFF,
                                       0xFF0000FF, 0xFFFF00FF, 0xFFFF0000};
    for (int i = 0; i <= 6; ++i)
        hues.setColorAt(1.0 - i / 6.0, QColor::fromRgba(clockwise[i]));
    painter.setBrush(hues);
    painter.drawEllipse(centre, radius, radius);

    QRadialGradient whitening(centre, radius);
    whitening.setColorAt(0.0, QColor::fromRgba(0xFFFFFFFF));
    whitening.setColorAt(1.0, QColor::fromRgba(0x00000000));
    painter.setBrush(whitening);
    painter.drawEllipse(centre, radius, radius);

    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor::fromRgba(0xFFFFFFFF), 2.0));
    painter.drawEllipse(thumb, 20.0, 20.0);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgba(color));
    painter.drawEllipse(thumb, 19.0, 19.0);
    painter.restore();
}
