#pragma once
#include <QLabel>

class Timers;

// A transient message at the foot of a screen: shown over the content, hidden again after
// kShowMs. A newer message restarts the time. A held message (a state such as recording
// failing) shows whenever no transient one does, until it is cleared.
class MessageBar : public QLabel {
    Q_OBJECT
public:
    static constexpr int kShowMs = 4000;

    explicit MessageBar(Timers& timers, QWidget* parent = nullptr);
    void showMessage(const QString& text);
    // Empty: no held message.
    void setHeldMessage(const QString& text);
    [[nodiscard]] QString heldMessage() const { return m_held; }
    // Places the bar along the bottom edge of `area` (in the parent's coordinates).
    void placeAt(const QRect& area);

private:
    Timers& m_timers;
    quint64 m_generation = 0;
    QString m_held;
    bool m_transientShowing = false;
};
