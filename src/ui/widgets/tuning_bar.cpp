/*
 * Draws a level bar from stored values: the setters skip a value equal to the stored one and
 * otherwise ask for a repaint, and paintEvent then draws the track, the fill, the marks and the
 * peak in that order. The fill, the ticks and the peak all get their x from xOf, so they agree on
 * where a fraction lies. From the top down the widget is stacked as peak tip, track, overhang,
 * tick and text, and sizeHint adds up the same constants that the painting uses.
 */
#include "widgets/tuning_bar.h"
#include "theme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace {
// The track keeps this far from the widget's sides, so that the marks of 0 and of the full
// scale can be centred under its ends.
constexpr qreal kSideInset = 40;
// The peak mark: a triangle above the track pointing at a line across it.
constexpr qreal kPeakTipHeight = 10;
constexpr qreal kPeakTipHalfWidth = 7;
constexpr qreal kPeakOverhang = 4;
constexpr qreal kPeakLineWidth = 3;
constexpr std::uint32_t kPeakOutline = 0xFF000000;
constexpr qreal kTickLength = 6;
constexpr int kMarkSize = 16;

// Anything not finite gives 0, because std::clamp would let a NaN through into the painter's
// coordinates; 1.3 gives 1 and -0.2 gives 0.
double shownFraction(double fraction) {
    return std::isfinite(fraction) ? std::clamp(fraction, 0.0, 1.0) : 0.0;
}
} // namespace

TuningBar::TuningBar(QWidget* parent) : QWidget(parent) {
    setAccessibleName(QStringLiteral("Tuning bar"));
    setFont(Theme::font(kMarkSize));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void TuningBar::setFraction(double fraction) {
    if (fraction == m_fraction)
        return;
    m_fraction = fraction;
    // The description follows the drawn bar and not the stored value: 0.426 reads "43 %", and 1.3
    // reads "100 %" while fraction() still returns 1.3.
    setAccessibleDescription(
        QStringLiteral("%1 %").arg(std::lround(shownFraction(fraction) * 100)));
    update();
}

void TuningBar::setPeak(std::optional<double> fraction) {
    if (fraction == m_peak)
        return;
    m_peak = fraction;
    update();
}

void TuningBar::setColor(std::uint32_t argb) {
    if (argb == m_color)
        return;
    m_color = argb;
    update();
}

void TuningBar::setMarks(const std::array<QString, 5>& marks) {
    if (marks == m_marks)
        return;
    m_marks = marks;
    update();
}

// The width is at least 81 (two insets of 40 and one pixel of track). minimumWidth() is compared
// too, because a widget that merely happens to have the right width has not been fixed to it yet.
void TuningBar::setBarSize(int width, int trackHeight) {
    const int height = std::max(4, trackHeight);
    const int fullWidth = std::max(int(2 * kSideInset) + 1, width);
    if (height == m_trackHeight && fullWidth == this->width() && minimumWidth() == fullWidth)
        return;
    // Must be stored before the next line, since sizeHint() computes the height from it.
    m_trackHeight = height;
    setFixedSize(fullWidth, sizeHint().height());
    update();
}

QSize TuningBar::sizeHint() const {
    const qreal markHeight = QFontMetricsF(font()).height();
    // With the default track of 24 this is 10 + 24 + 4 + 6 = 44 plus the height of a text line,
    // rounded up below.
    const qreal height = kPeakTipHeight + m_trackHeight + kPeakOverhang + kTickLength + markHeight;
    return {width(), int(std::ceil(height))};
}

QSize TuningBar::minimumSizeHint() const {
    return sizeHint();
}

QRectF TuningBar::trackRect() const {
    return {kSideInset, kPeakTipHeight, std::max(0.0, width() - 2 * kSideInset),
            qreal(m_trackHeight)};
}

// At a widget width of 480 the track runs from 40 to 440, so 0.25 lies at 140.
qreal TuningBar::xOf(double fraction) const {
    const QRectF track = trackRect();
    return track.left() + track.width() * shownFraction(fraction);
}

void TuningBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRectF track = trackRect();
    painter.fillRect(track, Theme::color(Theme::progressTrack));
    painter.fillRect(QRectF(track.topLeft(), QPointF(xOf(m_fraction), track.bottom())),
                     Theme::color(m_color));
    paintMarks(painter, track);
    paintPeak(painter, track);
}

void TuningBar::paintMarks(QPainter& painter, const QRectF& track) const {
    painter.setPen(QPen(Theme::color(Theme::white54), 1));
    const QFontMetricsF metrics(font());
    const qreal tickTop = track.bottom() + kPeakOverhang;
    for (std::size_t i = 0; i < m_marks.size(); ++i) {
        // Five marks lie at i / 4, from 0 to 1. Rounding and then adding a half centres the
        // one-pixel tick on a pixel column.
        const qreal x = std::round(xOf(double(i) / 4)) + 0.5;
        painter.drawLine(QPointF(x, tickTop), QPointF(x, tickTop + kTickLength));
        const qreal textWidth = metrics.horizontalAdvance(m_marks[i]);
        const QRectF box(x - textWidth / 2, tickTop + kTickLength, textWidth, metrics.height());
        painter.drawText(box, Qt::AlignCenter, m_marks[i]);
    }
}

void TuningBar::paintPeak(QPainter& painter, const QRectF& track) const {
    if (!m_peak)
        return;
    // Switched on only now, after the track and the ticks, which keep their hard edges; the
    // slanted sides of the tip need it.
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal x = xOf(*m_peak);
    QPainterPath mark;
    mark.moveTo(x - kPeakTipHalfWidth, 0);
    mark.lineTo(x + kPeakTipHalfWidth, 0);
    mark.lineTo(x + kPeakLineWidth / 2, track.top());
    mark.lineTo(x + kPeakLineWidth / 2, track.bottom() + kPeakOverhang);
    mark.lineTo(x - kPeakLineWidth / 2, track.bottom() + kPeakOverhang);
    mark.lineTo(x - kPeakLineWidth / 2, track.top());
    mark.closeSubpath();
    // The outline keeps the mark visible on a fill of any colour, white included.
    painter.setPen(QPen(Theme::color(kPeakOutline), 1));
    painter.setBrush(Theme::color(kPeakColor));
    painter.drawPath(mark);
}
