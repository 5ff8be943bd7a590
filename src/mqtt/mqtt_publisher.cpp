/*
 * Queues readings and derived values as finished payloads and hands them in batches to an
 * MqttConnection while the broker is up. A value passes its pace check, enters the waiting queue
 * and starts a zero timer; drain() then moves entries to the connection until the in-flight window
 * is full, and news of deliveries makes room for more. The connection's handlers run on other
 * threads, so they only post calls back to this object's thread, where the state is changed. Each
 * connection has a generation number, by which news from a replaced one is recognised and ignored.
 */
#include "mqtt_publisher.h"
#include "ble_manage.h"
#include "data_process.h"
#include "mqtt_connection.h"
#include "session_log.h"
#include "timers.h"

#include <QLoggingCategory>
#include <QPointer>
#include <cerrno>
#include <cmath>
#include <cstring>

Q_LOGGING_CATEGORY(lcMqtt, "korva.mqtt")

namespace {
bool sameBroker(const MqttOptions& a, const MqttOptions& b) {
    // Only what decides which broker is reached, and as whom, is compared; the prefix, QoS and
    // interval are not. Effective ports are used, so port 0 and port 1883 without TLS count as the
    // same broker.
    return a.host == b.host && a.effectivePort() == b.effectivePort() && a.tls == b.tls &&
           a.user == b.user && a.password == b.password && a.caFile == b.caFile;
}
} // namespace

MqttPublisher::MqttPublisher(Data& data, BleManager& bleManager, Timers& timers,
                             const MqttOptions& options, QObject* parent)
    : QObject(parent), m_data(data), m_bleManager(bleManager), m_timers(timers),
      m_options(options) {
    m_drainTimer.setSingleShot(true);
    m_drainTimer.setInterval(0);
    connect(&m_drainTimer, &QTimer::timeout, this, &MqttPublisher::drain);
    // Every reading, or one row per logging interval; the meter's identity as it comes.
    m_readings = data.rows().subscribe(m_listener);
    connect(&bleManager, &BleManager::linkReady, this, &MqttPublisher::onLinkReady);
    connect(&bleManager, &BleManager::linkClosed, this, &MqttPublisher::onLinkClosed);
    // The serial is tested as a topic level, so one made of blanks only counts as unknown.
    if (!mqtt_messages::topicLevel(m_data.serialNumber).isEmpty()) {
        m_id = m_data.serialNumber;
        m_topics = mqtt_messages::topics(m_options.prefix, m_id);
    }
    // The signals connected above tell only of later changes, so a link that is already up is
    // taken in here. Its address is passed on only when no serial has given an id.
    if (m_bleManager.connectedAddress) {
        m_linkState = mqtt_messages::kLinkConnected;
        if (m_id.isEmpty())
            onLinkReady(*m_bleManager.connectedAddress);
    }
    // Comes after the id is looked for, because the will topic is chosen from m_topics when the
    // connection is made.
    openConnection();
    qCInfo(lcMqtt).noquote() << QStringLiteral("publishing readings to %1 under %2/<meter>/power")
                                    .arg(brokerName(), m_options.prefix);
}

MqttPublisher::~MqttPublisher() {
    // The goodbye must be queued before reset(), whose destructor sends what is still queued if
    // the broker is connected and waits a limited time for it.
    if (m_connection)
        m_connection->sayGoodbye();
    m_connection.reset();
    // A std::thread that is still joinable when destroyed ends the program, so connections being
    // closed in the background are waited for here.
    for (std::thread& thread : m_retiring)
        thread.join();
    reportDropped();
}

QString MqttPublisher::brokerName() const {
    // A host with a colon is an IPv6 address and needs brackets to set it apart from the port:
    // "::1" with port 1883 is shown as "[::1]:1883".
    const QString host = m_options.host.contains(QLatin1Char(':'))
                             ? QStringLiteral("[%1]").arg(m_options.host)
                             : m_options.host;
    return QStringLiteral("%1:%2").arg(host).arg(m_options.effectivePort());
}

