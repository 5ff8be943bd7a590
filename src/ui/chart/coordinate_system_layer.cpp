// The chart's static layer (axes, grid, labels, logo) kept as one image between frames.
#include "chart/coordinate_system.h"

#include "chart/chart_axes.h"
#include "global.h"
#include "l10n.h"

#include <QPainter>
#include <algorithm>

using chartaxes::kAxisOverhang;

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
                 gridPaint,
                 imagePaint,
                 image.cacheKey(),
                 QPointF(world.dx(), world.dy()),
                 QSize(device->width(), device->height()),
                 int(canvas.renderHints().toInt())};
    if (!m_layerKey || !(*m_layerKey == key)) {
        // The layer spans what the chart draws, within the device: labels and arrowheads reach
        // outside the area. Its pixels are reused when the size stays.
        const ChartLabels labels = layoutLabels(size);
        const QRect bounds = _staticBounds(size, labels).translated(key.origin).toAlignedRect() &
                             QRect(QPoint(0, 0), key.deviceSize);
        const QSize layerSize = bounds.size().expandedTo(QSize(1, 1));
        if (m_layer.size() != layerSize)
            m_layer = QImage(layerSize, QImage::Format_ARGB32_Premultiplied);
        m_layer.fill(Qt::transparent);
        m_layerTopLeft = bounds.topLeft();
        QPainter layer(&m_layer);
        layer.setRenderHints(canvas.renderHints());
        layer.translate(key.origin - m_layerTopLeft);
        _drawStatic(layer, size, labels);
        layer.end();
        m_layerKey = std::move(key);
    }
    canvas.save();
    canvas.resetTransform();
    canvas.drawImage(m_layerTopLeft, m_layer);
    canvas.restore();
    return true;
}
