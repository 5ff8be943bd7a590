// Which id the readings go under (the meter's serial, its Bluetooth address while the serial is
// awaited too long) and the retained topics of that id: availability, link and discovery.
#include "ble_manage.h"
#include "data_process.h"
#include "mqtt_connection.h"
#include "mqtt_publisher.h"
#include "timers.h"

#include <QLoggingCategory>
#include <QPointer>

Q_DECLARE_LOGGING_CATEGORY(lcMqtt)

void MqttPublisher::Listener::onIdentity(const MeterIdentity& identity) {
    MqttPublisher& p = m_publisher;
    if (!p.m_options.enabled)
        return;
    if (!identity.serialNumber.trimmed().isEmpty())
        p.setId(identity.serialNumber, false);
    // The model and the versions come one by one: the device in the discovery follows.
    if (p.m_discoveryPublished)
        p.publishDiscovery();
}

void MqttPublisher::clearRetained(bool availabilityToo) {
    if (m_topics.isEmpty())
        return;
    if (availabilityToo) {
        sendRetained(m_topics.availability, {});
        sendRetained(m_topics.link, {});
    }
    if (m_discoveryPublished)
        sendRetained(m_topics.discovery, {});
    m_discoveryPublished = false;
}

void MqttPublisher::onLinkReady(const QString& address) {
    m_address = address;
    m_linkState = mqtt_messages::kLinkConnected;
    const quint64 link = ++m_linkGeneration;
    if (!mqtt_messages::topicLevel(m_data.serialNumber).isEmpty()) {
        setId(m_data.serialNumber, false);
    } else {
        // Readings wait for the serial, so that a meter has one series.
        m_idPending = true;
        m_timers.singleShot(kSerialWaitMs, [self = QPointer<MqttPublisher>(this), link] {
            if (self && self->m_idPending && self->m_linkGeneration == link)
                self->setId(self->m_address, true);
        });
    }
    publishLink();
}

void MqttPublisher::onLinkClosed(bool lost) {
    m_linkState = lost ? mqtt_messages::kLinkLost : mqtt_messages::kLinkClosed;
    // Readings of a link that ended before its meter said its serial: the address is all
    // there is.
    if (m_idPending)
        setId(m_address, true);
    publishLink();
}

void MqttPublisher::setId(const QString& id, bool isAddress) {
    if (!m_options.enabled)
        return;
    const mqtt_messages::Topics next = mqtt_messages::topics(m_options.prefix, id);
    if (next.isEmpty())
        return;
    if (isAddress)
        qCInfo(lcMqtt).noquote()
            << QStringLiteral("the meter did not say its serial; publishing under its Bluetooth "
                              "address as %1")
                   .arg(QString::fromUtf8(next.power));
    else if (next.power != m_topics.power || m_idPending)
        qCInfo(lcMqtt).noquote() << "the meter's serial is" << id << "- publishing under"
                                 << QString::fromUtf8(next.power);
    const bool sameTopics = next.availability == m_topics.availability;
    const bool hadConnection = bool(m_connection);
    const bool wasKnown = !m_topics.isEmpty();
    if (!sameTopics && hadConnection && wasKnown) {
        // A stand-in address leaves nothing behind; a meter that was here before is offline.
        if (m_idIsAddress)
            clearRetained(true);
        else
            m_connection->sayGoodbye();
    }
    const bool wasPending = m_idPending;
    m_idPending = false;
    m_id = id;
    m_idIsAddress = isAddress;
    for (Waiting& waiting : m_waiting)
        if (waiting.topic.isEmpty())
            waiting.topic = topicOf(waiting, next);
    if (sameTopics && wasKnown && hadConnection && m_connectionHasWill) {
        // The same meter again: what was held back while its serial was awaited goes out.
        if (wasPending && m_brokerUp)
            announce();
        scheduleDrain();
        return;
    }
    m_topics = next;
    m_discoveryPublished = false;
    // The last will names the id: a client of its own for it.
    const bool wasUp = m_brokerUp;
    retireConnection();
    openConnection();
    if (wasUp)
        emit brokerDown();
}

void MqttPublisher::sendRetained(const QByteArray& topic, const QByteArray& payload) {
    if (!m_connection || topic.isEmpty())
        return;
    m_connection->send({{topic, payload, 1, true}});
    // Its confirmation comes with the readings' and takes a place in the window until then.
    ++m_inFlight;
    ++m_retainedSent;
}

void MqttPublisher::announce() {
    if (m_idPending || m_topics.isEmpty())
        return;
    sendRetained(m_topics.availability, mqtt_messages::kOnline);
    publishLink();
    if (m_options.discovery)
        publishDiscovery();
}

void MqttPublisher::publishLink() {
    if (m_brokerUp && !m_idPending && !m_topics.isEmpty() && !m_linkState.isEmpty())
        sendRetained(m_topics.link, m_linkState);
}

void MqttPublisher::publishDiscovery() {
    if (!m_brokerUp || m_idPending || m_topics.isEmpty() || !m_options.discovery)
        return;
    sendRetained(m_topics.discovery,
                 mqtt_messages::discoveryConfig(m_topics, m_id, m_data.meterIdentity()));
    m_discoveryPublished = true;
}
