#pragma once
#include "reading_feed.h"
#include "services.h"

#include <QDateTime>
#include <QObject>
#include <QRect>
#include <functional>

class ChartExplorer;
class ChartExportBar;
class IconButton;
class QLabel;
class QWidget;

// Freezes the chart screen's live curve: a ChartExplorer over the live series takes the canvas's
// place at the span that was on screen, with the live chart's axes and time base, while the
// readings, statistics and recording go on (the series grows behind the still view). The corner
// of the chart holds the Freeze / Live button, the Open button for a replay window and, while
// frozen, the export buttons; above the chart a line says since when the view is paused.
class ChartFreeze : public QObject {
    Q_OBJECT
public:
    // `slot` holds the live `canvas`; the controls and the explorer are made inside `slot`.
    ChartFreeze(const Services& services, QWidget& slot, QWidget& canvas);

    [[nodiscard]] bool isFrozen() const { return m_frozen; }
    void setFrozen(bool frozen);

    // The controls from left to right, for the Tab order.
    [[nodiscard]] QList<QWidget*> focusOrder() const;
    [[nodiscard]] ChartExplorer* explorer() const { return m_explorer; }
    [[nodiscard]] ChartExportBar* exportBar() const { return m_exportBar; }
    [[nodiscard]] IconButton* freezeButton() const { return m_freeze; }
    [[nodiscard]] IconButton* openButton() const { return m_open; }
    // Where the corner controls begin (the Open button's left edge), in the slot.
    [[nodiscard]] int controlsLeft() const;
    // "Paused 14:32:05", shown while frozen.
    [[nodiscard]] QLabel* pausedLabel() const { return m_paused; }

    // Texts in the current language, the curve's colour and unit.
    void refresh();
    // The controls in the row above `chartArea`'s right end, the paused line in its middle, and
    // the explorer over the canvas's height within `inside` (the box's inner width).
    void place(const QRect& chartArea, const QRect& inside);

signals:
    void frozenChanged(bool frozen);

protected:
    // Keeps the explorer inside the slot when the slot's size changes without a new place().
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fitExplorer();
    void placePaused();
    void openSessionLog();
    [[nodiscard]] QString exportName() const;

    const Services m_services;
    QWidget& m_slot;
    QWidget& m_canvas;
    ChartExplorer* m_explorer;
    ChartExportBar* m_exportBar;
    IconButton* m_open;
    IconButton* m_freeze;
    QLabel* m_paused;
    QRect m_chartArea;
    QRect m_inside;
    QDateTime m_frozenAt;
    // The explorer repaints (at most once a frame) as the frozen run grows behind it.
    ReadingFeed::Subscription m_readingsFeed;
    bool m_frozen = false;
};
