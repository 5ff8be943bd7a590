#include "chart/chart_explorer.h"

#include "power_series.h"

#include <QPainter>

ChartExplorer::ChartExplorer(QWidget* parent) : QWidget(parent) {}
ChartExplorer::~ChartExplorer() = default;

void ChartExplorer::setSeries(const PowerSeries* /*series*/) { update(); }
void ChartExplorer::seriesGrew() { update(); }
void ChartExplorer::setPowerText(std::function<QString(double)> /*text*/) {}
void ChartExplorer::setCurveColor(QColor /*color*/) {}
void ChartExplorer::setRunStartUtc(qint64 /*utcMs*/) {}
void ChartExplorer::showAll() {}
void ChartExplorer::setTimeSpan(double /*fromS*/, double /*toS*/) {}
double ChartExplorer::visibleFromS() const { return 0.0; }
double ChartExplorer::visibleToS() const { return 0.0; }
bool ChartExplorer::powerZoomed() const { return false; }

QImage ChartExplorer::renderImage(qreal scale) const {
    QImage image((size() * scale), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    return image;
}

bool ChartExplorer::exportCsv(const QString& /*path*/, QString* error) const {
    if (error)
        *error = QStringLiteral("not built yet");
    return false;
}

bool ChartExplorer::exportPng(const QString& /*path*/, qreal /*scale*/, QString* error) const {
    if (error)
        *error = QStringLiteral("not built yet");
    return false;
}

void ChartExplorer::copyImageToClipboard() const {}
