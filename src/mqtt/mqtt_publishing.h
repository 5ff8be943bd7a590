#pragma once
#include "mqtt_options.h"
#include "mqtt_switch.h"

#include <memory>
#include <optional>

class BleManager;
class Data;
class KeyValueStore;
class MqttPublisher;
class Timers;

// Owns the MQTT publisher of the program's run: made at start when the command line or the
// saved settings switch publishing on, and changed while the program runs when the Device
// screen's settings change. Switching off lets the client go without waiting on the network.
class MqttPublishing final : public MqttSwitch {
    Q_OBJECT
public:
    // Publishes as `commandLine` says when it named a broker, otherwise as the saved settings.
    MqttPublishing(Data& data, BleManager& bleManager, Timers& timers, KeyValueStore& store,
                   const std::optional<MqttOptions>& commandLine);
    ~MqttPublishing() override;

    [[nodiscard]] State state() const override;
    [[nodiscard]] MqttChoice choice() const override;
    bool setChoice(const MqttChoice& choice) override;
    // Publishes as `options` say from now on.
    void apply(const MqttOptions& options);

    // The publisher, once publishing was switched on; nullptr before.
    [[nodiscard]] MqttPublisher* publisher() const { return m_publisher.get(); }

private:
    Data& m_data;
    BleManager& m_bleManager;
    Timers& m_timers;
    KeyValueStore& m_store;
    std::unique_ptr<MqttPublisher> m_publisher;
};
