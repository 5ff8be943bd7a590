#include "mqtt_publisher.h"
#include "ble_manage.h"
#include "data_process.h"
#include "mqtt_connection.h"
#include "mqtt_messages.h"

#include <QLoggingCategory>
#include <QPointer>

Q_LOGGING_CATEGORY(lcMqtt, "korva.mqtt")

MqttPublisher::MqttPublisher(Data& data, BleManager& bleManager, const MqttOptions& options,
                             QObject* parent)
    : QObject(parent), m_data(data), m_bleManager(bleManager), m_options(options),
      m_serial(mqtt_messages::topicLevel(data.serialNumber)), m_state(mqtt_messages::kOnline) {
    // Every reading, or one row per logging interval.
    m_readings = data.rows().subscribe([this](const Reading& reading) { onReading(reading); });
    connect(&bleManager, &BleManager::linkReady, this, [this] {
        m_state = mqtt_messages::kMeterConnected;
        followSerial();
        publishStatus();
    });
    connect(&bleManager, &BleManager::linkClosed, this, [this](bool lost) {
        m_state = lost ? mqtt_messages::kMeterLost : mqtt_messages::kOnline;
        publishStatus();
    });
    if (m_bleManager.connectedAddress)
        m_state = mqtt_messages::kMeterConnected;
    openConnection();
    qCInfo(lcMqtt).noquote() << QStringLiteral("publishing readings to %1:%2 as %3")
                                    .arg(m_options.host)
                                    .arg(m_options.effectivePort())
                                    .arg(mqtt_messages::powerTopic(m_data.serialNumber));
}

MqttPublisher::~MqttPublisher() {
    if (m_connection)
        m_connection->sayGoodbye();
    m_connection.reset();
    for (std::thread& thread : m_retiring)
        thread.join();
    reportDropped();
}

void MqttPublisher::openConnection() {
    const quint64 generation = ++m_generation;
    const QPointer<MqttPublisher> self(this);
    auto post = [self](auto call) {
        QMetaObject::invokeMethod(self.data(), std::move(call), Qt::QueuedConnection);
    };
    MqttConnection::Handlers handlers{
        [self, post, generation](int rc) {
            post([self, generation, rc] { self->onConnected(generation, rc); });
        },
        [self, post, generation](bool expected) {
            post([self, generation, expected] { self->onDisconnected(generation, expected); });
        },
        [self, post, generation](int id) {
            post([self, generation, id] { self->onDelivered(generation, id); });
        },
        [self, post, generation](const QString& why, unsigned retryS) {
            post([self, generation, why, retryS] {
                if (generation == self->m_generation)
                    self->setTrouble({Trouble::Kind::NotReached, why, retryS});
            });
        }};
    m_connection = std::make_unique<MqttConnection>(m_options, mqtt_messages::statusTopic(m_serial),
                                                    std::move(handlers));
}

void MqttPublisher::retireConnection() {
    if (!m_connection)
        return;
    m_connection->sayGoodbye();
    // Stopping the client's thread may wait for a connection attempt under way: not here.
    m_retiring.emplace_back([connection = std::shared_ptr<MqttConnection>(
                                 std::move(m_connection))]() mutable { connection.reset(); });
    m_brokerUp = false;
    m_inFlight.clear();
    setTrouble({});
}

void MqttPublisher::reconfigure(const MqttOptions& options) {
    const bool wasUp = m_brokerUp;
    retireConnection();
    m_options = options;
    if (m_options.enabled) {
        qCInfo(lcMqtt).noquote() << QStringLiteral("publishing readings to %1:%2 from now on")
                                        .arg(m_options.host)
                                        .arg(m_options.effectivePort());
        m_serial = mqtt_messages::topicLevel(m_data.serialNumber);
        openConnection();
    } else {
        qCInfo(lcMqtt) << "publishing switched off";
        if (!m_waiting.empty())
            qCInfo(lcMqtt) << m_waiting.size()
                           << "readings that waited for the broker are in the session log only";
        m_waiting.clear();
        m_droppedUnreported = 0;
    }
    if (wasUp)
        emit brokerDown();
}

