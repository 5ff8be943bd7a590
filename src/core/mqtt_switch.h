#pragma once
#include "mqtt_rules.h"

#include <QObject>
#include <QString>

class KeyValueStore;

// The Device screen's MQTT settings as saved. An empty text or port 0 is not saved: the usual
// port (1883, 8883 with TLS), no user, no password file; nor are the default prefix, interval 0
// and discovery off.
struct MqttChoice {
    bool publishing = false;
    QString host;
    int port = 0;
    QString user;
    QString passwordFile;
    bool tls = false;
    QString prefix = QString::fromLatin1(mqtt_rules::kDefaultPrefix);
    double intervalS = 0.0;
    bool discovery = false;
    bool operator==(const MqttChoice&) const = default;
};

namespace mqtt_choice {
// The saved choice; an unusable saved value reads as not saved (with a console line).
[[nodiscard]] MqttChoice load(const KeyValueStore& store);
// Saves what differs from the saved choice; false when the store refused (the console says
// which). A port, prefix or interval that cannot be used is not saved (false).
bool save(KeyValueStore& store, const MqttChoice& choice);
} // namespace mqtt_choice

// MQTT publishing as the Device screen works it, as the local API's switch is worked: the
// switch saves the choice and publishing follows it at once; changed() tells the screen to show
// the new state.
class MqttSwitch : public QObject {
    Q_OBJECT
public:
    struct State {
        bool publishing = false;
        // The broker accepted the connection and takes readings.
        bool brokerUp = false;
        // The broker has accepted a connection since publishing to it started (a new client
        // for a new meter id may be connecting just now).
        bool brokerReached = false;
        // "host:port" of the broker published to; empty while off.
        QString broker;
        // Why publishing does not work although it is on, and what happens next, in the
        // user's language ("127.0.0.1:1883 not reached (Connection refused), retrying in 4 s");
        // empty while it works or is off.
        QString problem;
    };

    using QObject::QObject;
    [[nodiscard]] virtual State state() const = 0;
    // The saved choice.
    [[nodiscard]] virtual MqttChoice choice() const = 0;
    // Saves `choice`, then publishes as it says (replacing the command line's broker). False
    // when the store refused part of it; publishing follows what was saved.
    virtual bool setChoice(const MqttChoice& choice) = 0;

signals:
    void changed();
};
