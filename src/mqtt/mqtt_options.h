#pragma once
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

    static constexpr int kPlainPort = 1883;
    static constexpr int kTlsPort = 8883;
    [[nodiscard]] int effectivePort() const {
        return port > 0 ? port : tls ? kTlsPort : kPlainPort;
    }
};
