#pragma once
#include <QLabel>

class Data;

// A small mark in a screen's title bar while triggered logging or "changes only" is on:
// "Trigger armed: > 10 mW", "Recording (triggered)", "Changes only: > 5 %". It stands at the
// title bar's right, clear of the connect button. Hidden while both are off.
class TriggerBadge final : public QLabel {
    Q_OBJECT
public:
    TriggerBadge(const Data& data, QWidget* titleBar);

    // What the badge says for the record's state now; empty while both are off.
    [[nodiscard]] static QString statusText(const Data& data);
    // Follows the state (cheap when nothing changed: screens call it at every rebuild).
    void refresh();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();

    const Data& m_data;
};
