// The chart's static layer (axes, titles, labels, logo) kept as images between frames, and the
// grid drawn over it at every frame.
#include "chart/coordinate_system.h"

#include "chart/chart_axes.h"
#include "global.h"
#include "l10n.h"

#include <QPainter>
#include <QRegion>
#include <algorithm>

using chartaxes::kAxisOverhang;

namespace {
// Around a text or the logo what glyphs and sampling may put beyond their rectangles.
double textSpill() {
    return 4.0 + CoordinateSystem::labelStyle().font.pixelSize() / 4.0;
}

QRectF withSpill(const QRectF& rect, double spill) {
    return rect.adjusted(-spill, -spill, spill, spill);
}
} // namespace

QList<QRectF> CoordinateSystem::_layerParts(QSizeF size, const ChartLabels& labels) const {
    // Around a line or an arrowhead its pen's half width, a mitred corner and antialiasing.
    const double lineSpill = 2.0 * axisPaint.widthF() + 1.5;
    const double spill = textSpill();
    const double width = size.width();
    const double height = size.height();
    // The time axis, the power axis with the labels beside it (a band, which the canvas takes in
    // long rows), their arrowheads, the power title with the logo above the area and the time
    // title in it.
    QRectF power =
        withSpill(QRectF(0.0, -height - kAxisOverhang, 0.0, height + kAxisOverhang), lineSpill);
    for (const ChartLabel& label : labels.powerLabels)
        power |= withSpill(label.rect, spill);
    QRectF top = withSpill(labels.powerTitle.rect, spill);
    if (!labels.logo.isEmpty())
        top |= withSpill(labels.logo, spill);
    return {withSpill(QRectF(0.0, 0.0, width + kAxisOverhang, 0.0), lineSpill),
            withSpill(QRectF(width + kAxisOverhang - 10.0, -4.0, 10.0, 8.0), lineSpill),
            power,
            withSpill(QRectF(-4.0, -height - kAxisOverhang, 8.0, 10.0), lineSpill),
            top,
            withSpill(labels.timeTitle.rect, spill)};
}

QList<QRectF> CoordinateSystem::_timeLabelParts(const ChartLabels& labels) {
    // One band under the time axis.
    QRectF band;
    for (const ChartLabel& label : labels.timeLabels)
        band |= withSpill(label.rect, textSpill());
    return {band};
}

QList<QRect> CoordinateSystem::_disjoint(const QList<QRect>& rects) {
    QRegion region;
    for (const QRect& rect : rects)
        region += rect;
    return {region.begin(), region.end()};
}

void CoordinateSystem::_prepare(KeptImage& kept, const QList<QRectF>& parts, QPointF origin,
                                QSize deviceSize) {
    // The image spans its parts, within the device; its pixels are reused when the size stays.
    QList<QRect> onDevice;
    QRect bounds;
    for (const QRectF& part : parts) {
        const QRect rect =
            part.translated(origin).toAlignedRect() & QRect(QPoint(0, 0), deviceSize);
        if (rect.isEmpty())
            continue;
        onDevice.append(rect);
        bounds |= rect;
    }
    const QSize size = bounds.size().expandedTo(QSize(1, 1));
    if (kept.pixels.size() != size) {
        kept.pixels = QImage(size, QImage::Format_ARGB32_Premultiplied);
        kept.pixels.fill(Qt::transparent);
    }
    kept.topLeft = bounds.topLeft();
    for (QRect& rect : onDevice)
        rect.translate(-kept.topLeft);
    // Only the parts are cleared, drawn into and copied to the canvas.
    kept.parts = _disjoint(onDevice);
    const qsizetype stride = kept.pixels.bytesPerLine() / qsizetype(sizeof(QRgb));
    QRgb* const pixels = reinterpret_cast<QRgb*>(kept.pixels.bits());
    for (const QRect& rect : kept.parts)
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            std::fill_n(pixels + y * stride + rect.left(), rect.width(), QRgb(0));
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
    const QPointF origin(world.dx(), world.dy());
    const QSize deviceSize(device->width(), device->height());
    const int renderHints = int(canvas.renderHints().toInt());

    LayerKey key{axisData(),
                 m_model.scale,
                 size,
                 S::current().time(),
                 S::current().power(),
                 labelStyle().font,
                 titleStyle().font,
                 axisPaint,
                 imagePaint,
                 image.cacheKey(),
                 origin,
                 deviceSize,
                 renderHints};
    TimeLabelsKey timeKey{Global::meter().singleMaxX,
                          size.width(),
                          labelStyle().font,
                          origin,
                          deviceSize,
                          renderHints};
    const bool layerStale = !m_layerKey || !(*m_layerKey == key);
    const bool timeLabelsStale = !m_timeLabelsKey || !(*m_timeLabelsKey == timeKey);
    if (layerStale || timeLabelsStale)
        m_layerLabels = layoutLabels(size);
    const auto drawInto = [&](KeptImage& kept, const auto& draw) {
        QPainter painter(&kept.pixels);
        painter.setRenderHints(canvas.renderHints());
        painter.translate(origin - kept.topLeft);
        draw(painter);
    };
    if (layerStale) {
        _prepare(m_layer, _layerParts(size, m_layerLabels), origin, deviceSize);
        drawInto(m_layer, [&](QPainter& layer) {
            chartaxes::paintAxes(layer, size, axisPaint);
            chartaxes::paintTitles(layer, m_layerLabels, textPainter);
            chartaxes::paintTickLabels(layer, m_layerLabels.powerLabels, textPainter);
            // Above the area, where it never hides the curve; left out where there is no room.
            if (!m_layerLabels.logo.isEmpty())
                _drawImage(image, layer, m_layerLabels.logo);
        });
        m_layerKey = std::move(key);
    }
    if (timeLabelsStale) {
        _prepare(m_timeLabels, _timeLabelParts(m_layerLabels), origin, deviceSize);
        drawInto(m_timeLabels, [&](QPainter& labels) {
            chartaxes::paintTickLabels(labels, m_layerLabels.timeLabels, textPainter);
        });
        m_timeLabelsKey = std::move(timeKey);
    }
    // Nothing of one image lies on what the other holds, so they go on in either order.
    canvas.save();
    canvas.resetTransform();
    for (const KeptImage* kept : {&m_layer, &m_timeLabels})
        for (const QRect& rect : kept->parts)
            canvas.drawImage(kept->topLeft + rect.topLeft(), kept->pixels, rect);
    canvas.restore();
    // The grid goes over the axes and titles, as when everything is drawn directly; it is filled
    // as spans of pixels, which costs about what copying it from the layer would.
    m_grid.paint(canvas, size, m_layerLabels, gridPaint);
    return true;
}
