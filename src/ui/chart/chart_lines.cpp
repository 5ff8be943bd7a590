/*
 * Draws horizontal and vertical lines as filled rectangles, and leaves them to the painter's
 * stroker where a rectangle would not match. draw() compares its input with what it kept and calls
 * _prepare() when something differs. _prepare() sorts the rectangles into m_wide, in the painter's
 * frame, and m_tall, in device pixels. Since m_tall has the canvas's translation worked in, a
 * moved canvas needs a new preparation even for the same lines.
 */
#include "chart/chart_lines.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace chartpaint {
namespace {

// Whether every line can be filled as a rectangle with the same pixels as the stroker gives.
bool fillable(const QPainter& canvas, const QList<QLineF>& lines, const QPen& pen) {
    auto straight = [](const QLineF& line) {
        return line.x1() == line.x2() || line.y1() == line.y2();
    };
    // One slanted line sends the whole list to the stroker. Other caps would reach past the line's
    // ends, and a cosmetic pen's width does not follow the transform, while the rectangles assume
    // both.
    return std::all_of(lines.begin(), lines.end(), straight) && pen.style() == Qt::SolidLine &&
           pen.capStyle() == Qt::FlatCap && !pen.isCosmetic() &&
           pen.brush().style() == Qt::SolidPattern && canvas.testRenderHint(QPainter::Antialiasing);
}

} // namespace

void drawStraightLines(QPainter& canvas, const QList<QLineF>& lines, const QPen& pen) {
    // A fresh object has nothing prepared, so this works everything out on each call.
    StraightLines().draw(canvas, lines, pen);
}

void StraightLines::draw(QPainter& canvas, const QList<QLineF>& lines, const QPen& pen) {
    const QTransform transform = canvas.deviceTransform();
    const bool antialiased = canvas.testRenderHint(QPainter::Antialiasing);
    // m_prepared is asked first, so the members' initial values never pass for a match.
    if (!m_prepared || m_antialiased != antialiased || m_transform != transform || m_pen != pen ||
        m_lines != lines)
        _prepare(canvas, lines, pen);
    if (!m_fillable) {
        // This path leaves the pen set on the canvas; the filling path does not touch it.
        canvas.setPen(pen);
        canvas.drawLines(lines);
        return;
    }
    for (const auto& [rect, color] : m_wide)
        canvas.fillRect(rect, color);
    m_tall.fill(canvas);
}

void StraightLines::_prepare(const QPainter& canvas, const QList<QLineF>& lines, const QPen& pen) {
    m_prepared = true;
    m_antialiased = canvas.testRenderHint(QPainter::Antialiasing);
    m_transform = canvas.deviceTransform();
    m_pen = pen;
    m_lines = lines;
    m_wide.clear();
    m_tall = DeviceRects();
    m_fillable = fillable(canvas, lines, pen);
    if (!m_fillable)
        return;
    const QTransform& transform = m_transform;
    const bool translated = transform.type() <= QTransform::TxTranslate;
    QList<QRectF> tall; // in device pixels, drawn after the others
    tall.reserve(lines.size());
    QColor tallColor;
    for (const QLineF& line : lines) {
        const bool vertical = line.x1() == line.x2();
        // The scale across the line is what counts: a vertical line's thickness runs along x, so
        // it uses the length that a unit step in x has on the device.
        const double devicePerUnit = vertical ? std::hypot(transform.m11(), transform.m12())
                                              : std::hypot(transform.m21(), transform.m22());
        double width = pen.widthF();
        QColor color = pen.color();
        // A pen 0.25 wide at scale 2 covers half a device pixel: its alpha is halved and its width
        // becomes 0.5, which is one device pixel.
        if (width * devicePerUnit < 1.0) {
            color.setAlphaF(color.alphaF() * float(width * devicePerUnit));
            width = 1.0 / devicePerUnit;
        }
        const double half = width / 2.0;
        // The line runs along the middle of its rectangle. Normalizing handles lines given from
        // bottom to top or right to left, whose size would be negative.
        const QRectF rect = (vertical ? QRectF(QPointF(line.x1() - half, line.y1()),
                                               QPointF(line.x1() + half, line.y2()))
                                      : QRectF(QPointF(line.x1(), line.y1() - half),
                                               QPointF(line.x2(), line.y1() + half)))
                                .normalized();
        // A wide, low rectangle is a few long scanlines, which fillRect() blends fast; tall,
        // narrow ones are not (see fillDeviceRects()).
        if (vertical && translated) {
            tall.append(rect.translated(transform.dx(), transform.dy()));
            // Pen and scale are the same for all vertical lines, so one colour serves them all.
            tallColor = color;
        } else {
            m_wide.append({rect, color});
        }
    }
    if (!tall.isEmpty())
        m_tall = DeviceRects(tall, tallColor.rgba());
}

} // namespace chartpaint
