// The meters added to the first and the channels derived from them: the routes learn each
// meter's last reading, and the stream carries their readings and values under their names.
#include "api_json.h"
#include "api_routes.h"
#include "data_process.h"
#include "derived_channel_log.h"
#include "derived_channel_recorder.h"
#include "derived_channels.h"
#include "local_api.h"
#include "meter_set.h"
#include "stream_hub.h"

void LocalApi::follow(MeterSet& meters, DerivedChannels& derived) {
    m_meters = &meters;
    m_derived = &derived;
    m_routes->follow(meters, derived);
    connect(&meters, &MeterSet::metersChanged, this, &LocalApi::hearMeters);
    connect(&meters, &MeterSet::aboutToRemove, this, [this](int index) {
        // Its feeds and its last reading go before its core does.
        m_addedFeeds.clear();
        m_routes->forget(m_meters->core(index).data());
    });
    connect(&derived, &DerivedChannels::channelsChanged, this, &LocalApi::hearChannels);
    hearMeters();
    hearChannels();
}

void LocalApi::publish(const QJsonObject& message) {
    if (m_stream && m_stream->clientCount() > 0)
        m_stream->publish(api_json::compact(message));
}

void LocalApi::hearMeters() {
    m_addedFeeds.clear();
    for (int index = 1; index < m_meters->count(); ++index) {
        Data& data = m_meters->core(index).data();
        m_addedFeeds.push_back(data.readings().subscribe(
            [this, &data](const Reading& event) { m_routes->setLastReading(data, event); }));
        // The meter's place may change when one before it goes: its name is looked up then.
        m_addedFeeds.push_back(data.rows().subscribe([this, &data](const Reading& row) {
            for (int at = 1; at < m_meters->count(); ++at)
                if (&m_meters->core(at).data() == &data)
                    publish(api_json::reading(row, m_meters->name(at)));
        }));
    }
}

void LocalApi::hearChannels() {
    m_channelFeeds.clear();
    for (int index = 0; index < m_derived->count(); ++index) {
        DerivedChannelRecorder* recorder = &m_derived->recorder(index);
        m_channelFeeds.push_back(
            recorder->readings().subscribe([this, recorder](const Reading& value) {
                for (int at = 0; at < m_derived->count(); ++at)
                    if (&m_derived->recorder(at) == recorder)
                        publish(api_json::derived(value, m_derived->name(at),
                                                  DerivedChannelLog::kindWord(m_derived->kind(at)),
                                                  recorder->channel().unit()));
            }));
    }
}
