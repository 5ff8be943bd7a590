#include "derived_channel_recorder.h"
#include "session_log.h"
#include "timers.h"

#include <QStringList>

DerivedChannelRecorder::DerivedChannelRecorder(DerivedKind kind, Timers& timers,
                                               ReadingPairer::Options options, ReadingFeed& a,
                                               ReadingFeed& b)
    : m_timers(timers), m_options(options),
      m_pairer(options, [this](const ReadingPair& pair) { take(pair); }), m_channel(kind),
      m_startMs(timers.now()) {
    m_subscriptionA = a.subscribe(m_listenerA);
    m_subscriptionB = b.subscribe(m_listenerB);
}

DerivedChannelRecorder::~DerivedChannelRecorder() {
    finish();
}

DerivedChannelLog& DerivedChannelRecorder::openLog(const LogPlace& place) {
    if (!m_log) {
        DerivedLogHeader header{place.programVersion,  m_channel.kind(), place.a, place.b,
                                m_options.toleranceMs, place.startUtcMs};
        m_log = std::make_unique<DerivedChannelLog>(m_timers, place.directory, std::move(header));
        m_log->setHealth(place.health);
    }
    return *m_log;
}

void DerivedChannelRecorder::finish() {
    if (m_finished)
        return;
    m_subscriptionA.reset();
    m_subscriptionB.reset();
    m_pairer.finish();
    m_finished = true;
    if (m_log)
        m_log->close(m_pairer.counts(), m_channel, m_pairer.toleranceMs());
    if (m_runStarted)
        m_feed.publishRunEnded();
}

void DerivedChannelRecorder::add(Meter meter, const Reading& reading) {
    MeterState& side = state(meter);
    if (!side.originKnown) {
        // Joined during the meter's run: its readings are stamped as they are handed over, so
        // the run started elapsedMs before now on the same steady clock.
        side.originKnown = true;
        const qint64 origin = m_timers.now() - reading.elapsedMs;
        meter == Meter::A ? m_pairer.setOriginA(origin) : m_pairer.setOriginB(origin);
    }
    meter == Meter::A ? m_pairer.addA(reading) : m_pairer.addB(reading);
}

void DerivedChannelRecorder::runStarted(Meter meter) {
    state(meter).originKnown = true;
    // Reading::elapsedMs counts from the run's start, which is now on the steady clock.
    const qint64 origin = m_timers.now();
    meter == Meter::A ? m_pairer.setOriginA(origin) : m_pairer.setOriginB(origin);
}

void DerivedChannelRecorder::stopped(Meter meter, bool runEnded) {
    MeterState& side = state(meter);
    side.stopped = true;
    // After a loss the run goes on with its origin; after its end a new run brings a new one.
    if (runEnded)
        side.originKnown = false;
    meter == Meter::A ? m_pairer.endOfA() : m_pairer.endOfB();
}

QString DerivedChannelRecorder::gapReason() const {
    QStringList why;
    if (m_stateA.stopped)
        why << QStringLiteral("meter A stopped");
    if (m_stateB.stopped)
        why << QStringLiteral("meter B stopped");
    const quint64 unpaired = m_pairer.counts().unpairedA - m_unpairedAAtLastPair;
    if (unpaired == 1)
        why << QStringLiteral("1 reading of A unpaired");
    else if (unpaired > 1)
        why << QStringLiteral("%1 readings of A unpaired").arg(unpaired);
    return why.isEmpty() ? QStringLiteral("readings unpaired") : why.join(QStringLiteral("; "));
}

void DerivedChannelRecorder::take(const ReadingPair& pair) {
    const DerivedValue value = m_channel.take(pair);
    // On the common clock; the pairs' times of A only grow, and A's origin is no earlier than
    // the recorder's start once it has heard the run begin.
    const qint64 elapsedMs = pair.aMs - m_startMs;
    const bool gap = pair.breakBefore && m_hadPair;
    if (m_log) {
        if (gap)
            m_log->addGap(gapReason());
        m_log->addRow(pair, value, elapsedMs);
    }
    m_hadPair = true;
    m_stateA.stopped = false;
    m_stateB.stopped = false;
    m_unpairedAAtLastPair = m_pairer.counts().unpairedA;
    if (gap)
        m_breakNext = true;
    if (!value.value) {
        // The channel's line does not join the readings around a stretch without a value.
        m_breakNext = true;
        return;
    }
    emitReading(pair, *value.value, elapsedMs);
}

void DerivedChannelRecorder::emitReading(const ReadingPair& pair, double value, qint64 elapsedMs) {
    Reading reading;
    reading.run = 1;
    reading.sequence = ++m_sequence;
    reading.utcMs = pair.a.utcMs;
    reading.elapsedMs = elapsedMs;
    reading.payload = QString::fromLatin1(DerivedChannelLog::valueText(value));
    reading.rawMw = value;
    reading.powerMw = value;
    reading.correctionFactor = 1.0;
    if (!m_runStarted) {
        m_runStarted = true;
        m_breakNext = false; // the run's start is a break of its own
        m_feed.publishRunStarted(1, MeterIdentity{m_channel.label(), {}, {}, {}}, 0);
    }
    if (m_breakNext) {
        m_breakNext = false;
        m_feed.publishLinkNews(LinkNews{LinkNews::Kind::Lost, 0, m_lastUtcMs});
        m_feed.publishLinkNews(LinkNews{LinkNews::Kind::Back, 0, reading.utcMs});
    }
    m_lastUtcMs = reading.utcMs;
    m_feed.publish(reading);
}
