#pragma once
// MQTT publishing without a broker: counts how often the device screen asked for its saved
// settings to apply, and shows the state a test sets.
#include "mqtt_switch.h"

class FakeMqttSwitch final : public MqttSwitch {
    Q_OBJECT
public:
    [[nodiscard]] State state() const override { return current; }
    void applySaved() override {
        ++applied;
        emit changed();
    }
    // Sets the state, as news from the broker would, and says so.
    void show(const State& state) {
        current = state;
        emit changed();
    }

    State current;
    int applied = 0;
};
