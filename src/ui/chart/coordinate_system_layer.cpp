// The chart's static layer (axes, labels, logo) kept as one image between frames, and the grid
// drawn over it at every frame.
#include "chart/coordinate_system.h"

#include "chart/chart_axes.h"
#include "global.h"
#include "l10n.h"

#include <QPainter>
#include <QRegion>
#include <algorithm>

using chartaxes::kAxisOverhang;

QList<QRectF> CoordinateSystem::_layerParts(QSizeF size, const ChartLabels& labels) const {
    // Around a line or an arrowhead its pen's half width, a mitred corner and antialiasing; around
    // a text or the logo what glyphs and sampling may put beyond their rectangles.
    const double lineSpill = 2.0 * axisPaint.widthF() + 1.5;
    const double textSpill = 4.0 + labelStyle().font.pixelSize() / 4.0;
    const auto line = [&](double x, double y, double w, double h) {
        return QRectF(x, y, w, h).adjusted(-lineSpill, -lineSpill, lineSpill, lineSpill);
    };
    const auto text = [&](const QRectF& rect) {
        return rect.adjusted(-textSpill, -textSpill, textSpill, textSpill);
    };
    const double width = size.width();
    const double height = size.height();
    // The time axis with the labels under it, the power axis with the labels beside it (each a
    // band, which the canvas takes in long rows), their arrowheads, the power title with the logo
    // above the area and the time title in it.
    QRectF time = line(0.0, 0.0, width + kAxisOverhang, 0.0);
    for (const ChartLabel& label : labels.timeLabels)
        time |= text(label.rect);
    QRectF power = line(0.0, -height - kAxisOverhang, 0.0, height + kAxisOverhang);
    for (const ChartLabel& label : labels.powerLabels)
        power |= text(label.rect);
    QRectF top = text(labels.powerTitle.rect);
    if (!labels.logo.isEmpty())
        top |= text(labels.logo);
    return {time,  line(width + kAxisOverhang - 10.0, -4.0, 10.0, 8.0),
            power, line(-4.0, -height - kAxisOverhang, 8.0, 10.0),
            top,   text(labels.timeTitle.rect)};
}

QList<QRect> CoordinateSystem::_disjoint(const QList<QRect>& rects) {
    QRegion region;
    for (const QRect& rect : rects)
        region += rect;
    return {region.begin(), region.end()};
}

QRectF CoordinateSystem::_staticBounds(QSizeF size, const ChartLabels& labels) const {
    // Arrowheads reach 4 across the axes; glyphs may stick out of their advance a little, and
    // antialiasing and wide pens reach beyond the geometry.
    const double spill = 4.0 + std::max({axisPaint.widthF(), gridPaint.widthF(),
                                         labelStyle().font.pixelSize() / 4.0});
    QRectF bounds(-4.0, -size.height() - kAxisOverhang, size.width() + kAxisOverhang + 4.0,
                  size.height() + kAxisOverhang);
    bounds |= labels.timeTitle.rect | labels.powerTitle.rect;
    if (!labels.logo.isEmpty())
        bounds |= labels.logo;
    for (const ChartLabel& label : labels.timeLabels)
        bounds |= label.rect;
    for (const ChartLabel& label : labels.powerLabels)
        bounds |= label.rect;
    return bounds.adjusted(-spill, -spill, spill, spill);
}

bool CoordinateSystem::_drawCachedStatic(QPainter& canvas, QSizeF size) {
    // Only an unscaled canvas drawn over at full opacity gives the same pixels from the layer as
    // from drawing directly. The layer sits on whole device pixels and is drawn at the same
    // fraction of a pixel as the canvas (the chart's height is a third and a half of the
    // window's, rarely whole), so both rasterise alike.
    const QTransform transform = canvas.deviceTransform();
    QPaintDevice* device = canvas.device();
    if (!device || transform.type() > QTransform::TxTranslate || canvas.opacity() != 1.0 ||
        canvas.compositionMode() != QPainter::CompositionMode_SourceOver ||
        device->devicePixelRatioF() != 1.0 || canvas.viewTransformEnabled())
        return false;
    // The layer is placed in the painter's own coordinates: on a widget the device transform
    // also holds the widget's place in the window, which the painter adds again when drawing.
    const QTransform world = canvas.worldTransform();

    const AxisData& axis = axisData();
    LayerKey key{axis,
                 m_model.scale,
                 Global::singleMaxX,
                 size,
                 S::current().time(),
                 S::current().power(),
                 labelStyle().font,
                 titleStyle().font,
                 axisPaint,
                 imagePaint,
                 image.cacheKey(),
                 QPointF(world.dx(), world.dy()),
                 QSize(device->width(), device->height()),
                 int(canvas.renderHints().toInt())};
    if (!m_layerKey || !(*m_layerKey == key)) {
        // The layer spans what the chart draws, within the device: labels and arrowheads reach
        // outside the area. Its pixels are reused when the size stays.
        m_layerLabels = layoutLabels(size);
        const QRect bounds =
            _staticBounds(size, m_layerLabels).translated(key.origin).toAlignedRect() &
            QRect(QPoint(0, 0), key.deviceSize);
        const QSize layerSize = bounds.size().expandedTo(QSize(1, 1));
        if (m_layer.size() != layerSize) {
            m_layer = QImage(layerSize, QImage::Format_ARGB32_Premultiplied);
            m_layer.fill(Qt::transparent);
        }
        m_layerTopLeft = bounds.topLeft();
        // Only the parts that hold something are cleared, drawn into and copied to the canvas.
        m_layerRects.clear();
        const QRect layerRect = m_layer.rect();
        for (const QRectF& part : _layerParts(size, m_layerLabels))
            m_layerRects.append(
                part.translated(key.origin).toAlignedRect().translated(-m_layerTopLeft) &
                layerRect);
        m_layerRects = _disjoint(m_layerRects);
        const qsizetype stride = m_layer.bytesPerLine() / qsizetype(sizeof(QRgb));
        QRgb* const pixels = reinterpret_cast<QRgb*>(m_layer.bits());
        for (const QRect& rect : m_layerRects)
            for (int y = rect.top(); y <= rect.bottom(); ++y)
                std::fill_n(pixels + y * stride + rect.left(), rect.width(), QRgb(0));
        QPainter layer(&m_layer);
        layer.setRenderHints(canvas.renderHints());
        layer.translate(key.origin - m_layerTopLeft);
        chartaxes::paintAxesAndTexts(layer, size, m_layerLabels, axisPaint, textPainter);
        if (!m_layerLabels.logo.isEmpty())
            _drawImage(image, layer, m_layerLabels.logo);
        layer.end();
        m_layerKey = std::move(key);
    }
    canvas.save();
    canvas.resetTransform();
    for (const QRect& rect : m_layerRects)
        canvas.drawImage(m_layerTopLeft + rect.topLeft(), m_layer, rect);
    canvas.restore();
    // The grid goes over the axes and titles, as when everything is drawn directly; it is filled
    // as spans of pixels, which costs about what copying it from the layer would.
    m_grid.paint(canvas, size, m_layerLabels, gridPaint);
    return true;
}
