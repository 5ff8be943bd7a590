#pragma once
#include "axis_range.h"
#include "chart/chart_axes.h"
#include "chart/text_painter.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QList>
#include <QPen>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <optional>

struct CoordinateModel;
class QPainter;

// Draws everything of the power chart except the curve: axes with arrowheads, their titles, the
// tick labels and the grid (chartaxes, as every chart of the program) and the logo above the
// area beside the power title. The vertical range is read from the
// model at every paint, so switching Global::meter().coordinate.axisData shows in the next frame.
class CoordinateSystem {
public:
    static inline const QString kLogoPath = QStringLiteral(":/assets/images/korvalogo2.png");

    explicit CoordinateSystem(CoordinateModel& model);

    // The caller has moved the origin to the bottom-left corner of the chart area: the area spans
    // x 0..W and y -H..0. Labels, titles and arrowheads are drawn outside it.
    void paint(QPainter& canvas, QSizeF size);

    [[nodiscard]] const AxisData& axisData() const;
    // The power axis drawn in place of the model's, such as one that covers several meters'
    // curves; nullopt: the model's again.
    void setPowerAxis(const std::optional<AxisData>& axis) { m_powerAxis = axis; }
    // The texts of a frame and where they go; paint() draws exactly these.
    [[nodiscard]] ChartLabels layoutLabels(QSizeF size);

    // Where the logo comes from; the next paint loads it again.
    void setImagePath(const QString& path);

    QImage image;
    bool imageLoaded = false;
    TextPainter textPainter;
    QPen axisPaint;
    QPen gridPaint;
    QColor imagePaint;

    // The styles of chartaxes: tick labels and axis titles.
    [[nodiscard]] static TextPainter::Style labelStyle() { return chartaxes::labelStyle(); }
    [[nodiscard]] static TextPainter::Style titleStyle() { return chartaxes::titleStyle(); }

private:
    void _drawImage(const QImage& logo, QPainter& canvas, const QRectF& target);
    void _loadImage();

    // Everything the static layer depends on but the time axis's length (the time labels are
    // kept apart); a frame whose key matches reuses the layer.
    struct LayerKey {
        AxisData axis;
        PowerScale scale;
        QSizeF size;
        QString timeTitle;
        QString powerTitle;
        QFont labelFont;
        QFont titleFont;
        QPen axisPen;
        QColor imagePaint;
        qint64 imageKey = 0;
        QPointF origin; // the chart area's bottom-left corner, in the painter's own coordinates
        QSize deviceSize;
        int renderHints = 0;
        friend bool operator==(const LayerKey&, const LayerKey&) = default;
    };
    // Everything the time labels depend on.
    struct TimeLabelsKey {
        double singleMaxX = 0.0;
        double width = 0.0;
        QFont labelFont;
        QPointF origin;
        QSize deviceSize;
        int renderHints = 0;
        friend bool operator==(const TimeLabelsKey&, const TimeLabelsKey&) = default;
    };
    // A kept image: where it sits on the device and the parts of it that hold something
    // (disjoint, in its pixels), which are all that is cleared, drawn into and copied.
    struct KeptImage {
        QImage pixels;
        QPoint topLeft;
        QList<QRect> parts;
    };
    void _drawStatic(QPainter& canvas, QSizeF size, const ChartLabels& labels);
    // What the layer holds (the axes, the titles, the power labels and the logo) and what the
    // time labels take, with what antialiasing and glyphs put around them, in the painter's
    // frame; the rectangles may overlap.
    [[nodiscard]] QList<QRectF> _layerParts(QSizeF size, const ChartLabels& labels) const;
    [[nodiscard]] static QList<QRectF> _timeLabelParts(const ChartLabels& labels);
    [[nodiscard]] static QList<QRect> _disjoint(const QList<QRect>& rects);
    // Places kept over parts (in the painter's frame, its origin at origin on the device) and
    // clears them.
    static void _prepare(KeptImage& kept, const QList<QRectF>& parts, QPointF origin,
                         QSize deviceSize);
    // Draws the static layer through the cache; false when the canvas cannot take it as one
    // image (scaled, faded or composed differently) and it must be drawn directly.
    bool _drawCachedStatic(QPainter& canvas, QSizeF size);

    CoordinateModel& m_model;
    std::optional<AxisData> m_powerAxis;
    QString m_imagePath = kLogoPath;
    // Axes, labels and logo change only with the axis range, the time length, the size or the
    // language, while the curve changes with every reading: they are kept as images. The time
    // labels, which change whenever the time axis grows during a run, are kept apart from the
    // rest. The grid is drawn at every frame from the kept layout.
    KeptImage m_layer;
    KeptImage m_timeLabels;
    ChartLabels m_layerLabels;
    chartaxes::KeptGrid m_grid;
    std::optional<LayerKey> m_layerKey;
    std::optional<TimeLabelsKey> m_timeLabelsKey;
    // The logo scaled once for the device size it is drawn at; plain bilinear sampling of a
    // 4x larger image looks ragged.
    QImage m_scaledImage;
};
