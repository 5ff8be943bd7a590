#pragma once
#include <QList>
#include <QWidget>

class Controls;
class Data;
class QLabel;
class RoundedButton;

// The settings row of the logging interval: every reading, or one session log row per 1 s,
// 10 s, 1 min, 10 min or 1 h, chosen with a button each and saved. The choice applies from the
// next run on, which the row says while the run going on still logs the other way.
class LoggingIntervalRow final : public QWidget {
    Q_OBJECT
public:
    LoggingIntervalRow(Data& data, Controls& controls, QWidget* parent = nullptr);

    // Texts in the current language and the choice in force.
    void refresh();

    static constexpr int kChoicesS[] = {0, 1, 10, 60, 600, 3600};
    [[nodiscard]] const QList<RoundedButton*>& buttons() const { return m_buttons; }
    [[nodiscard]] QLabel* nextRunHint() const { return m_nextRun; }

private:
    Data& m_data;
    Controls& m_controls;
    QList<RoundedButton*> m_buttons;
    QLabel* m_nextRun;
};
