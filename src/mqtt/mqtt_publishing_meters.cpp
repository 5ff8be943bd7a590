// The meters added to the first publish as it does, each under its own id; the channels
// derived from them publish under the first meter's id.
#include "data_process.h"
#include "derived_channel_log.h"
#include "derived_channel_recorder.h"
#include "derived_channels.h"
#include "meter_set.h"
#include "mqtt_messages.h"
#include "mqtt_publisher.h"
#include "mqtt_publishing.h"

#include <algorithm>

// The pointers are set before the two calls at the end, which read them. Those calls pick up the
// meters and channels already there, since the signals only tell of later changes.
void MqttPublishing::follow(MeterSet& meters, DerivedChannels& derived) {
    m_meters = &meters;
    m_derived = &derived;
    connect(&meters, &MeterSet::metersChanged, this, &MqttPublishing::followMeters);
    connect(&meters, &MeterSet::aboutToRemove, this, [this](int index) {
        // The meter says "offline" and its publisher goes before its core does.
        const Data* data = &m_meters->core(index).data();
        // The record's address identifies the entry, and erasing it destroys the publisher, whose
        // destructor sends the "offline".
        std::erase_if(m_added, [data](const auto& added) { return added->data == data; });
    });
    connect(&derived, &DerivedChannels::channelsChanged, this, &MqttPublishing::hearChannels);
    followMeters();
    hearChannels();
}

MqttPublisher* MqttPublishing::publisher(int index) const {
    if (index == 0)
        return m_publisher.get();
    if (!m_meters || index < 0 || index >= m_meters->count())
        return nullptr;
    // Meter 1 sits at position 0 of m_added, and the list can lag behind the set until
    // followMeters() runs, so the record decides, not the index.
    const Data* data = &m_meters->core(index).data();
    for (const auto& added : m_added)
        if (added->data == data)
            return added->publisher.get();
    return nullptr;
}

void MqttPublishing::followMeters() {
    // Publishers are made while publishing is on, from then on kept and reconfigured with the
    // first meter's.
    if (!m_publisher)
        return;
    std::vector<std::unique_ptr<Added>> kept;
    for (int index = 1; index < m_meters->count(); ++index) {
        const Data* data = &m_meters->core(index).data();
        auto found = std::find_if(m_added.begin(), m_added.end(),
                                  [data](const auto& added) { return added->data == data; });
        if (found != m_added.end()) {
            kept.push_back(std::move(*found));
            continue;
        }
        auto added = std::make_unique<Added>();
        added->data = data;
        // The callback fills a local through a reference, so it has to run before inScope()
        // returns.
        m_meters->inScope(index, [this, &added](InstrumentCore& core) {
            added->publisher = std::make_unique<MqttPublisher>(core.data(), core.bleManager(),
                                                               m_timers, m_publisher->options());
        });
        kept.push_back(std::move(added));
    }
    m_added = std::move(kept);
}

void MqttPublishing::hearChannels() {
    // Ends the old subscriptions first, so that a recorder that stays is not heard twice.
    m_channelFeeds.clear();
    for (int index = 0; index < m_derived->count(); ++index) {
        DerivedChannelRecorder* recorder = &m_derived->recorder(index);
        m_channelFeeds.push_back(
            recorder->readings().subscribe([this, recorder](const Reading& value) {
                // Channels are subscribed even before publishing is switched on; their values are
                // dropped until apply() has made the publisher, with no new subscription needed
                // then.
                if (!m_publisher)
                    return;
                // The channel number goes into the topic, so it is looked up for each value: a
                // recorder subscribed at position 2 that now stands at 1 publishes as channel 1,
                // and one no longer listed publishes nothing.
                for (int at = 0; at < m_derived->count(); ++at)
                    if (&m_derived->recorder(at) == recorder)
                        m_publisher->publishDerived(
                            at, value,
                            mqtt_messages::derivedPayload(
                                value, m_derived->name(at),
                                DerivedChannelLog::kindWord(m_derived->kind(at)),
                                recorder->channel().unit()));
            }));
    }
}
