#pragma once
#include "timers.h"

#include <QElapsedTimer>
#include <QObject>

// One-shot timers on the Qt event loop. Callbacks are bound to `context`: none fires after it is
// gone.
class QtTimers final : public Timers {
public:
    explicit QtTimers(QObject* context) : m_context(context) { m_clock.start(); }
    void singleShot(int milliseconds, std::function<void()> callback) override;
    [[nodiscard]] qint64 now() const override { return m_clock.elapsed(); }

private:
    QObject* m_context;
    QElapsedTimer m_clock;
};
