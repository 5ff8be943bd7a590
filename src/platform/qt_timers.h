#pragma once
#include "timers.h"

#include <QObject>

// One-shot timers on the Qt event loop. Callbacks are bound to `context`: none fires after it is
// gone.
class QtTimers final : public Timers {
public:
    explicit QtTimers(QObject* context) : m_context(context) {}
    void singleShot(int milliseconds, std::function<void()> callback) override;

private:
    QObject* m_context;
};