void MqttPublisher::openConnection() {
    // Raised before the handlers are made, and captured by value in them, so each handler carries
    // the number of its own connection.
    const quint64 generation = ++m_generation;
    const QPointer<MqttPublisher> self(this);
    // The call is queued and runs later on this object's thread. The connection may have been
    // replaced by then, so the generation is compared inside the posted call and not when it is
    // posted.
    auto post = [self](auto call) {
        QMetaObject::invokeMethod(self.data(), std::move(call), Qt::QueuedConnection);
    };
    auto current = [self, generation] { return self && generation == self->m_generation; };
    MqttConnection::Handlers handlers{
        [self, post, generation](int rc) {
            post([self, generation, rc] { self->onConnected(generation, rc); });
        },
        [self, post, generation](bool expected, bool answered) {
            post([self, generation, expected, answered] {
                self->onDisconnected(generation, expected, answered);
            });
        },
        [self, post, generation] { post([self, generation] { self->onDelivered(generation); }); },
        [post, current, self](const QString& why, MqttConnection::Failure failure,
                              unsigned retryS) {
            post([current, self, why, failure, retryS] {
                if (!current())
                    return;
                using Failure = MqttConnection::Failure;
                const Trouble::Kind kind = failure == Failure::UnknownHost ? Trouble::Kind::NotFound
                                           : failure == Failure::Tls ? Trouble::Kind::TlsFailed
                                                                     : Trouble::Kind::NotReached;
                self->setTrouble({kind, why, retryS});
            });
        },
        [post, current, self](bool tcp) {
            post([current, self, tcp] {
                // A missing answer is not news once the broker is up.
                if (!current() || self->m_brokerUp)
                    return;
                // With no TCP connection there is no error text from the client, so the system's
                // words for a timeout stand in for it.
                if (tcp)
                    self->setTrouble({Trouble::Kind::NoAnswer, {}, 0});
                else
                    self->setTrouble({Trouble::Kind::NotReached,
                                      QString::fromUtf8(std::strerror(ETIMEDOUT)),
                                      MqttConnection::kFirstRetryS});
            });
        }};
    // The will is given to the client when it is set up, so a connection opened while the id is
    // pending has none. m_connectionHasWill remembers which kind this one is.
    const bool known = !m_idPending && !m_topics.isEmpty();
    m_connectionHasWill = known;
    m_connection = std::make_unique<MqttConnection>(
        m_options, known ? m_topics.availability : QByteArray(), std::move(handlers));
}

void MqttPublisher::retireConnection() {
    if (!m_connection)
        return;
    // Must be read while m_connection and its counters still stand, as it carries the total over
    // to the next connection. With 100 from before, 53 delivered and 3 retained, the new base is
    // 150.
    m_deliveredBefore = deliveredCount();
    // Stopping the client's thread may wait for a connection attempt under way: not here.
    m_retiring.emplace_back([connection = std::shared_ptr<MqttConnection>(
                                 std::move(m_connection))]() mutable { connection.reset(); });
    // The next connection counts its deliveries from zero, and messages still with the old client
    // take no room in the new window.
    m_brokerUp = false;
    m_inFlight = 0;
    m_deliveredAll = 0;
    m_deliveredSeen = 0;
    m_retainedSent = 0;
    // Also makes the next connection's first trouble count as news, even if it is the same one as
    // before.
    setTrouble({});
}

