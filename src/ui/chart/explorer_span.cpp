/*
 * Computes the visible time span for zooming, panning and box selection. Every change here to
 * m_from and m_to ends in clampSpan(), which settles the width first and then the position. The
 * power span is set by zoomToBox() alone and is not limited to the data.
 */
#include "chart/explorer_span.h"

#include <algorithm>
#include <cmath>

void ExplorerSpan::setData(double firstS, double lastS, double minSpanS) {
    m_first = firstS;
    m_last = std::max(firstS, lastS);
    // The narrowest span stays above zero, since fractionOf() divides by the span's width.
    m_minSpan = minSpanS > 0.0 ? minSpanS : 1e-3;
    clampSpan(m_from, spanS());
}

double ExplorerSpan::maxSpanS() const {
    return std::max(m_last - m_first, m_minSpan);
}

void ExplorerSpan::showAll() {
    m_powerZoomed = false;
    const double width = maxSpanS();
    // A series shorter than the narrowest span sits in its middle.
    clampSpan((m_first + m_last) / 2.0 - width / 2.0, width);
}

void ExplorerSpan::setTimeSpan(double fromS, double toS) {
    if (!std::isfinite(fromS) || !std::isfinite(toS))
        return;
    if (toS < fromS)
        std::swap(fromS, toS);
    clampSpan(fromS, toS - fromS);
}

void ExplorerSpan::zoomAt(double anchor, double factor) {
    if (!std::isfinite(anchor) || !(factor > 0.0))
        return;
    // Read before the span changes. In a view of 0..100, anchor 0.25 with factor 0.5 holds time
    // 25: the width becomes 50 and the start 12.5.
    const double anchorS = timeAt(anchor);
    const double width = std::clamp(spanS() * factor, m_minSpan, maxSpanS());
    clampSpan(anchorS - anchor * width, width);
}

void ExplorerSpan::panBy(double widths) {
    if (std::isfinite(widths))
        clampSpan(m_from + widths * spanS(), spanS());
}

void ExplorerSpan::zoomToBox(double fromFraction, double toFraction, double lowMw, double highMw) {
    if (toFraction < fromFraction)
        std::swap(fromFraction, toFraction);
    if (highMw < lowMw)
        std::swap(lowMw, highMw);
    const double fromS = timeAt(fromFraction);
    // Both times use the old view. A box that is too narrow grows towards later times.
    setTimeSpan(fromS, std::max(timeAt(toFraction), fromS + m_minSpan));
    // A box without height zooms time only and leaves the power axis as it was.
    if (highMw > lowMw && std::isfinite(lowMw) && std::isfinite(highMw)) {
        m_powerZoomed = true;
        m_powerLow = lowMw;
        m_powerHigh = highMw;
    }
}

void ExplorerSpan::clampSpan(double fromS, double widthS) {
    widthS = std::clamp(widthS, m_minSpan, maxSpanS());
    // At least half the view stays over the data, and a view as wide as the data shows exactly
    // the data (the series may be shorter than the narrowest view).
    const double beyond = std::min(kOverscroll * widthS, maxSpanS() - widthS);
    // For data 0..100, a width of 40 lets the start range over -20..80, while a width of 100
    // allows just 0.
    const double lowest = std::min(m_first - beyond, m_last - widthS);
    const double highest = std::max(m_last - widthS + beyond, m_first);
    fromS = std::clamp(fromS, std::min(lowest, highest), std::max(lowest, highest));
    m_from = fromS;
    m_to = fromS + widthS;
}
