#pragma once
#include "mqtt_rules.h"
#include "reading_average.h"
#include "readout_units.h"
#include "settings_keys.h"
#include "stability_figures.h"

#include <QString>
#include <cstdint>
#include <optional>

class KeyValueStore;

// One saved setting: its key, the value that applies while none is saved (or the saved text is
// unusable), and how its value is written as text and read back (nullopt: not a value of it).
template <typename T> struct Setting {
    const QString& key;
    T fallback;
    QString (*encode)(const T&);
    std::optional<T> (*decode)(const QString&);
    const char* accepted; // what a usable text is, for the console line about an unusable one
    bool (*valid)(const T&) = nullptr; // the value's own rule (a range); null: any value
};

// The typed layer over the key-value store: every saved setting of the program is declared in
// this header once, with its default, encoding and validation, and every part of the program
// reads and writes settings through it.
class Settings {
public:
    explicit Settings(KeyValueStore& store) : m_store(store), m_writable(&store) {}
    // Reads only: set() and reset() refuse.
    explicit Settings(const KeyValueStore& store) : m_store(store) {}

    // The saved value, or the setting's fallback when none is saved or the saved text is
    // unusable (with a console line).
    template <typename T> [[nodiscard]] T value(const Setting<T>& setting) const {
        return saved(setting).value_or(setting.fallback);
    }
    // The saved value; nullopt when none is saved or it is unusable (with a console line).
    template <typename T> [[nodiscard]] std::optional<T> saved(const Setting<T>& setting) const {
        const std::optional<QString> text = readText(setting.key);
        if (!text)
            return std::nullopt;
        std::optional<T> decoded = setting.decode(*text);
        if (decoded && setting.valid && !setting.valid(*decoded))
            decoded.reset();
        if (!decoded)
            reportUnusable(setting.key, *text, setting.accepted);
        return decoded;
    }
    // False (with a console line) when the store refused.
    template <typename T> bool set(const Setting<T>& setting, const T& value) {
        return writeText(setting.key, setting.encode(value));
    }
    bool reset(const QString& key);
    template <typename T> bool reset(const Setting<T>& setting) { return reset(setting.key); }

private:
    [[nodiscard]] std::optional<QString> readText(const QString& key) const;
    bool writeText(const QString& key, const QString& text);
    static void reportUnusable(const QString& key, const QString& text, const char* accepted);

    const KeyValueStore& m_store;
    KeyValueStore* m_writable = nullptr;
};

// The codecs of the kinds of setting (settings.cpp).
namespace setting_codec {
QString flag(const bool& on);
std::optional<bool> flag(const QString& text);
QString text(const QString& value);
std::optional<QString> anyText(const QString& saved);
QString number(const double& value);
std::optional<double> number(const QString& text);
QString whole(const int& value);
std::optional<int> whole(const QString& text);
QString colour(const std::uint32_t& argb);
std::optional<std::uint32_t> colour(const QString& text);
QString unit(const ReadoutUnit& unit);
std::optional<ReadoutUnit> unit(const QString& text);
QString window(const StabilityWindow& window);
std::optional<StabilityWindow> window(const QString& text);
} // namespace setting_codec