void MqttPublisher::reconfigure(const MqttOptions& options) {
    // Kept because retireConnection() clears m_brokerUp, while brokerDown() is emitted only at the
    // end, when the new settings are in place.
    const bool wasUp = m_brokerUp;
    const MqttOptions before = m_options;
    // Held apart from m_topics until the old connection has been dealt with, since the old topics
    // are still needed to clear what was published under them.
    const mqtt_messages::Topics next = mqtt_messages::topics(options.prefix, m_id);
    if (m_connection) {
        if (!options.enabled || !sameBroker(before, options)) {
            // Switched off or to another broker: a clean goodbye, as at the end of the program.
            if (m_discoveryPublished && !options.discovery)
                clearRetained(false);
            m_connection->sayGoodbye();
        } else if (next.availability != m_topics.availability) {
            // A new prefix: nothing stays under the old one (the discovery config, at the same
            // topic, is replaced by the new client when discovery stays on).
            const bool keepDiscovery = options.discovery && next.discovery == m_topics.discovery;
            // The flag is true during the call only if the discovery config is to go too. When
            // discovery stays on it is false for the call and true again after it; otherwise it is
            // true for the call and false after it.
            const bool published = m_discoveryPublished;
            m_discoveryPublished = published && !keepDiscovery;
            clearRetained(true);
            m_discoveryPublished = published && keepDiscovery;
        } else if (m_discoveryPublished && !options.discovery) {
            clearRetained(false);
        }
    }
    retireConnection();
    // Having reached the broker once still holds when only the prefix, QoS or another publishing
    // option changes.
    if (!sameBroker(before, options) || !options.enabled)
        m_brokerReached = false;
    m_options = options;
    m_topics = next;
    // The new interval is not measured from a reading sent under the old settings.
    m_pace = {};
    m_derivedPace.clear();
    if (m_options.enabled) {
        qCInfo(lcMqtt).noquote() << QStringLiteral("publishing readings to %1 under "
                                                   "%2/<meter>/power from now on")
                                        .arg(brokerName(), m_options.prefix);
        openConnection();
    } else {
        qCInfo(lcMqtt) << "publishing switched off";
        if (!m_waiting.empty())
            qCInfo(lcMqtt) << m_waiting.size()
                           << "readings that waited for the broker are in the session log only";
        // Waiting readings are dropped only when publishing is switched off. With it still on they
        // stay queued for the new connection.
        m_waiting.clear();
        m_droppedUnreported = 0;
    }
    if (wasUp)
        emit brokerDown();
}

// Decides and records in one step: a true answer moves the pace on, so it is to be asked once per
// reading. With 2.5 s and the last one sent at 10000 ms, a reading at 12000 ms is held back and
// one at 12500 ms goes out. A reading of another run goes out at once.
bool MqttPublisher::due(Pace& pace, const Reading& reading) const {
    if (m_options.intervalS <= 0.0)
        return true;
    const auto intervalMs = qint64(std::llround(m_options.intervalS * 1000.0));
    if (reading.run == pace.run && reading.elapsedMs < pace.elapsedMs + intervalMs)
        return false;
    pace.run = reading.run;
    pace.elapsedMs = reading.elapsedMs;
    return true;
}

void MqttPublisher::onReading(const Reading& reading) {
    // The pace is checked before the payload is built, so a skipped reading costs no JSON. The -1
    // below marks a meter reading as opposed to a derived channel.
    if (!m_options.enabled || !due(m_pace, reading))
        return;
    QByteArray payload;
    payload.reserve(256);
    mqtt_messages::appendReadingPayload(payload, reading);
    enqueue(std::move(payload), -1);
}

void MqttPublisher::publishDerived(int channel, const Reading& value, QByteArray payload) {
    if (!m_options.enabled || channel < 0)
        return;
    // Each channel has its own pace, made when first needed: channel 3 on an empty list makes four
    // entries. Negative channels are turned away above, before the cast to an unsigned index.
    if (m_derivedPace.size() <= std::size_t(channel))
        m_derivedPace.resize(std::size_t(channel) + 1);
    if (due(m_derivedPace[std::size_t(channel)], value))
        enqueue(std::move(payload), channel);
}

QByteArray MqttPublisher::topicOf(const Waiting& waiting,
                                  const mqtt_messages::Topics& topics) const {
    // An empty topic marks an entry that cannot be sent yet; drain() stops at it.
    if (topics.isEmpty())
        return {};
    return waiting.derived < 0 ? topics.power : topics.derivedChannel(waiting.derived);
}

