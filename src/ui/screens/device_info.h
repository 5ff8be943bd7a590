#pragma once
#include "screens/screen_frame.h"

#include <QList>
#include <array>

class AddChannelRow;
class AddMeterRow;
class AlarmSettingsPanel;
class EnergySetting;
class TriggerSettingsPanel;
class LocalApiSettingsPanel;
class ScpiSettingsPanel;
class MqttSettingsPanel;
class QBoxLayout;
class QLabel;
class QVBoxLayout;
class QWidget;
class ReadoutSettings;
class ReconnectSetting;
class RoundedButton;
class LoggingIntervalRow;
class SessionFolderRow;

// The device-information screen (page 3): the connected meter's identity, the interface
// language, the three display colours with their colour pages, the restore button and the
// program version. It sends nothing to the meter and has no range buttons.
class DeviceInfo final : public ScreenFrame {
    Q_OBJECT
public:
    explicit DeviceInfo(const Services& services, QWidget* parent = nullptr);

    // The three colour rows, in screen order.
    enum ColorRow { DigitalRow = 0, ProgressRow = 1, ChartRow = 2 };
    static constexpr int kInfoLines = 5;

    [[nodiscard]] QLabel* titleLabel() const { return m_title; }
    [[nodiscard]] QLabel* deviceNameLabel() const { return m_deviceNameCaption; }
    [[nodiscard]] QLabel* deviceNameValue() const { return m_deviceName; }
    [[nodiscard]] QWidget* panel() const { return m_panel; }
    [[nodiscard]] QLabel* infoCaption(int line) const {
        return m_infoCaptions.at(std::size_t(line));
    }
    [[nodiscard]] QLabel* infoValue(int line) const { return m_infoValues.at(std::size_t(line)); }
    [[nodiscard]] QLabel* settingsHeading() const { return m_settingsHeading; }
    // Row 0 is the language, rows 1..3 the colours, row 4 the session folder, row 5 the
    // stability test.
    [[nodiscard]] QLabel* settingsLabel(int row) const { return m_rowLabels.at(std::size_t(row)); }
    [[nodiscard]] RoundedButton* chineseButton() const { return m_chinese; }
    [[nodiscard]] RoundedButton* englishButton() const { return m_english; }
    [[nodiscard]] RoundedButton* swatch(ColorRow row) const { return m_swatches.at(row); }
    [[nodiscard]] RoundedButton* changeButton(ColorRow row) const { return m_changes.at(row); }
    [[nodiscard]] QLabel* versionLabel() const { return m_version; }
    [[nodiscard]] RoundedButton* restoreButton() const { return m_restore; }
    // Opens the stability test's dialog; null where the program has no such test.
    [[nodiscard]] RoundedButton* stabilityTestButton() const { return m_stabilityTest; }
    [[nodiscard]] AlarmSettingsPanel* alarmSettings() const { return m_alarmSettings; }
    [[nodiscard]] TriggerSettingsPanel* triggerSettings() const { return m_triggerSettings; }
    [[nodiscard]] ReadoutSettings* readoutSettings() const { return m_readout; }
    [[nodiscard]] EnergySetting* energySetting() const { return m_energy; }
    [[nodiscard]] ReconnectSetting* reconnectSetting() const { return m_reconnect; }
    [[nodiscard]] AddMeterRow* addMeterRow() const { return m_addMeter; }
    [[nodiscard]] AddChannelRow* addChannelRow() const { return m_addChannel; }
    [[nodiscard]] LoggingIntervalRow* loggingIntervalRow() const { return m_loggingInterval; }
    [[nodiscard]] LocalApiSettingsPanel* apiSettings() const { return m_apiSettings; }
    [[nodiscard]] MqttSettingsPanel* mqttSettings() const { return m_mqttSettings; }
    [[nodiscard]] ScpiSettingsPanel* scpiSettings() const { return m_scpiSettings; }

protected:
    void rebuild() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The steps of building the screen, top to bottom.
    [[nodiscard]] QWidget* buildScrollingContent();
    void addNameRow(QWidget* content, QVBoxLayout* column);
    void addInfoPanel(QWidget* content, QVBoxLayout* column);
    void addSettings(QWidget* content, QVBoxLayout* column);
    void addSettingsRow(int row, const QList<QWidget*>& controls, QWidget* content,
                        QVBoxLayout* column);
    // The column right of the settings: the readout rows.
    void addSideColumn(QWidget* content, QVBoxLayout* column);
    void addVersionAndRestore(QWidget* content, QVBoxLayout* column);
    void switchLanguage(const QString& language, const QString& country);
    void openColorPage(ColorRow row);
    void restoreDefaults();
    void openStabilityTest();

    QLabel* m_title;
    QLabel* m_deviceNameCaption;
    QLabel* m_deviceName;
    QWidget* m_panel;
    std::array<QLabel*, kInfoLines> m_infoCaptions{};
    std::array<QLabel*, kInfoLines> m_infoValues{};
    QLabel* m_settingsHeading;
    std::array<QLabel*, 7> m_rowLabels{};
    RoundedButton* m_chinese;
    RoundedButton* m_english;
    std::array<RoundedButton*, 3> m_swatches{};
    std::array<RoundedButton*, 3> m_changes{};
    QLabel* m_version;
    RoundedButton* m_restore;
    SessionFolderRow* m_sessionFolder;
    LoggingIntervalRow* m_loggingInterval;
    RoundedButton* m_stabilityTest = nullptr;
    AlarmSettingsPanel* m_alarmSettings;
    TriggerSettingsPanel* m_triggerSettings;
    ReadoutSettings* m_readout;
    EnergySetting* m_energy;
    ReconnectSetting* m_reconnect;
    AddMeterRow* m_addMeter;
    AddChannelRow* m_addChannel;
    LocalApiSettingsPanel* m_apiSettings;
    ScpiSettingsPanel* m_scpiSettings;
    MqttSettingsPanel* m_mqttSettings;
    // The settings beside or over the readout and alarm settings, as the width allows.
    QBoxLayout* m_sections = nullptr;
};
