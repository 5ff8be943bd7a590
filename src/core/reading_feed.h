#pragma once
#include "reading.h"

#include <functional>
#include <memory>
#include <vector>

struct MeterIdentity;

// News of the link during a run that goes on across an automatic reconnection: the link was
// lost, an attempt to reach the meter again starts, the link is back. The run's readings
// continue after Back with the same run number.
struct LinkNews {
    enum class Kind { Lost, Attempt, Back };
    Kind kind = Kind::Lost;
    int attempt = 0;  // with Attempt: 1 for the first after the loss
    qint64 utcMs = 0; // when it happened, ms since the epoch
};

// Something done to the run that its record should show: a command sent to the meter or a
// change of how readings are taken ("command"), or a user's note ("note").
struct RunNote {
    QByteArray key;   // "command" or "note"
    QString value;    // "wavelength_nm=633", "range=auto", "zero", ...; the note's text
    qint64 utcMs = 0; // when, ms since the epoch
};

// What a consumer of the readings hears: every accepted reading, and the runs they belong to.
// Only onReading must be given; the run news are for those that keep per-run state (the
// session log).
class ReadingSubscriber {
public:
    virtual ~ReadingSubscriber() = default;
    virtual void onReading(const Reading& reading) = 0;
    // A new run begins; its readings follow with `run` as their run number.
    virtual void onRunStarted(quint64 run, const MeterIdentity& identity, int wavelengthNm);
    // The run ended (the link went down); no reading follows until the next run starts.
    virtual void onRunEnded();
    // The meter said more (or other) about itself.
    virtual void onIdentity(const MeterIdentity& identity);
    // The run's link was lost and is being brought back (or is back).
    virtual void onLinkNews(const LinkNews& news);
    // A command or a note for the run's record.
    virtual void onRunNote(const RunNote& note);
};

// The one way to hear about readings: consumers subscribe and are told in the order they
// subscribed, on the thread of the decoder; they must return quickly. A subscription ends when
// its handle goes, even during a delivery, so nobody is called after it is gone.
class ReadingFeed {
    struct Entry;
    struct State;

public:
    // Ends its subscription when destroyed or reset; outliving the feed is fine.
    class Subscription {
    public:
        Subscription() = default;
        Subscription(Subscription&&) noexcept = default;
        Subscription& operator=(Subscription&& other) noexcept;
        Subscription(const Subscription&) = delete;
        Subscription& operator=(const Subscription&) = delete;
        ~Subscription() { reset(); }
        void reset();

    private:
        friend class ReadingFeed;
        Subscription(std::weak_ptr<State> state, std::shared_ptr<Entry> entry)
            : m_state(std::move(state)), m_entry(std::move(entry)) {}
        std::weak_ptr<State> m_state;
        std::shared_ptr<Entry> m_entry;
    };

    ReadingFeed();
    ~ReadingFeed();
    ReadingFeed(const ReadingFeed&) = delete;
    ReadingFeed& operator=(const ReadingFeed&) = delete;

    // `subscriber` must outlive the handle (or reset it first).
    [[nodiscard]] Subscription subscribe(ReadingSubscriber& subscriber);
    // For a consumer that only wants the readings.
    [[nodiscard]] Subscription subscribe(std::function<void(const Reading&)> onReading);

    void publish(const Reading& reading) const;
    void publishRunStarted(quint64 run, const MeterIdentity& identity, int wavelengthNm) const;
    void publishRunEnded() const;
    void publishIdentity(const MeterIdentity& identity) const;
    void publishLinkNews(const LinkNews& news) const;
    void publishRunNote(const RunNote& note) const;

private:
    template <typename Call> void deliver(const Call& call) const;
    std::shared_ptr<State> m_state;
};
