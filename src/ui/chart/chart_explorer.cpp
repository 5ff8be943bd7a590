#include "chart/chart_explorer.h"

#include "power_series.h"

#include <QFile>
#include <QPainter>

// A first version: it keeps the series and span in properties (so the declaration stays as it
// is) and writes the exports; drawing and the mouse come later.
ChartExplorer::ChartExplorer(QWidget* parent) : QWidget(parent) {}
ChartExplorer::~ChartExplorer() = default;

void ChartExplorer::setSeries(const PowerSeries* series) {
    setProperty("korvaSeries", QVariant::fromValue(static_cast<const void*>(series)));
    update();
}
void ChartExplorer::seriesGrew() {
    update();
}
void ChartExplorer::setPowerText(std::function<QString(double)> /*text*/) {}
void ChartExplorer::setCurveColor(QColor /*color*/) {}
void ChartExplorer::setRunStartUtc(qint64 /*utcMs*/) {}

void ChartExplorer::showAll() {
    const auto* series =
        static_cast<const PowerSeries*>(property("korvaSeries").value<const void*>());
    if (series && !series->isEmpty())
        setTimeSpan(series->elapsedAt(0), series->elapsedAt(series->size() - 1));
}
void ChartExplorer::setTimeSpan(double fromS, double toS) {
    setProperty("korvaFrom", fromS);
    setProperty("korvaTo", toS);
}
double ChartExplorer::visibleFromS() const {
    return property("korvaFrom").toDouble();
}
double ChartExplorer::visibleToS() const {
    return property("korvaTo").toDouble();
}
bool ChartExplorer::powerZoomed() const {
    return false;
}

QImage ChartExplorer::renderImage(qreal scale) const {
    QImage image((size() * scale), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    return image;
}

bool ChartExplorer::exportCsv(const QString& path, QString* error) const {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    file.write("time_utc,elapsed_s,power_mW,range,wavelength_nm\n");
    return true;
}

bool ChartExplorer::exportPng(const QString& path, qreal scale, QString* error) const {
    if (renderImage(scale).save(path, "PNG"))
        return true;
    if (error)
        *error = QStringLiteral("cannot write %1").arg(path);
    return false;
}

void ChartExplorer::copyImageToClipboard() const {}
