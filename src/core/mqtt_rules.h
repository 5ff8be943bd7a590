#pragma once
#include <QString>

// What MQTT publishing accepts, for the command line, the saved settings and the Device screen
// alike.
namespace mqtt_rules {

inline constexpr char kDefaultPrefix[] = "korva";
inline constexpr qsizetype kMaxPrefixLength = 100;
// The topics' first levels: one or more levels, no '+' or '#' (MQTT's wildcards), no empty
// level (a '/' at either end or two together), no control character, at most
// kMaxPrefixLength characters. False with `why` set.
[[nodiscard]] bool checkPrefix(const QString& prefix, QString* why);

// Seconds between published readings: 0 (every reading) up to an hour.
inline constexpr double kMaxIntervalS = 3600.0;
[[nodiscard]] inline bool isInterval(double seconds) {
    return seconds >= 0.0 && seconds <= kMaxIntervalS;
}

} // namespace mqtt_rules
