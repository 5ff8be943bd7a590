#pragma once
#include "mqtt_options.h"
#include "mqtt_switch.h"

#include "reading_feed.h"

#include <memory>
#include <optional>
#include <vector>

class BleManager;
class Data;
class DerivedChannels;
class KeyValueStore;
class MeterSet;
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

    // From now on every added meter of `meters` (whose first meter is the one above) publishes
    // as the first does, under its own id and on a connection of its own (its last will is its
    // own availability), and `derived`'s channels publish under the first meter's id. Both must
    // outlive the publishing. Called once.
    void follow(MeterSet& meters, DerivedChannels& derived);

    // The first meter's publisher, once publishing was switched on; nullptr before.
    [[nodiscard]] MqttPublisher* publisher() const { return m_publisher.get(); }
    // Meter `index`'s publisher (0 the first); nullptr while publishing is off or for no meter.
    [[nodiscard]] MqttPublisher* publisher(int index) const;

private:
    // An added meter's publisher and the record it publishes from (which tells the meter's
    // place).
    struct Added {
        const Data* data = nullptr;
        std::unique_ptr<MqttPublisher> publisher;
    };
    // Publishers for the meters added since and none for the ones gone.
    void followMeters();
    void hearChannels();

    Data& m_data;
    BleManager& m_bleManager;
    Timers& m_timers;
    KeyValueStore& m_store;
    std::unique_ptr<MqttPublisher> m_publisher;
    MeterSet* m_meters = nullptr;
    DerivedChannels* m_derived = nullptr;
    // The added meters' publishers, in the set's order.
    std::vector<std::unique_ptr<Added>> m_added;
    // Last: they end before the publishers they feed.
    std::vector<ReadingFeed::Subscription> m_channelFeeds;
};
