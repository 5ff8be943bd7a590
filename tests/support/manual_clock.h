#pragma once
#include "timers.h"

#include <QtGlobal>
#include <vector>

// A clock that only moves when a test says so. Due callbacks fire in time order (ties in the
// order they were scheduled); callbacks may schedule more, which fire in the same advance when
// they fall due within it.
class ManualClock final : public Timers {
public:
    void singleShot(int milliseconds, std::function<void()> callback) override;
    // Moves the clock forward by `milliseconds`, firing everything that falls due.
    void advance(qint64 milliseconds);
    // Moves until nothing is pending (or `limit` ms have passed).
    void runAll(qint64 limit = 24 * 3600 * 1000);
    [[nodiscard]] qint64 now() const override { return m_now; }
    [[nodiscard]] std::size_t pending() const { return m_entries.size(); }

private:
    struct Entry {
        qint64 due;
        quint64 sequence;
        std::function<void()> callback;
    };
    qint64 m_now = 0;
    quint64 m_sequence = 0;
    std::vector<Entry> m_entries;
};
