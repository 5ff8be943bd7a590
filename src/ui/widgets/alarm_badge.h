#pragma once
#include <QWidget>
#include <cstdint>

class PowerAlarms;

// A small coloured mark with a warning icon that stands in a screen's title bar while a power
// alarm holds ("HIGH", "LOW", "NEAR FULL SCALE", "OVERFLOW"; several joined by " · "). It
// places itself: centred in the title bar, but never over the title before it, so it moves and
// covers nothing of the screen. Hidden while no alarm holds.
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

    // Red for a power above the high alarm or over the range, amber for the others.
    static constexpr std::uint32_t kSevereColor = 0xFFD32F2F;
    static constexpr std::uint32_t kWarningColor = 0xFFFFA000;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void place();

    const PowerAlarms& m_alarms;
    QWidget* m_title;
    QString m_text;
    std::uint32_t m_background = kWarningColor;
};
