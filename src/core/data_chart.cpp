// The chart buffers: power values combined into chart points, kept in a rolling window or an
// accumulating record that is halved when it grows long, and converted to pixel positions.
#include "data_process.h"
#include "files.h"
#include "global.h"
#include "logging.h"
#include "math_util.h"

#include <cmath>
#include <utility>

namespace {
// Accumulate mode halves the record when its capacity reaches this many points.
constexpr int kHalvingCapacity = 800;
} // namespace

void Data::createCoordinateXData(int count) {
    coordinateXData.clear();
    const AxisData& axis = Global::meter().coordinate.axisData;
    const double width = Global::size.width();
    if (count <= 0)
        return;
    coordinateXData.reserve(count);
    for (int i = 0; i < count; ++i) {
        const double t = axis.maxX / count * i;
        coordinateXData.append((t - axis.minX) / (axis.maxX - axis.minX) * width);
    }
    m_slotKey = {count, axis.minX, axis.maxX, width};
    qCDebug(lcChart).nospace() << "生成的x坐标长度：" << coordinateXData.size();
}

void Data::ensureCoordinateXData(int count) {
    const AxisData& axis = Global::meter().coordinate.axisData;
    const SlotKey key{count, axis.minX, axis.maxX, Global::size.width()};
    if (key == m_slotKey && coordinateXData.size() == count)
        return;
    createCoordinateXData(count);
}

void Data::startChartSegment() {
    m_chartSegmentPending = true;
}

void Data::appendChartPoint(double value) {
    // The first point after a gap starts a piece of its own (a first point needs no mark).
    if (std::exchange(m_chartSegmentPending, false) && !powerPointsDy.isEmpty())
        powerSegmentStarts.append(powerPointsDy.size());
    powerPointsDy.append(value);
}

void Data::updatePowerPointDy(double value) {
    ensureCoordinateXData(Global::meter().pointCount);
    if (Global::meter().isAccumulate) {
        appendChartPoint(value);
        // The capacity and the time axis grow by two points for every two points beyond it.
        if (powerPointsDy.size() > Global::meter().pointCount - 2) {
            if (++extendCount == 2) {
                Global::meter().pointCount += 2;
                Global::meter().singleMaxX =
                    Global::meter().combinPowerCount * Global::meter().pointCount / 10.0;
                extendCount = 0;
            }
            if (Global::meter().pointCount == kHalvingCapacity)
                halfPoint();
        }
    } else {
        // Points that accumulate mode added beyond the capacity go first.
        for (; extendCount > 0; --extendCount)
            if (!powerPointsDy.isEmpty())
                powerPointsDy.removeLast();
        while (!powerSegmentStarts.isEmpty() && powerSegmentStarts.last() >= powerPointsDy.size())
            powerSegmentStarts.removeLast();
        appendChartPoint(value);
        if (powerPointsDy.size() > Global::meter().pointCount - 2) {
            const double removed = powerPointsDy.takeFirst();
            // A piece whose first point scrolled out now starts at the left edge.
            for (qsizetype& start : powerSegmentStarts)
                --start;
            if (!powerSegmentStarts.isEmpty() && powerSegmentStarts.first() == 0)
                powerSegmentStarts.removeFirst();
            // The largest point scrolled out: the axis may shrink to the remaining points.
            if (removed == Global::meter().maxPointDy)
                Global::meter().maxPointDy = MathUtil::max(powerPointsDy);
        }
    }
    updateMaxPointDy(value);
}

void Data::updateMaxPointDy(double value) {
    if (value > Global::meter().maxPointDy)
        Global::meter().maxPointDy = value;
    const double m = Global::meter().maxPointDy;
    const struct {
        double limit;
        const AxisData& range;
    } rows[] = {
        {10, Global::axisRange10mW},   {20, Global::axisRange20mW},   {50, Global::axisRange50mW},
        {100, Global::axisRange100mW}, {200, Global::axisRange200mW}, {500, Global::axisRange500mW},
        {1000, Global::axisRange1W},   {2000, Global::axisRange2W},   {5000, Global::axisRange5W},
        {10000, Global::axisRange10W}, {20000, Global::axisRange20W}, {30000, Global::axisRange30W},
        {40000, Global::axisRange40W},
    };
    for (const auto& row : rows) {
        if (m <= row.limit) {
            Global::meter().coordinate.axisData = row.range;
            return;
        }
    }
    // Above the largest range (or not a number): the axis stays as it is.
}

