#pragma once
#include "screens/screen_frame.h"

class ActionButtons;
class AlarmBadge;
class TriggerBadge;
class BusySpinner;
class EnergyLine;
class PanelBox;
class PowerProgress;
class QLabel;
class QSpacerItem;
class ReadingLine;
class StabilityPanel;
class StatisticsLine;
class WavelengthSelector;

// The first screen: the live reading in large digits, the progress bar with its scale marks,
// the statistics (and the energy when switched on), and the refresh-rate, Zero, Clear and Hold
// buttons. Creating it starts the link manager.
class HomePage : public ScreenFrame {
    Q_OBJECT
public:
    explicit HomePage(const Services& services, QWidget* parent = nullptr);

    // The live home screen, or nullptr.
    [[nodiscard]] static HomePage* currentInstance();

    // Hold on or off; the Hold button turns dark red while this screen holds.
    void hold(bool value);
    // The statistics reset of Clear (the texts stay until the next reading).
    void onResetMax();

    [[nodiscard]] QLabel* titleLabel() const { return m_title; }
    [[nodiscard]] AlarmBadge* alarmBadge() const { return m_alarmBadge; }
    [[nodiscard]] TriggerBadge* triggerBadge() const { return m_triggerBadge; }
    [[nodiscard]] PanelBox* panel() const { return m_panel; }
    [[nodiscard]] QLabel* logo() const { return m_logo; }
    [[nodiscard]] ReadingLine* readingLine() const { return m_reading; }
    [[nodiscard]] PowerProgress* progress() const { return m_progress; }
    [[nodiscard]] StatisticsLine* statistics() const { return m_statistics; }
    [[nodiscard]] EnergyLine* energyLine() const { return m_energy; }
    [[nodiscard]] ActionButtons* actions() const { return m_actions; }
    [[nodiscard]] StabilityPanel* stabilityPanel() const { return m_stability; }
    [[nodiscard]] BusySpinner* spinner() const { return m_spinner; }
    [[nodiscard]] WavelengthSelector* wavelengthSelector() const { return m_wavelength; }

protected:
    void rebuild() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildPanel();
    void connectActions();
    void startLink();
    void showInitFailed(const QString& title, const QString& content, const QString& button);

    QLabel* m_title;
    AlarmBadge* m_alarmBadge = nullptr;
    TriggerBadge* m_triggerBadge = nullptr;
    PanelBox* m_panel;
    QLabel* m_logo;
    ReadingLine* m_reading;
    PowerProgress* m_progress;
    QSpacerItem* m_statisticsGap = nullptr;
    StatisticsLine* m_statistics;
    EnergyLine* m_energy;
    ActionButtons* m_actions;
    StabilityPanel* m_stability;
    BusySpinner* m_spinner;
    WavelengthSelector* m_wavelength;
};
