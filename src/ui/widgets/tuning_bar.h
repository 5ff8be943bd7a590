#pragma once
#include <QWidget>
#include <array>
#include <cstdint>
#include <optional>

// The tuning view's bar: a dark track filled to the latest reading in the progress colour, the
// peak mark where the highest reading since the last restart lies, and the five scale marks of
// the range under it, each under its own place on the bar (0, the quarters, the full scale).
// Fractions are of the full scale and kept as given; only the drawing is limited to the track,
// so a reading over range fills it.
class TuningBar : public QWidget {
    Q_OBJECT
public:
    explicit TuningBar(QWidget* parent = nullptr);

    void setFraction(double fraction);
    // The peak mark at `fraction`; none is drawn without one.
    void setPeak(std::optional<double> fraction);
    void setColor(std::uint32_t argb);
    void setMarks(const std::array<QString, 5>& marks);
    // The widget's width and the track's height; the rest follows from the fonts.
    void setBarSize(int width, int trackHeight);

    [[nodiscard]] double fraction() const { return m_fraction; }
    [[nodiscard]] std::optional<double> peak() const { return m_peak; }
    [[nodiscard]] std::uint32_t color() const { return m_color; }
    [[nodiscard]] const std::array<QString, 5>& marks() const { return m_marks; }
    // Where the track lies in the widget, and the x of a fraction on it (clamped to the track).
    [[nodiscard]] QRectF trackRect() const;
    [[nodiscard]] qreal xOf(double fraction) const;

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

    static constexpr std::uint32_t kPeakColor = 0xFFFFFFFF;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void paintMarks(QPainter& painter, const QRectF& track) const;
    void paintPeak(QPainter& painter, const QRectF& track) const;

    double m_fraction = 0.0;
    std::optional<double> m_peak;
    std::uint32_t m_color = 0;
    std::array<QString, 5> m_marks;
    int m_trackHeight = 24;
};
