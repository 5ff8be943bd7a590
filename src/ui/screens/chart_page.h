#pragma once
#include "screens/screen_frame.h"

#include <memory>

class ActionButtons;
class AlarmBadge;
class BusySpinner;
class ChartCanvas;
class ChartFreeze;
class ChartOverlay;
class ChartReadingRow;
class CoordinateSystem;
class PanelBox;
class PowerProgress;
class QLabel;
class StabilityPanel;
class StatisticsLine;
class WavelengthSelector;

// The chart screen: the power curve, the reading row with the Mark and Accumulate buttons, the
// progress bar with its scale marks, the statistics, and the refresh-rate, Zero, Clear and Hold
// buttons.
// The curve lives in the shared chart buffers, so a new chart screen shows the old one's curve.
class Chart : public ScreenFrame {
    Q_OBJECT
public:
    explicit Chart(const Services& services, QWidget* parent = nullptr);
    ~Chart() override;

    // The live chart screen, or nullptr.
    [[nodiscard]] static Chart* currentInstance();

    // Hold on or off; the Hold button turns orange-red while this screen holds.
    void hold(bool value);
    // Switches accumulate mode; the button is green while it is on.
    void setAccumulate();

    [[nodiscard]] QLabel* titleLabel() const { return m_title; }
    [[nodiscard]] AlarmBadge* alarmBadge() const { return m_alarmBadge; }
    [[nodiscard]] PanelBox* chartBox() const { return m_box; }
    [[nodiscard]] ChartCanvas* canvas() const { return m_canvas; }
    // The freeze, open and export controls in the chart's corner, and the frozen view.
    [[nodiscard]] ChartFreeze* freeze() const { return m_freeze; }
    // The choice between the shown meter's curve and every meter's; none where the services
    // hold no set of meters.
    [[nodiscard]] ChartOverlay* overlay() const { return m_overlay; }
    [[nodiscard]] ChartReadingRow* readingRow() const { return m_reading; }
    [[nodiscard]] PowerProgress* progress() const { return m_progress; }
    [[nodiscard]] StatisticsLine* statistics() const { return m_statistics; }
    [[nodiscard]] ActionButtons* actions() const { return m_actions; }
    [[nodiscard]] StabilityPanel* stabilityPanel() const { return m_stability; }
    [[nodiscard]] BusySpinner* spinner() const { return m_spinner; }
    [[nodiscard]] WavelengthSelector* wavelengthSelector() const { return m_wavelength; }

    // Distance between the window's edges and the chart box's.
    static constexpr qreal kBoxInset = 17.5;

protected:
    void rebuild() override;
    void resizeEvent(QResizeEvent* event) override;
    // Space freezes the chart or returns to the live curve (when no button takes it); M marks
    // this moment of the run, as the Mark button does.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildBox();
    void connectActions();

    // Paints the axes over the shared axis range; a painter, not data.
    std::unique_ptr<CoordinateSystem> m_coordinateSystem;
    QLabel* m_title;
    AlarmBadge* m_alarmBadge = nullptr;
    PanelBox* m_box;
    QWidget* m_chartSlot;
    ChartCanvas* m_canvas;
    ChartFreeze* m_freeze = nullptr;
    ChartOverlay* m_overlay = nullptr;
    ChartReadingRow* m_reading;
    PowerProgress* m_progress;
    StatisticsLine* m_statistics;
    ActionButtons* m_actions;
    StabilityPanel* m_stability;
    BusySpinner* m_spinner;
    WavelengthSelector* m_wavelength;
};