void MqttPublisher::enqueue(QByteArray payload, int derived) {
    // When the queue is full the oldest entry makes way, so the latest values survive a long
    // outage. Both counters rise, but only the unreported one is reset after a warning.
    if (m_waiting.size() >= kMaxWaiting) {
        m_waiting.pop_front();
        ++m_droppedTotal;
        ++m_droppedUnreported;
    }
    Waiting& waiting = m_waiting.emplace_back();
    waiting.payload = std::move(payload);
    waiting.derived = derived;
    // While the id is pending the entry keeps an empty topic, which holds it and those behind it
    // in the queue.
    if (!m_idPending)
        waiting.topic = topicOf(waiting, m_topics);
    scheduleDrain();
}

void MqttPublisher::scheduleDrain() {
    // Readings of one pass of the event loop go to the client's thread together; a zero timer
    // of our own costs no allocation and no wake-up of the loop, unlike a posted call.
    if (!m_drainTimer.isActive())
        m_drainTimer.start();
}

void MqttPublisher::onConnected(quint64 generation, int rc) {
    if (generation != m_generation)
        return;
    // A refusal leaves m_brokerUp false, so drain() sends nothing and the readings go on waiting.
    if (rc != 0) {
        setTrouble({Trouble::Kind::Refused, MqttConnection::refusalText(rc), 0});
        return;
    }
    qCInfo(lcMqtt).noquote() << "connected to the MQTT broker at" << brokerName();
    // Set before drain(), which does nothing while it is false. announce() runs first, so whatever
    // it hands to the connection goes ahead of the waiting readings.
    m_brokerUp = true;
    m_brokerReached = true;
    setTrouble({});
    announce();
    drain();
    emit brokerUp();
}

void MqttPublisher::onDisconnected(quint64 generation, bool expected, bool answered) {
    if (generation != m_generation)
        return;
    if (!expected) {
        // m_brokerUp is read before it is cleared below, as it tells a lost connection from one
        // that never got going. An unanswered end is put down to TLS or to an early close
        // depending on the options, but does not replace a refusal or a missing answer that is
        // already known.
        if (m_brokerUp)
            setTrouble({Trouble::Kind::Lost, {}, 0});
        else if (!answered && m_trouble.kind != Trouble::Kind::NoAnswer &&
                 m_trouble.kind != Trouble::Kind::Refused)
            setTrouble(
                {m_options.tls ? Trouble::Kind::TlsFailed : Trouble::Kind::ClosedEarly, {}, 0});
    }
    const bool wasUp = m_brokerUp;
    m_brokerUp = false;
    // Messages the client had not sent at QoS 0 are gone with the connection; at QoS 1 the
    // client sends them again after reconnecting.
    if (m_options.qos == 0)
        m_inFlight = 0;
    if (wasUp)
        emit brokerDown();
}

void MqttPublisher::setTrouble(Trouble trouble) {
    if (trouble.kind == m_trouble.kind && trouble.why == m_trouble.why &&
        trouble.retryS == m_trouble.retryS)
        return;
    // A change of the retry time alone is stored and signalled but not logged. Failures with the
    // same words and waits of 1, 2 and 4 s give one console line and three troubleChanged().
    const bool news = trouble.kind != m_trouble.kind || trouble.why != m_trouble.why;
    m_trouble = std::move(trouble);
    // Once per change of what is wrong, not at every attempt.
    if (news) {
        const QString broker = brokerName();
        // Taken from m_trouble because the argument has been moved from.
        const QString& why = m_trouble.why;
        switch (m_trouble.kind) {
        case Trouble::Kind::None:
            break;
        case Trouble::Kind::NotReached:
            qCWarning(lcMqtt).noquote()
                << QStringLiteral("the MQTT broker at %1 is not reached%2; retrying, readings "
                                  "wait")
                       .arg(broker, why.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(why));
            break;
        case Trouble::Kind::NotFound:
            // Names the host without the port, which plays no part in looking up a name.
            qCWarning(lcMqtt).noquote()
                << QStringLiteral("the MQTT broker's host %1 was not found; retrying")
                       .arg(m_options.host);
            break;
        case Trouble::Kind::NoAnswer:
            qCWarning(lcMqtt).noquote()
                << QStringLiteral("the broker at %1 accepted the connection but did not answer "
                                  "MQTT; retrying")
                       .arg(broker);
            break;
        case Trouble::Kind::TlsFailed:
            qCWarning(lcMqtt).noquote()
                << QStringLiteral("the broker at %1 closed the connection during TLS; is it a "
                                  "plain MQTT port (1883)? retrying")
                       .arg(broker);
            break;
        case Trouble::Kind::ClosedEarly:
            qCWarning(lcMqtt).noquote()
                << QStringLiteral("the broker at %1 closed the connection without answering "
                                  "MQTT; does it want TLS (--mqtt-tls)? retrying")
                       .arg(broker);
            break;
        case Trouble::Kind::Refused:
            qCWarning(lcMqtt).noquote()
                << QStringLiteral("the MQTT broker at %1 refused the connection: %2")
                       .arg(broker, why);
            break;
        case Trouble::Kind::Lost:
            qCWarning(lcMqtt).noquote()
                << QStringLiteral("lost the MQTT broker at %1; retrying, readings wait (at most "
                                  "%2) and are in the session log")
                       .arg(broker)
                       .arg(kMaxWaiting);
            break;
        }
    }
    emit troubleChanged();
}

