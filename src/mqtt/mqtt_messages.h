#pragma once
#include <QByteArray>
#include <QString>

struct Reading;

// Topics and payloads of what the program publishes.
namespace mqtt_messages {

// The meter's serial as one topic level: '+', '#', '/' and control characters become '_', at
// most 64 characters; "unknown" while the meter has not said it.
[[nodiscard]] QString topicLevel(const QString& serial);
[[nodiscard]] QString powerTopic(const QString& serial);
[[nodiscard]] QString statusTopic(const QString& serial);

// {"utc":"2026-12-15T14:27:40.777Z","elapsed":0.513,"power_mW":11810.55,"range":"3",
//  "wavelength":450,"sequence":17}: compact JSON, one reading.
[[nodiscard]] QByteArray readingPayload(const Reading& reading);

// The retained status: "online" (publishing, no meter linked), "meter-connected",
// "meter-lost" (the meter went away) and "offline" (the program ended or died: its last will).
inline constexpr char kOffline[] = "offline";
inline constexpr char kOnline[] = "online";
inline constexpr char kMeterConnected[] = "meter-connected";
inline constexpr char kMeterLost[] = "meter-lost";

} // namespace mqtt_messages
