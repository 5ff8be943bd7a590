// The simulated meter's notification stream: power readings paced by the clock, and the serial
// bridge that carries the meter's output over the link, one notification per connection event.
#include "simulated_meter.h"
#include "timers.h"

#include <algorithm>

namespace {
// The link's connection interval: the bridge sends at most one notification per event.
constexpr int kConnectionIntervalMs = 10;
// The console tells of lines the link could not carry at most this often.
constexpr qint64 kDropWarningIntervalMs = 1000;
const QByteArray kLineEnd = QByteArrayLiteral("\r\n");
} // namespace

void SimulatedMeter::startStream(quint64 linkGeneration) {
    m_streamStartMs = m_timers.now();
    m_readingsSent = 0;
    streamReadings(linkGeneration);
}

void SimulatedMeter::streamReadings(quint64 linkGeneration) {
    if (linkGeneration != m_linkGeneration || !m_subscribed)
        return;
    const qint64 rate = m_options.readingsPerSecond;
    const qint64 now = m_timers.now();
    // Counted by the clock, not by ticks: a late timer delays readings but loses none.
    const qint64 due = (now - m_streamStartMs) * rate / 1000;
    if (due - m_readingsSent > rate) {
        // After a stall (a suspended machine, a debugger, a blocked event loop) only the last
        // second's readings go out. Thousands at once, all stamped with their arrival time, would
        // flood the program with readings of the wrong time; a timer late by tens of ms is far
        // below this and loses nothing.
        const qint64 dropped = due - rate - m_readingsSent;
        qCWarning(lcSimulator).noquote()
            << QStringLiteral("simulated meter: the timers came %1 ms late; %2 overdue readings "
                              "dropped, the last second's sent")
                   .arg((due - m_readingsSent) * 1000 / rate)
                   .arg(dropped);
        (void)m_sensor.nextReading(double(dropped) / double(rate)); // the beam moved on meanwhile
        m_readingsSent += dropped;
    }
    for (; m_readingsSent < due; ++m_readingsSent)
        notify(QByteArrayLiteral("PO") +
               readingText(m_sensor.nextReading(1.0 / double(rate))).toLatin1() + kLineEnd);
    // Wake when the next reading falls due, but not before the link's next connection event:
    // at high rates each tick sends several readings.
    const qint64 next = m_streamStartMs + ((m_readingsSent + 1) * 1000 + rate - 1) / rate;
    later(int(std::max<qint64>(next - now, kConnectionIntervalMs)),
          [this, linkGeneration] { streamReadings(linkGeneration); });
}

void SimulatedMeter::notify(const QByteArray& message) {
    if (!m_subscribed)
        return; // notifications off: the meter talks, nobody hears
    if (m_outbox.size() + message.size() > kMaxWaitingBytes) {
        noteDroppedLine();
        return;
    }
    m_outbox += message;
    if (m_draining)
        return;
    m_draining = true;
    m_lastEventMs = m_timers.now();
    const quint64 generation = m_linkGeneration;
    later(kConnectionIntervalMs, [this, generation] { drain(generation); });
}

void SimulatedMeter::drain(quint64 linkGeneration) {
    if (linkGeneration != m_linkGeneration)
        return;
    // Every connection event since the last one carries a notification, however late the timer
    // fired, so the link keeps its pace.
    const qint64 events =
        std::max<qint64>(1, (m_timers.now() - m_lastEventMs) / kConnectionIntervalMs);
    m_lastEventMs += events * kConnectionIntervalMs;
    for (qint64 event = 0; event < events && !m_outbox.isEmpty(); ++event) {
        emit valueChanged(m_options.address, kMeterCharacteristicUuid, takeNotification());
        // A receiver may have ended the link while handling the notification.
        if (linkGeneration != m_linkGeneration)
            return;
    }
    if (m_outbox.isEmpty()) {
        m_draining = false;
        return;
    }
    later(kConnectionIntervalMs, [this, linkGeneration] { drain(linkGeneration); });
}

QByteArray SimulatedMeter::takeNotification() {
    // As many whole lines as fit; a line longer than a notification goes in pieces.
    const qsizetype payload = notificationBytes();
    qsizetype size = m_outbox.size();
    if (size > payload) {
        const qsizetype lastLineEnd = m_outbox.lastIndexOf('\n', payload - 1);
        size = lastLineEnd >= 0 ? lastLineEnd + 1 : payload;
    }
    QByteArray notification = m_outbox.left(size);
    m_outbox.remove(0, size);
    return notification;
}

void SimulatedMeter::noteDroppedLine() {
    ++m_droppedLines;
    const qint64 now = m_timers.now();
    if (m_lastDropWarningMs && now - *m_lastDropWarningMs < kDropWarningIntervalMs)
        return;
    qCWarning(lcSimulator) << "simulated meter: the link carries less than the meter says;"
                           << m_droppedLines << "lines dropped";
    m_lastDropWarningMs = now;
    m_droppedLines = 0;
}