void MqttPublisher::onDelivered(quint64 generation) {
    // Retiring a connection does not change the generation; only opening one does. The null check
    // covers news that arrives after publishing was switched off.
    if (generation != m_generation || !m_connection)
        return;
    drain();
}

quint64 MqttPublisher::deliveredCount() {
    // Brings the counters up to date first. The comparison below keeps the unsigned subtraction
    // from wrapping: 2 delivered against 3 retained gives 0.
    takeDeliveries();
    return m_deliveredBefore +
           (m_deliveredAll > m_retainedSent ? m_deliveredAll - m_retainedSent : 0);
}

void MqttPublisher::takeDeliveries() {
    if (!m_connection)
        return;
    // The connection reports a running total, so the new deliveries are the difference from the
    // last one seen: 45 after 40 frees 5 places, taking 12 in flight down to 7. Reading it also
    // lets the connection tell of the next delivery.
    const quint64 all = m_connection->delivered();
    const auto delivered = qsizetype(all - m_deliveredSeen);
    m_deliveredSeen = all;
    m_deliveredAll += quint64(delivered);
    // Held at zero because a disconnection at QoS 0 empties the window while deliveries may still
    // be uncounted.
    m_inFlight = std::max<qsizetype>(0, m_inFlight - delivered);
}

void MqttPublisher::drain() {
    if (!m_brokerUp || !m_connection)
        return;
    // Finished messages are taken off first, so their places can be filled in this same pass.
    takeDeliveries();
    std::vector<MqttConnection::Message> batch;
    // Ends when the queue is empty, the window is full or the front entry has no topic. Entries
    // leave strictly from the front, so the order of the readings is kept.
    while (!m_waiting.empty() && m_inFlight < kWindow && !m_waiting.front().topic.isEmpty()) {
        Waiting& next = m_waiting.front();
        batch.push_back({std::move(next.topic), std::move(next.payload), m_options.qos, false});
        m_waiting.pop_front();
        ++m_inFlight;
    }
    if (!batch.empty())
        m_connection->send(std::move(batch));
    // Woken by a delivery only while readings wait for room in the window.
    m_connection->wantDeliveryNews(!m_waiting.empty() && m_inFlight >= kWindow);
    // Waiting until the backlog is gone gathers the losses of an outage into one warning instead
    // of one per reading.
    if (m_waiting.empty())
        reportDropped();
}

void MqttPublisher::reportDropped() {
    if (m_droppedUnreported == 0)
        return;
    qCWarning(lcMqtt).noquote()
        << QStringLiteral("%1 readings were not published (more than %2 waited for the MQTT "
                          "broker); the session log has them")
               .arg(m_droppedUnreported)
               .arg(kMaxWaiting);
    // Each lost reading is counted in one warning only; m_droppedTotal keeps the full number.
    m_droppedUnreported = 0;
}