// Every saved setting.
namespace settings {
namespace codec = setting_codec;

// The local API's ports: below 1024 only the administrator may listen.
inline constexpr int kFirstApiPort = 1024;
inline constexpr int kDefaultApiPort = 8765;
// The SCPI interface's port: the one VISA tools expect of a SCPI socket.
inline constexpr int kDefaultScpiPort = 5025;
[[nodiscard]] bool isApiPort(const int& port);
[[nodiscard]] bool isPort(const int& port);
[[nodiscard]] bool isAlarmThreshold(const double& watts);
[[nodiscard]] bool isCorrectionFactor(const double& factor);
[[nodiscard]] bool isReference(const double& milliwatts);
[[nodiscard]] bool isLoggingInterval(const double& seconds);
[[nodiscard]] bool isTriggerThreshold(const double& milliwatts);
[[nodiscard]] bool isTriggerHysteresis(const double& percent);
[[nodiscard]] bool isTriggerHold(const double& seconds);
[[nodiscard]] bool isChangesOnly(const double& percent);
[[nodiscard]] bool isMqttPrefix(const QString& prefix);
[[nodiscard]] bool isMqttInterval(const double& seconds);

inline const Setting<QString> language{kLanguage, QString(), codec::text, codec::anyText, "a text"};
inline const Setting<std::uint32_t> digitalColor{kDigitalColor, kDefaultDigitalColor, codec::colour,
                                                 codec::colour, "a colour text (0xAARRGGBB)"};
inline const Setting<std::uint32_t> progressColor{kProgressColor, kDefaultProgressColor,
                                                  codec::colour, codec::colour,
                                                  "a colour text (0xAARRGGBB)"};
inline const Setting<std::uint32_t> chartColor{kChartColor, kDefaultChartColor, codec::colour,
                                               codec::colour, "a colour text (0xAARRGGBB)"};
inline const Setting<QString> sessionFolder{kSessionFolder, QString(), codec::text, codec::anyText,
                                            "a folder"};
inline const Setting<QString> lastExportFolder{kLastExportFolder, QString(), codec::text,
                                               codec::anyText, "a folder"};
inline const Setting<StabilityWindow> stabilityWindow{kStabilityWindow, StabilityWindow::Seconds60,
                                                      codec::window, codec::window,
                                                      "10, 60 or 600 seconds"};
inline const Setting<double> alarmLow{
    kAlarmLow,       0.0, codec::number, codec::number, "a power above 0 and up to 100 W",
    isAlarmThreshold};
inline const Setting<double> alarmHigh{
    kAlarmHigh,      0.0, codec::number, codec::number, "a power above 0 and up to 100 W",
    isAlarmThreshold};
inline const Setting<bool> alarmNearFullScale{kAlarmNearFullScale, false, codec::flag, codec::flag,
                                              "true or false"};
inline const Setting<ReadoutUnit> readoutUnit{kReadoutUnit, ReadoutUnit::Watt, codec::unit,
                                              codec::unit, "W, dBm, dB or %"};
inline const Setting<AveragingWindow> readoutAveraging{
    kReadoutAveraging, AveragingWindow::off(), averagingText, averagingFromText,
    "off, count:1 to count:1000 or seconds:0.1 to seconds:3600"};
inline const Setting<double> correctionFactor{
    kCorrectionFactor, 1.0, codec::number, codec::number, "a number from 0.000001 to 1000000",
    isCorrectionFactor};
inline const Setting<double> readoutReference{
    kReadoutReference, 0.0, codec::number, codec::number, "a power above zero", isReference};
inline const Setting<double> loggingInterval{
    kLoggingInterval, 0.0, codec::number, codec::number, "0, or seconds from 1 to 3600",
    isLoggingInterval};
inline const Setting<bool> showEnergy{kShowEnergy, false, codec::flag, codec::flag,
                                      "true or false"};
inline const Setting<double> triggerThreshold{
    kTriggerThreshold, 0.0, codec::number, codec::number, "0, or a power above 0 up to 100000 mW",
    isTriggerThreshold};
inline const Setting<double> triggerHysteresis{
    kTriggerHysteresis, 10.0, codec::number, codec::number, "a percentage from 0 to 90",
    isTriggerHysteresis};
inline const Setting<double> triggerHold{
    kTriggerHold, 5.0, codec::number, codec::number, "seconds from 0 to 3600", isTriggerHold};
inline const Setting<double> changesOnly{
    kChangesOnly, 0.0, codec::number, codec::number, "0, or a percentage above 0 up to 1000",
    isChangesOnly};
inline const Setting<bool> reconnect{kReconnect, false, codec::flag, codec::flag, "true or false"};
inline const Setting<bool> apiEnabled{kApiEnabled, false, codec::flag, codec::flag,
                                      "true or false"};
inline const Setting<int> apiPort{
    kApiPort, kDefaultApiPort, codec::whole, codec::whole, "a port from 1024 to 65535", isApiPort};
inline const Setting<QString> apiTokenHash{kApiTokenHash, QString(), codec::text, codec::anyText,
                                           "a SHA-256 in hex"};
inline const Setting<bool> scpiEnabled{kScpiEnabled, false, codec::flag, codec::flag,
                                       "true or false"};
inline const Setting<int> scpiPort{
    kScpiPort, kDefaultScpiPort, codec::whole, codec::whole, "a port from 1024 to 65535",
    isApiPort};
inline const Setting<bool> mqttEnabled{kMqttEnabled, false, codec::flag, codec::flag,
                                       "true or false"};
inline const Setting<QString> mqttHost{kMqttHost, QString(), codec::text, codec::anyText, "a host"};
// 0: the usual port (1883, 8883 with TLS).
inline const Setting<int> mqttPort{
    kMqttPort, 0, codec::whole, codec::whole, "a port from 1 to 65535", isPort};
inline const Setting<QString> mqttUser{kMqttUser, QString(), codec::text, codec::anyText, "a name"};
inline const Setting<bool> mqttTls{kMqttTls, false, codec::flag, codec::flag, "true or false"};
inline const Setting<QString> mqttPasswordFile{kMqttPasswordFile, QString(), codec::text,
                                               codec::anyText, "a file"};
inline const Setting<QString> mqttPrefix{
    kMqttPrefix,    QString::fromLatin1(mqtt_rules::kDefaultPrefix),   codec::text,
    codec::anyText, "topic levels without '+', '#' or an empty level", isMqttPrefix};
inline const Setting<double> mqttInterval{
    kMqttInterval, 0.0, codec::number, codec::number, "seconds from 0 to 3600", isMqttInterval};
inline const Setting<bool> mqttDiscovery{kMqttDiscovery, false, codec::flag, codec::flag,
                                         "true or false"};
} // namespace settings
