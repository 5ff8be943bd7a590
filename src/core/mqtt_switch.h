#pragma once
#include <QObject>
#include <QString>

// MQTT publishing as the Device screen works it: the screen saves its fields, then
// applySaved() makes publishing follow them at once; changed() tells the screen to show the
// new state.
class MqttSwitch : public QObject {
    Q_OBJECT
public:
    struct State {
        bool publishing = false;
        // The broker accepted the connection and takes readings.
        bool brokerUp = false;
        // "host:port" of the broker published to; empty while off.
        QString broker;
    };

    using QObject::QObject;
    [[nodiscard]] virtual State state() const = 0;
    // Publishes as the saved settings now say (they replace the command line's broker).
    virtual void applySaved() = 0;

signals:
    void changed();
};
