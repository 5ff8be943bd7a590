/*
 * Keeps the list of selectable instruments in step with the meter set and the derived channels.
 * Signals from both drive it: a new meter or channel is appended to its own list, and one that
 * goes is announced while its instrument still exists, then erased. Indexes are plain positions
 * with the meters first, so an erased entry moves the later ones down and a new meter shifts the
 * channels up. Names are worked out from the position on each call and move with it.
 */
#include "scpi_instruments.h"
#include "derived_channel_log.h"
#include "derived_channel_recorder.h"
#include "derived_channels.h"
#include "instrument_core.h"
#include "meter_set.h"
#include "scpi_instrument.h"

// A derived channel's instrument, known by its recorder (the channels' indexes move).
struct ScpiInstruments::Channel {
    const DerivedChannelRecorder* recorder;
    std::unique_ptr<ScpiInstrument> instrument;
};

ScpiInstruments::ScpiInstruments(MeterSet& meters, DerivedChannels* channels, Timers& timers,
                                 QObject* parent)
    : QObject(parent), m_meterSet(&meters), m_derived(channels), m_timers(timers) {
    // Takes in the meters that already exist; the signals connected below only tell of later
    // changes.
    addNewMeters();
    connect(&meters, &MeterSet::metersChanged, this, &ScpiInstruments::addNewMeters);
    connect(&meters, &MeterSet::aboutToRemove, this, &ScpiInstruments::removeMeter);
    if (m_derived) {
        followChannels();
        connect(m_derived, &DerivedChannels::channelsChanged, this,
                &ScpiInstruments::followChannels);
    }
}

ScpiInstruments::ScpiInstruments(Data& data, Controls& controls, Timers& timers, QObject* parent)
    : QObject(parent), m_timers(timers) {
    m_meters.push_back(std::make_unique<ScpiInstrument>(data, controls, timers));
}

ScpiInstruments::~ScpiInstruments() = default;

ScpiInstrument& ScpiInstruments::at(int index) {
    // With 2 meters, index 3 is the second channel: 3 - 2 = 1 in m_channels.
    const auto meters = int(m_meters.size());
    return index < meters ? *m_meters.at(std::size_t(index))
                          : *m_channels.at(std::size_t(index - meters))->instrument;
}

std::optional<int> ScpiInstruments::indexOf(const ScpiInstrument& instrument) const {
    // at() is not const, hence the cast; only addresses are compared and nothing is changed.
    for (int index = 0; index < count(); ++index)
        if (&const_cast<ScpiInstruments*>(this)->at(index) == &instrument)
            return index;
    return std::nullopt;
}

QByteArray ScpiInstruments::name(int index) const {
    const auto meters = int(m_meters.size());
    // With 2 meters, index 1 is METER2 and index 2 is CHAN1.
    return index < meters ? "METER" + QByteArray::number(index + 1)
                          : "CHAN" + QByteArray::number(index - meters + 1);
}

void ScpiInstruments::addNewMeters() {
    // Starts past the known meters, so a call with nothing new adds nothing. This relies on
    // m_meters and the meter set keeping the same order.
    for (auto index = int(m_meters.size()); index < m_meterSet->count(); ++index) {
        InstrumentCore& core = m_meterSet->core(index);
        m_meters.push_back(std::make_unique<ScpiInstrument>(core.data(), core.controls(), m_timers,
                                                            m_meterSet->display(index)));
    }
}

void ScpiInstruments::removeMeter(int index) {
    if (index < 0 || index >= int(m_meters.size()))
        return;
    // Must come before the erase, which destroys the instrument the pointer refers to.
    emit removing(m_meters[std::size_t(index)].get());
    m_meters.erase(m_meters.begin() + index);
}

void ScpiInstruments::followChannels() {
    // A channel that ended goes (its recorder is gone: only its address is compared).
    const auto running = [this](const DerivedChannelRecorder* recorder) {
        for (int index = 0; index < m_derived->count(); ++index)
            if (&m_derived->recorder(index) == recorder)
                return true;
        return false;
    };
    for (auto it = m_channels.begin(); it != m_channels.end();) {
        if (running((*it)->recorder)) {
            ++it;
            continue;
        }
        emit removing((*it)->instrument.get());
        // erase() returns the entry after the erased one, so the loop must not step again here.
        it = m_channels.erase(it);
    }
    // New channels join in the channels' order, after the ones already known.
    for (int index = 0; index < m_derived->count(); ++index) {
        DerivedChannelRecorder& recorder = m_derived->recorder(index);
        const bool known = std::any_of(m_channels.cbegin(), m_channels.cend(),
                                       [&](const auto& c) { return c->recorder == &recorder; });
        if (known)
            continue;
        const QByteArray kind = DerivedChannelLog::kindWord(m_derived->kind(index)).toLatin1();
        m_channels.push_back(std::make_unique<Channel>(Channel{
            &recorder, std::make_unique<ScpiInstrument>(recorder.readings(), m_timers, kind)}));
    }
}
