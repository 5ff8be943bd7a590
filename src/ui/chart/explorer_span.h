#pragma once

// What the explorable chart shows: a time span over the series' rows and, once the user zoomed
// into a box, a power span of its own. Pure arithmetic on seconds and fractions of the chart's
// width, so zoom, pan and their limits are easy to reason about and to test.
class ExplorerSpan {
public:
    // The series' first and last row times and the narrowest span the user may zoom to (a few
    // rows' width). The time span is kept within the new limits.
    void setData(double firstS, double lastS, double minSpanS);
    void showAll();
    // Clamped to the limits: never narrower than minSpanS, never wider than the data, never far
    // beyond its ends.
    void setTimeSpan(double fromS, double toS);

    // factor < 1 zooms in, > 1 out; the time at `anchor` (0..1 across the chart) stays there
    // unless a limit moves the span.
    void zoomAt(double anchor, double factor);
    // Moves the span by `widths` chart widths (positive: later times come into view).
    void panBy(double widths);
    // Zooms into the box between two fractions of the width, and its power span (mW).
    void zoomToBox(double fromFraction, double toFraction, double lowMw, double highMw);

    [[nodiscard]] double fromS() const { return m_from; }
    [[nodiscard]] double toS() const { return m_to; }
    [[nodiscard]] double spanS() const { return m_to - m_from; }
    [[nodiscard]] double timeAt(double fraction) const { return m_from + fraction * spanS(); }
    [[nodiscard]] double fractionOf(double timeS) const { return (timeS - m_from) / spanS(); }
    [[nodiscard]] double minSpanS() const { return m_minSpan; }
    [[nodiscard]] double maxSpanS() const;

    [[nodiscard]] bool powerZoomed() const { return m_powerZoomed; }
    [[nodiscard]] double powerLowMw() const { return m_powerLow; }
    [[nodiscard]] double powerHighMw() const { return m_powerHigh; }
    // Back to a power axis that follows the visible rows.
    void resetPower() { m_powerZoomed = false; }

    // How far beyond the data's ends the view may go, as a fraction of its width (less when
    // the view is nearly as wide as the data).
    static constexpr double kOverscroll = 0.5;

private:
    void clampSpan(double fromS, double widthS);

    double m_first = 0.0;
    double m_last = 0.0;
    double m_minSpan = 1e-3;
    double m_from = 0.0;
    double m_to = 1.0;
    bool m_powerZoomed = false;
    double m_powerLow = 0.0;
    double m_powerHigh = 0.0;
};