void Data::halfPoint() {
    ++Global::meter().halfCount;
    Global::meter().combinPowerCount = 1 << Global::meter().halfCount;

    // Means of pairs from the points that fill the capacity less two; the last mean is dropped
    // so that the halved record again sits two points below its (halved) capacity.
    QList<double> halved;
    const qsizetype used =
        std::min<qsizetype>(powerPointsDy.size(), Global::meter().pointCount - 2);
    halved.reserve(used / 2);
    for (qsizetype i = 0; i + 1 < used; i += 2)
        halved.append((powerPointsDy.at(i) + powerPointsDy.at(i + 1)) / 2);
    if (!halved.isEmpty())
        halved.removeLast();
    powerPointsDy = std::move(halved);
    // A piece starts at the first mean made only of its own points; a mean of a pair that spans
    // the gap stays with the piece before.
    QList<qsizetype> starts;
    for (const qsizetype start : std::as_const(powerSegmentStarts)) {
        const qsizetype halvedStart = (start + 1) / 2;
        if (halvedStart < powerPointsDy.size() && (starts.isEmpty() || starts.last() < halvedStart))
            starts.append(halvedStart);
    }
    powerSegmentStarts = std::move(starts);

    Global::meter().pointCount /= 2;
    createCoordinateXData(Global::meter().pointCount);
    qCInfo(lcChart).nospace() << "减半后的pointCount: " << Global::meter().pointCount;
    qCInfo(lcChart).nospace() << "减半后的.powerPointsDy.length: " << powerPointsDy.size();
}

void Data::updateLisenedPoints() {
    chartPoints(Global::meter().coordinate, Global::size, lisenedPoints);
    placeChartMarks();
}

void Data::chartPoints(const CoordinateModel& coordinate, QSizeF size, PointValues& out) const {
    const AxisData& axis = coordinate.axisData;
    const double height = size.height();
    // The slots follow the width at the next chart point; until then they are stretched to it.
    const double stretch = m_slotKey.width > 0.0 ? size.width() / m_slotKey.width : 1.0;
    const qsizetype count = std::min(powerPointsDy.size(), coordinateXData.size());
    // Rebuilt after every chart point: written in place, without a check per append, and with
    // one division for the whole curve (a pixel position may differ in its last bit).
    QList<QPointF>& points = out.points;
    points.resize(count);
    QPointF* const written = points.data();
    const double* const values = powerPointsDy.constData();
    const double* const positions = coordinateXData.constData();
    const PowerScale& scale = coordinate.scale;
    if (scale.logarithmic()) {
        double low = axis.minY;
        double high = axis.maxY;
        scale.fitSpan(low, high);
        for (qsizetype i = 0; i < count; ++i)
            written[i] =
                QPointF(positions[i] * stretch, scale.fraction(values[i], low, high) * height);
    } else {
        const double pixelsPerMilliwatt = height / (axis.maxY - axis.minY);
        for (qsizetype i = 0; i < count; ++i)
            written[i] =
                QPointF(positions[i] * stretch, (values[i] - axis.minY) * pixelsPerMilliwatt);
    }
    QList<qsizetype>& starts = out.segmentStarts;
    starts.clear();
    for (const qsizetype start : std::as_const(powerSegmentStarts))
        if (start < count)
            starts.append(start);
}

void Data::clearLisenedPoints() {
    powerPointsDy.clear();
    powerSegmentStarts.clear();
    m_chartSegmentPending = false;
    createCoordinateXData(Global::meter().pointCount);
}

void Data::clearChartData() {
    // A Clear ends a run that waits for its link to come back: the next readings start anew.
    if (m_runInterrupted)
        endMeasurementRun();
    Global::meter().maxPointDy = 0.0;
    Global::meter().pointCount = 200;
    clearLisenedPoints();
    m_storage.createPointDataFile();
    Global::meter().singleMaxX = 20.0;
    Global::meter().halfCount = 0;
    Global::meter().combinPowerCount = 1;
    combineCount = 0;
    combineSum = 0.0;
    // lisenedPoints stays: the old curve is drawn until the next chart point replaces it.
}
