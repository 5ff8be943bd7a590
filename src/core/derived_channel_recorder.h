#pragma once
#include "derived_channel.h"
#include "derived_channel_log.h"
#include "reading_feed.h"
#include "reading_pairer.h"

#include <QString>
#include <QtGlobal>
#include <memory>

class RecordingHealth;
class Timers;

// A channel derived from two meters, running: it hears both meters' readings, pairs them by
// time, computes each pair's value, writes the pairs to its log when one was opened and hands
// the values on as readings of their own, so a chart or an output takes them like a meter's.
//
// The channel's readings: utcMs is A's reading's, elapsedMs counts from the recorder's start,
// sequence from 1 in run 1, correctionFactor 1, payload the value as the log writes it. powerMw
// and rawMw hold the value in the channel's unit (DerivedChannel::unit), which is mW only for a
// difference or a sum: a ratio's is unitless, a ratio in dB's is dB. No range and no wavelength
// (empty, 0). A pair without a value gives no reading (it is counted and in the log).
// Where the channel's line must break (a pair with breakBefore, or the pairs since the previous
// reading gave no value), its feed says LinkNews Lost then Back right before the next reading,
// as a meter's feed does across a reconnection: charts start a segment there, and the run,
// its numbers and its elapsed time go on.
class DerivedChannelRecorder {
public:
    // Subscribes to both feeds (meter A's and meter B's Data::readings()); they must outlive the
    // recorder or end first (a feed that goes simply falls silent).
    DerivedChannelRecorder(DerivedKind kind, Timers& timers, ReadingPairer::Options options,
                           ReadingFeed& a, ReadingFeed& b);
    // Finishes.
    ~DerivedChannelRecorder();
    DerivedChannelRecorder(const DerivedChannelRecorder&) = delete;
    DerivedChannelRecorder& operator=(const DerivedChannelRecorder&) = delete;

    // Where the channel's log goes and what it says of the meters.
    struct LogPlace {
        QString directory; // the session folder
        QString programVersion;
        DerivedMeterName a;
        DerivedMeterName b;
        qint64 startUtcMs = 0; // names the file
        RecordingHealth* health = nullptr;
    };
    // Records the pairs from now on in a file of their own; a second call is ignored.
    DerivedChannelLog& openLog(const LogPlace& place);

    [[nodiscard]] ReadingFeed& readings() { return m_feed; }

    // Decides every reading still held, closes the log with its counts and ends the channel's
    // run; the meters' readings are not heard any more.
    void finish();

    [[nodiscard]] const ReadingPairer& pairer() const { return m_pairer; }
    [[nodiscard]] const DerivedChannel& channel() const { return m_channel; }
    [[nodiscard]] const DerivedChannelLog* log() const { return m_log.get(); }

private:
    enum class Meter { A, B };
    // What one meter's feed tells the recorder.
    class MeterListener final : public ReadingSubscriber {
    public:
        MeterListener(DerivedChannelRecorder& recorder, Meter meter)
            : m_recorder(recorder), m_meter(meter) {}
        void onReading(const Reading& reading) override { m_recorder.add(m_meter, reading); }
        void onRunStarted(quint64, const MeterIdentity&, int) override {
            m_recorder.runStarted(m_meter);
        }
        void onRunEnded() override { m_recorder.stopped(m_meter, true); }
        void onLinkNews(const LinkNews& news) override {
            if (news.kind == LinkNews::Kind::Lost)
                m_recorder.stopped(m_meter, false);
        }

    private:
        DerivedChannelRecorder& m_recorder;
        Meter m_meter;
    };
    struct MeterState {
        bool originKnown = false;
        bool stopped = false; // since the previous pair
    };

    void add(Meter meter, const Reading& reading);
    void runStarted(Meter meter);
    void stopped(Meter meter, bool runEnded);
    void take(const ReadingPair& pair);
    void emitReading(const ReadingPair& pair, double value, qint64 elapsedMs);
    [[nodiscard]] QString gapReason() const;
    MeterState& state(Meter meter) { return meter == Meter::A ? m_stateA : m_stateB; }

    Timers& m_timers;
    ReadingPairer::Options m_options;
    ReadingPairer m_pairer;
    DerivedChannel m_channel;
    ReadingFeed m_feed;
    std::unique_ptr<DerivedChannelLog> m_log;
    qint64 m_startMs = 0;
    MeterState m_stateA;
    MeterState m_stateB;
    quint64 m_unpairedAAtLastPair = 0;
    bool m_hadPair = false;
    bool m_breakNext = false; // the pairs since the last reading gave no value
    bool m_runStarted = false;
    bool m_finished = false;
    quint64 m_sequence = 0;
    qint64 m_lastUtcMs = 0;
    MeterListener m_listenerA{*this, Meter::A};
    MeterListener m_listenerB{*this, Meter::B};
    // Last: they end before anything they call into goes.
    ReadingFeed::Subscription m_subscriptionA;
    ReadingFeed::Subscription m_subscriptionB;
};
