#pragma once
#include <QtGlobal>
#include <functional>

// One-shot timers. Every fixed delay of the program (scan time, connect limit, query spacing,
// flash, fades) goes through this port so that tests can drive a manual clock instead of
// waiting. Timers are never cancelled: each callback acts on the state it finds when it fires.
class Timers {
public:
    virtual ~Timers() = default;
    virtual void singleShot(int milliseconds, std::function<void()> callback) = 0;
    // Milliseconds on a steady clock (its zero is arbitrary): the time between two events, such
    // as the pieces of a reply line or a session's readings.
    [[nodiscard]] virtual qint64 now() const = 0;
};
