/*
 * Runs the channels computed from pairs of meters. Adding one checks the definition, builds a
 * Channel whose recorder is fed by both meters' readings, and opens its log; the recorder's output
 * then comes back to the Channel, which keeps the last value and the running figures the getters
 * return. Channels are addressed by position in one vector, so removing one shifts those behind
 * it. Each removal finishes the recorder before the channel is destroyed, also when a meter leaves
 * the set.
 */
#include "derived_channels.h"
#include "data_process.h"
#include "derived_channel_log.h"
#include "derived_channel_recorder.h"
#include "instrument_core.h"
#include "meter_set.h"
#include "reading.h"
#include "session_log.h"
#include "timers.h"

#include <QDateTime>

// One running channel: its two meters (by core, as their indexes move when a meter goes), its
// recorder and its last value.
class DerivedChannels::Channel final : public ReadingSubscriber {
public:
    Channel(DerivedKind kind, InstrumentCore& a, InstrumentCore& b, Timers& timers,
            std::optional<qint64> toleranceMs)
        : a(&a), b(&b), timers(timers),
          recorder(kind, timers, ReadingPairer::Options{.toleranceMs = toleranceMs},
                   a.data().readings(), b.data().readings()),
          subscription(recorder.readings().subscribe(*this)) {}

    void onReading(const Reading& reading) override {
        // The derived value travels in powerMw whatever the channel's unit, so a ratio or dB
        // figure arrives here too.
        last = reading.powerMw;
        figures.add(timers.now(), reading.powerMw);
    }
    // Only the last value is cleared; the figures gathered so far carry on after the link news.
    void onLinkNews(const LinkNews&) override { last.reset(); }

    InstrumentCore* a;
    InstrumentCore* b;
    Timers& timers;
    StabilityFigures figures;
    DerivedChannelRecorder recorder;
    std::optional<double> last;
    // Declared last: it is made once the recorder and the fields onReading() writes exist, and is
    // released before them.
    ReadingFeed::Subscription subscription;
};

DerivedChannels::DerivedChannels(MeterSet& meters, Timers& timers, QString programVersion,
                                 QObject* parent)
    : QObject(parent), m_meters(meters), m_timers(timers),
      m_programVersion(std::move(programVersion)) {
    connect(&m_meters, &MeterSet::aboutToRemove, this, &DerivedChannels::dropChannelsOf);
}

DerivedChannels::~DerivedChannels() {
    finish();
}

DerivedChannels::AddResult DerivedChannels::add(const Definition& definition) {
    if (count() >= kMaxChannels)
        return AddResult::Full;
    // Indexes are checked before core() is called with them, and before the comparison below: 7
    // and 7 in a set of two meters gives NoSuchMeter, not SameMeter.
    const auto valid = [this](int index) { return index >= 0 && index < m_meters.count(); };
    if (!valid(definition.meterA) || !valid(definition.meterB))
        return AddResult::NoSuchMeter;
    if (definition.meterA == definition.meterB)
        return AddResult::SameMeter;
    InstrumentCore& a = m_meters.core(definition.meterA);
    InstrumentCore& b = m_meters.core(definition.meterB);
    auto channel =
        std::make_unique<Channel>(definition.kind, a, b, m_timers, definition.toleranceMs);
    const auto nameOf = [this](int index) {
        const QString serial = m_meters.core(index).data().serialNumber;
        return DerivedMeterName{serial.isEmpty() ? m_meters.address(index) : serial,
                                m_meters.label(index)};
    };
    channel->recorder.openLog(DerivedChannelRecorder::LogPlace{
        a.sessionLog().directory(), m_programVersion, nameOf(definition.meterA),
        nameOf(definition.meterB), QDateTime::currentMSecsSinceEpoch(), &a.recordingHealth()});
    // Moving the pointer leaves the Channel at its address, which its subscription was given as
    // the subscriber.
    m_channels.push_back(std::move(channel));
    emit channelsChanged();
    return AddResult::Added;
}

bool DerivedChannels::remove(int index) {
    if (index < 0 || index >= count())
        return false;
    m_channels[std::size_t(index)]->recorder.finish();
    m_channels.erase(m_channels.begin() + index);
    emit channelsChanged();
    return true;
}

// An index out of range throws from at() here and in the other getters, where remove() returns
// false; -1 becomes a huge size_t and throws too.
DerivedKind DerivedChannels::kind(int index) const {
    return m_channels.at(std::size_t(index))->recorder.channel().kind();
}

std::optional<int> DerivedChannels::meterIndex(int index, bool a) const {
    const Channel& channel = *m_channels.at(std::size_t(index));
    const InstrumentCore* core = a ? channel.a : channel.b;
    for (int meter = 0; meter < m_meters.count(); ++meter)
        if (&m_meters.core(meter) == core)
            return meter;
    return std::nullopt;
}

QString DerivedChannels::name(int index) const {
    const std::optional<int> a = meterIndex(index, true);
    const std::optional<int> b = meterIndex(index, false);
    const QString nameA = a ? m_meters.name(*a) : QStringLiteral("A");
    const QString nameB = b ? m_meters.name(*b) : QStringLiteral("B");
    // The kind's own label with the meters' names for its letters.
    QString label = DerivedChannel::label(kind(index));
    // Letters are replaced by position, so a "B" inside a meter's name is left alone: "A/B"
    // becomes "beam/B", then the character at 4 + 1 = 5 gives "beam/reference".
    label.replace(0, 1, nameA);
    label.replace(nameA.size() + 1, 1, nameB);
    return label;
}

QString DerivedChannels::unit(int index) const {
    const std::string_view text = DerivedChannel::unit(kind(index));
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

std::optional<double> DerivedChannels::lastValue(int index) const {
    return m_channels.at(std::size_t(index))->last;
}

StabilitySummary DerivedChannels::statistics(int index) const {
    return m_channels.at(std::size_t(index))->figures.run();
}

DerivedChannelRecorder& DerivedChannels::recorder(int index) {
    return m_channels.at(std::size_t(index))->recorder;
}

void DerivedChannels::finish() {
    for (const auto& channel : m_channels)
        channel->recorder.finish();
}

void DerivedChannels::dropChannelsOf(int meter) {
    // Backwards, because remove() shifts later channels down: after 2 goes, the old 3 sits at 2
    // and has already been checked. The meter must still be in the set, as meterIndex() looks it
    // up there.
    for (int index = count() - 1; index >= 0; --index)
        if (meterIndex(index, true) == meter || meterIndex(index, false) == meter)
            remove(index);
}

std::optional<DerivedKind> DerivedChannels::kindFromWord(const QString& word) {
    // Compared with the log's own kind words, exactly and with case; an unknown word gives none.
    for (const DerivedKind kind :
         {DerivedKind::Ratio, DerivedKind::RatioDb, DerivedKind::Difference, DerivedKind::Sum})
        if (word == DerivedChannelLog::kindWord(kind))
            return kind;
    return std::nullopt;
}
