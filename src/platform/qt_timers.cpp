#include "qt_timers.h"

#include <QTimer>

void QtTimers::singleShot(int milliseconds, std::function<void()> callback) {
    // Precise timers: the short delays (10 ms re-query, 30 ms flash) matter.
    QTimer::singleShot(milliseconds, Qt::PreciseTimer, m_context, std::move(callback));
}
