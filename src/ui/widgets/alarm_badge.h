#pragma once
#include <QWidget>
#include <cstdint>

class PowerAlarms;

// A small coloured mark with a warning icon that stands in a screen's title bar while a power
// alarm holds ("HIGH", "LOW", "NEAR FULL SCALE", "OVERFLOW"; several joined by " · "). When the
// conditions have cleared it stays, latched, with what crossed, how often, the last value and
// its time ("HIGH ×3 · 25.00 W at 14:02:11"), until the user clicks it. It places itself:
// centred in the title bar, but never over the title before it, so it moves and covers nothing
// of the screen. Hidden while no alarm holds and none is latched.
class AlarmBadge final : public QWidget {
    Q_OBJECT
public:
    // `titleBar` is the parent; `title` the label it keeps clear of.
    AlarmBadge(const PowerAlarms& alarms, QWidget* titleBar, QWidget* title);

    // Follows the alarms (cheap when nothing changed: screens call it at every rebuild).
    void refresh();

    [[nodiscard]] QString text() const { return m_text; }
    [[nodiscard]] std::uint32_t background() const { return m_background; }
    [[nodiscard]] QSize sizeHint() const override;
    // Shows what crossed since the last acknowledgement, not a condition that holds now.
    [[nodiscard]] bool latched() const { return m_latched; }

    // Red for a power above the high alarm or over the range, amber for the others.
    static constexpr std::uint32_t kSevereColor = 0xFFD32F2F;
    static constexpr std::uint32_t kWarningColor = 0xFFFFA000;

signals:
    // The user clicked the badge: the latched alarms are seen.
    void acknowledgeRequested();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void place();

    const PowerAlarms& m_alarms;
    QWidget* m_title;
    QString m_text;
    std::uint32_t m_background = kWarningColor;
    bool m_latched = false;
};
