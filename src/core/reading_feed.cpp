/*
 * Passes each published event synchronously to the current subscribers, in subscription order. The
 * feed's State holds shared entries, and a Subscription holds the same entry plus a weak link to
 * the State. Unsubscribing clears the entry's pointer at once, while its removal from the list
 * waits until no delivery is under way. All the publish methods go through deliver(), which keeps
 * that count.
 */
#include "reading_feed.h"

void ReadingSubscriber::onRunStarted(quint64, const MeterIdentity&, int) {}
void ReadingSubscriber::onRunEnded() {}
void ReadingSubscriber::onIdentity(const MeterIdentity&) {}
void ReadingSubscriber::onLinkNews(const LinkNews&) {}
void ReadingSubscriber::onRunNote(const RunNote&) {}

namespace {
// Adapts a plain function to the subscriber interface.
class FunctionSubscriber final : public ReadingSubscriber {
public:
    explicit FunctionSubscriber(std::function<void(const Reading&)> f) : m_f(std::move(f)) {}
    void onReading(const Reading& reading) override { m_f(reading); }

private:
    std::function<void(const Reading&)> m_f;
};
} // namespace

// `owned` is set just for a plain function, whose adapter has no other owner; a subscriber passed
// by reference stays the caller's.
struct ReadingFeed::Entry {
    ReadingSubscriber* subscriber = nullptr; // null once unsubscribed
    std::unique_ptr<ReadingSubscriber> owned;
};

struct ReadingFeed::State {
    std::vector<std::shared_ptr<Entry>> entries;
    int delivering = 0;   // nesting depth of deliveries under way
    bool hasGaps = false; // entries unsubscribed during a delivery wait to be erased
    // Does nothing inside a delivery, since erasing would shift the indexes deliver() is walking.
    // With nested deliveries the outermost one does the erasing. The remaining entries keep their
    // order.
    void eraseGaps() {
        if (delivering > 0 || !hasGaps)
            return;
        std::erase_if(entries, [](const auto& entry) { return !entry->subscriber; });
        hasGaps = false;
    }
};

ReadingFeed::ReadingFeed() : m_state(std::make_shared<State>()) {}
ReadingFeed::~ReadingFeed() = default;

ReadingFeed::Subscription& ReadingFeed::Subscription::operator=(Subscription&& other) noexcept {
    if (this != &other) {
        // Ends the subscription this handle held before taking over the other; the moved-from
        // handle is left with no entry, so its own reset() does nothing.
        reset();
        m_state = std::move(other.m_state);
        m_entry = std::move(other.m_entry);
    }
    return *this;
}

void ReadingFeed::Subscription::reset() {
    if (!m_entry)
        return;
    // Cleared first, so a delivery under way skips this entry even though it is still listed. The
    // list's share also keeps a function's adapter alive while that function drops its own handle
    // in mid-call.
    m_entry->subscriber = nullptr;
    // The lock fails once the feed is gone; then there is no list to tidy and the handle just lets
    // go of its entry.
    if (const std::shared_ptr<State> state = m_state.lock()) {
        state->hasGaps = true;
        state->eraseGaps();
    }
    m_entry.reset();
    m_state.reset();
}

ReadingFeed::Subscription ReadingFeed::subscribe(ReadingSubscriber& subscriber) {
    auto entry = std::make_shared<Entry>();
    entry->subscriber = &subscriber;
    m_state->entries.push_back(entry);
    return Subscription(m_state, std::move(entry));
}

ReadingFeed::Subscription ReadingFeed::subscribe(std::function<void(const Reading&)> onReading) {
    auto entry = std::make_shared<Entry>();
    entry->owned = std::make_unique<FunctionSubscriber>(std::move(onReading));
    entry->subscriber = entry->owned.get();
    m_state->entries.push_back(entry);
    return Subscription(m_state, std::move(entry));
}

template <typename Call> void ReadingFeed::deliver(const Call& call) const {
    // By index, without copying the list: a subscriber may subscribe others (they hear from
    // the next delivery on) or unsubscribe any (they are skipped and erased afterwards).
    State& state = *m_state;
    ++state.delivering;
    // Fixed before the first call, so entries added meanwhile wait for the next delivery. The
    // index stays in range because nothing is erased while `delivering` is above zero.
    const std::size_t count = state.entries.size();
    for (std::size_t i = 0; i < count; ++i)
        if (ReadingSubscriber* subscriber = state.entries[i]->subscriber)
            call(*subscriber);
    --state.delivering;
    state.eraseGaps();
}

// The event can be captured by reference because deliver() has made its calls by the time it
// returns.
void ReadingFeed::publish(const Reading& reading) const {
    deliver([&](ReadingSubscriber& s) { s.onReading(reading); });
}

void ReadingFeed::publishRunStarted(quint64 run, const MeterIdentity& identity,
                                    int wavelengthNm) const {
    deliver([&](ReadingSubscriber& s) { s.onRunStarted(run, identity, wavelengthNm); });
}

void ReadingFeed::publishRunEnded() const {
    deliver([](ReadingSubscriber& s) { s.onRunEnded(); });
}

void ReadingFeed::publishIdentity(const MeterIdentity& identity) const {
    deliver([&](ReadingSubscriber& s) { s.onIdentity(identity); });
}

void ReadingFeed::publishLinkNews(const LinkNews& news) const {
    deliver([&](ReadingSubscriber& s) { s.onLinkNews(news); });
}

void ReadingFeed::publishRunNote(const RunNote& note) const {
    deliver([&](ReadingSubscriber& s) { s.onRunNote(note); });
}
