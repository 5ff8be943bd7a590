/*
 * Draws a three-quarter ring that an endless animation turns while the widget is shown.
 */
#include "widgets/busy_spinner.h"
#include "theme.h"

#include <QPainter>
#include <QVariantAnimation>

BusySpinner::BusySpinner(QWidget* parent)
    : QWidget(parent), m_rotation(new QVariantAnimation(this)) {
    setFixedSize(40, 40);
    setAccessibleName(QStringLiteral("Busy"));
    m_rotation->setStartValue(0.0);
    m_rotation->setEndValue(360.0);
    m_rotation->setDuration(1200);
    // Loops until stopped; the step from 360 back to 0 is the same position, so no jump shows.
    m_rotation->setLoopCount(-1);
    connect(m_rotation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_angle = value.toReal();
        update();
    });
}

void BusySpinner::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Theme::color(Theme::primary), 4, Qt::SolidLine, Qt::RoundCap));
    const QRectF ring = QRectF(rect()).adjusted(4, 4, -4, -4);
    // drawArc() counts sixteenths of a degree, counter-clockwise; the minus sign makes the ring
    // turn clockwise.
    painter.drawArc(ring, int(-m_angle * 16), 270 * 16);
}

void BusySpinner::showEvent(QShowEvent*) {
    m_rotation->start();
}

void BusySpinner::hideEvent(QHideEvent*) {
    m_rotation->stop();
}