void MqttPublisher::followSerial() {
    const QString serial = mqtt_messages::topicLevel(m_data.serialNumber);
    if (serial == m_serial || !m_options.enabled)
        return;
    qCInfo(lcMqtt).noquote() << "the meter's serial is" << serial << "- publishing under"
                             << mqtt_messages::powerTopic(serial);
    retireConnection();
    m_serial = serial;
    openConnection();
}

void MqttPublisher::onReading(const Reading& reading) {
    if (!m_options.enabled)
        return;
    followSerial();
    if (m_waiting.size() >= kMaxWaiting) {
        m_waiting.pop_front();
        ++m_droppedTotal;
        ++m_droppedUnreported;
    }
    m_waiting.push_back(
        {mqtt_messages::powerTopic(m_serial), mqtt_messages::readingPayload(reading)});
    drain();
}

void MqttPublisher::onConnected(quint64 generation, int rc) {
    if (generation != m_generation)
        return;
    if (rc != 0) {
        qCWarning(lcMqtt).noquote()
            << "the MQTT broker refused the connection:" << MqttConnection::refusalText(rc);
        setTrouble({Trouble::Kind::Refused, MqttConnection::refusalText(rc), 0});
        return;
    }
    qCInfo(lcMqtt) << "connected to the MQTT broker";
    m_brokerUp = true;
    setTrouble({});
    publishStatus();
    drain();
    emit brokerUp();
}

void MqttPublisher::onDisconnected(quint64 generation, bool expected) {
    if (generation != m_generation)
        return;
    if (!expected && m_brokerUp)
        qCWarning(lcMqtt).noquote()
            << QStringLiteral("lost the MQTT broker; retrying, readings wait (at most %1) and "
                              "are in the session log")
                   .arg(kMaxWaiting);
    if (!expected && m_trouble.kind != Trouble::Kind::Refused)
        setTrouble({Trouble::Kind::Lost, {}, 0});
    m_brokerUp = false;
    // Messages the client had not sent at QoS 0 are gone with the connection; at QoS 1 the
    // client sends them again after reconnecting.
    for (auto it = m_inFlight.begin(); it != m_inFlight.end();)
        it = it.value() == 0 ? m_inFlight.erase(it) : std::next(it);
    emit brokerDown();
}

void MqttPublisher::setTrouble(Trouble trouble) {
    if (trouble.kind == m_trouble.kind && trouble.why == m_trouble.why &&
        trouble.retryS == m_trouble.retryS)
        return;
    m_trouble = std::move(trouble);
    emit troubleChanged();
}

void MqttPublisher::onDelivered(quint64 generation, int messageId) {
    if (generation != m_generation)
        return;
    if (m_inFlight.remove(messageId) > 0)
        ++m_delivered;
    drain();
}

void MqttPublisher::drain() {
    if (!m_brokerUp || !m_connection)
        return;
    while (!m_waiting.empty() && m_inFlight.size() < kWindow) {
        const Waiting& next = m_waiting.front();
        const int id = m_connection->publish(next.topic, next.payload, m_options.qos, false);
        if (id < 0)
            break; // the connection went down meanwhile; its news is on the way
        m_inFlight.insert(id, m_options.qos);
        m_waiting.pop_front();
    }
    if (m_waiting.empty())
        reportDropped();
}

void MqttPublisher::publishStatus() {
    if (m_brokerUp && m_connection)
        m_connection->publish(mqtt_messages::statusTopic(m_serial), m_state, 1, true);
}

void MqttPublisher::reportDropped() {
    if (m_droppedUnreported == 0)
        return;
    qCWarning(lcMqtt).noquote()
        << QStringLiteral("%1 readings were not published (more than %2 waited for the MQTT "
                          "broker); the session log has them")
               .arg(m_droppedUnreported)
               .arg(kMaxWaiting);
    m_droppedUnreported = 0;
}
