#pragma once
#include <QString>
#include <cstdint>

// The saved settings: every key the program keeps in the settings store, and the colours that
// apply while none is saved.
namespace settings {

inline const QString kLanguage = QStringLiteral("language");
inline const QString kDigitalColor = QStringLiteral("digitalColor");
inline const QString kProgressColor = QStringLiteral("progressColor");
inline const QString kChartColor = QStringLiteral("chartColor");
// Where the session logs go; absent: the "sessions" folder of the data directory.
inline const QString kSessionFolder = QStringLiteral("sessionFolder");
// The window of the stability figures in seconds: 10, 60 or 600; absent: 60.
inline const QString kStabilityWindow = QStringLiteral("stabilityWindow");
// The power alarms (power_alarm_settings.h): thresholds in W, the near-full switch "true";
// absent: that alarm is off.
inline const QString kAlarmLow = QStringLiteral("alarmLowW");
inline const QString kAlarmHigh = QStringLiteral("alarmHighW");
inline const QString kAlarmNearFullScale = QStringLiteral("alarmNearFullScale");
// The readout: the unit ("W", "dBm", "dB" or "%"; absent: "W"), the correction factor the
// readings are multiplied by (absent: 1) and the reference of dB and % (a power in mW; absent:
// none).
inline const QString kReadoutUnit = QStringLiteral("readoutUnit");
inline const QString kCorrectionFactor = QStringLiteral("correctionFactor");
inline const QString kReadoutReference = QStringLiteral("readoutReference");
// What the readout averages over: "count:N" (the last N readings, 1..1000), "seconds:T" (the
// last T seconds, 0.1..3600) or "off"; absent: off.
inline const QString kReadoutAveraging = QStringLiteral("readoutAveraging");
// "true": after the meter went away, connect to it again (reconnector.h); absent: off.
inline const QString kReconnect = QStringLiteral("reconnectAutomatically");
// The local API: on when "true", its port (1024..65535; absent: 8765) and the SHA-256 (hex) of
// its bearer token (absent: commands are refused). The token itself is never kept.
inline const QString kApiEnabled = QStringLiteral("apiEnabled");
inline const QString kApiPort = QStringLiteral("apiPort");
inline const QString kApiTokenHash = QStringLiteral("apiTokenHash");
// The SCPI interface (src/scpi): on when "true", and its port (1024..65535; absent: 5025).
inline const QString kScpiEnabled = QStringLiteral("scpiEnabled");
inline const QString kScpiPort = QStringLiteral("scpiPort");
// MQTT publishing (src/mqtt): "true" to publish; the broker's host, port (absent: 1883, 8883
// with TLS), user name, TLS "true", and the owner-only file holding the password (never the
// password itself); absent: off, no user, plain TCP.
inline const QString kMqttEnabled = QStringLiteral("mqttEnabled");
inline const QString kMqttHost = QStringLiteral("mqttHost");
inline const QString kMqttPort = QStringLiteral("mqttPort");
inline const QString kMqttUser = QStringLiteral("mqttUser");
inline const QString kMqttTls = QStringLiteral("mqttTls");
inline const QString kMqttPasswordFile = QStringLiteral("mqttPasswordFile");
// The topics' first levels (mqtt_rules.h; absent: "korva"), the seconds between published
// readings (0 to 3600; absent: 0, every reading) and Home Assistant's discovery "true" (absent:
// off).
inline const QString kMqttPrefix = QStringLiteral("mqttPrefix");
inline const QString kMqttInterval = QStringLiteral("mqttIntervalS");
inline const QString kMqttDiscovery = QStringLiteral("mqttDiscovery");
// The folder of the last file the user saved through a save dialog (an export); absent: the save
// dialogs start in the session logs' folder.
inline const QString kLastExportFolder = QStringLiteral("lastExportFolder");
// The logging interval of the session log and the outputs in seconds: 0 (absent) for every
// reading, or 1 to 3600 for one row per interval (interval_rows.h).
inline const QString kLoggingInterval = QStringLiteral("loggingIntervalS");
// "true": the home and tuning screens show the delivered energy with its reset; absent: off.
inline const QString kShowEnergy = QStringLiteral("showEnergy");
// Triggered logging (triggered_rows.h): the threshold in mW of the corrected power, 0 (absent)
// for off; the hysteresis in percent below it (absent: 10) and the hold time in seconds
// (absent: 5) that end a triggered run.
inline const QString kTriggerThreshold = QStringLiteral("triggerThresholdMw");
inline const QString kTriggerHysteresis = QStringLiteral("triggerHysteresisPercent");
inline const QString kTriggerHold = QStringLiteral("triggerHoldS");
// "Changes only" (interval_rows.h): a row is written when its power changed by more than this
// many percent; 0 (absent) for every row.
inline const QString kChangesOnly = QStringLiteral("changesOnlyPercent");
// The calibration password's salted hash.
inline const QString kCalibrationPassword = QStringLiteral("calibrationPassword");

inline constexpr std::uint32_t kDefaultDigitalColor = 0xFFFE4400;
inline constexpr std::uint32_t kDefaultProgressColor = 0xFFFF9019;
// The toolkit's standard red.
inline constexpr std::uint32_t kDefaultChartColor = 0xFFF44336;

} // namespace settings
