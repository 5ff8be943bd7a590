#pragma once
// MQTT publishing without a broker: saves the device screen's choice as the program does,
// counts how often a choice was applied, and shows the state a test sets.
#include "mqtt_switch.h"

class KeyValueStore;

class FakeMqttSwitch final : public MqttSwitch {
    Q_OBJECT
public:
    explicit FakeMqttSwitch(KeyValueStore& store) : m_store(store) {}
    [[nodiscard]] State state() const override { return current; }
    [[nodiscard]] MqttChoice choice() const override { return mqtt_choice::load(m_store); }
    bool setChoice(const MqttChoice& choice) override {
        const bool saved = mqtt_choice::save(m_store, choice);
        ++applied;
        emit changed();
        return saved;
    }
    // Sets the state, as news from the broker would, and says so.
    void show(const State& state) {
        current = state;
        emit changed();
    }

    State current;
    int applied = 0;

private:
    KeyValueStore& m_store;
};
