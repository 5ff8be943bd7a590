#pragma once
#include "mqtt_rules.h"

#include <QString>

// Where and how the readings are published. Off unless `--mqtt` or the Device screen's MQTT
// section switched it on.
struct MqttOptions {
    bool enabled = false;
    QString host;
    // 0: the usual port, 1883 (8883 with TLS).
    int port = 0;
    QString user;
    // The password, read from an owner-only file; never kept in the settings.
    QString password;
    bool tls = false;
    // The certificate authorities to trust with TLS; empty: the system's.
    QString caFile;
    // Readings at QoS 0 (may be lost when the link breaks) or 1 (the broker confirms each).
    int qos = 0;
    // The first topic levels: <prefix>/<id>/power and so on.
    QString prefix = QString::fromLatin1(mqtt_rules::kDefaultPrefix);
    // At most one reading per this many seconds of a run (the latest when it falls due); 0:
    // every reading (or row of the logging interval).
    double intervalS = 0.0;
    // Home Assistant's MQTT discovery of the power sensor.
    bool discovery = false;
    // How long a broker that took the TCP connection has to answer MQTT's CONNECT.
    int connackTimeoutMs = kConnackTimeoutMs;

    static constexpr int kPlainPort = 1883;
    static constexpr int kTlsPort = 8883;
    static constexpr int kConnackTimeoutMs = 10000;
    [[nodiscard]] int effectivePort() const {
        return port > 0 ? port : tls ? kTlsPort : kPlainPort;
    }
};
