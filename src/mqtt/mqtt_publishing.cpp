/*
 * Turns the command line's or the saved settings' MQTT options into the first meter's publisher
 * and reports its condition as a switch state. Every change goes through apply(), which makes the
 * publisher when publishing is first on and from then on only reconfigures it. A switched-off
 * publisher therefore stays in place with its options disabled, and both the pointer and
 * options().enabled have to be tested. The publisher's signals are passed on as changed(), after
 * which state() gives the new picture.
 */
#include "mqtt_publishing.h"
#include "l10n.h"
#include "mqtt_publisher.h"
#include "mqtt_settings.h"

MqttPublishing::MqttPublishing(Data& data, BleManager& bleManager, Timers& timers,
                               KeyValueStore& store, const std::optional<MqttOptions>& commandLine)
    : m_data(data), m_bleManager(bleManager), m_timers(timers), m_store(store) {
    apply(mqtt_settings::choose(commandLine, store));
}

// Defined here because the header only declares MqttPublisher, and destroying the unique_ptrs
// needs the full type.
MqttPublishing::~MqttPublishing() = default;

MqttSwitch::State MqttPublishing::state() const {
    State state;
    if (!m_publisher || !m_publisher->options().enabled) {
        const MqttChoice saved = choice();
        if (saved.publishing && saved.host.trimmed().isEmpty())
            state.problem = S::current().mqttNoBroker();
        return state;
    }
    const MqttOptions& options = m_publisher->options();
    state.publishing = true;
    state.brokerUp = m_publisher->brokerConnected();
    state.brokerReached = m_publisher->brokerReached();
    // An IPv6 host is bracketed to keep its colons apart from the port's: ::1 with port 1883 reads
    // [::1]:1883.
    const QString host = options.host.contains(QLatin1Char(':'))
                             ? QStringLiteral("[%1]").arg(options.host)
                             : options.host;
    state.broker = QStringLiteral("%1:%2").arg(host).arg(options.effectivePort());
    const MqttPublisher::Trouble& trouble = m_publisher->trouble();
    const S& s = S::current();
    switch (trouble.kind) {
    case MqttPublisher::Trouble::Kind::None:
        break;
    case MqttPublisher::Trouble::Kind::NotReached:
        state.problem = s.mqttNotReached().arg(state.broker, trouble.why).arg(trouble.retryS);
        break;
    case MqttPublisher::Trouble::Kind::NotFound:
        state.problem = s.mqttHostNotFound().arg(options.host);
        break;
    case MqttPublisher::Trouble::Kind::NoAnswer:
        state.problem = s.mqttNoAnswer().arg(state.broker);
        break;
    case MqttPublisher::Trouble::Kind::TlsFailed:
        state.problem = s.mqttTlsFailed().arg(state.broker);
        break;
    case MqttPublisher::Trouble::Kind::ClosedEarly:
        state.problem = s.mqttClosedEarly().arg(state.broker);
        break;
    case MqttPublisher::Trouble::Kind::Refused:
        state.problem = s.mqttRefused().arg(state.broker, trouble.why);
        break;
    case MqttPublisher::Trouble::Kind::Lost:
        state.problem = s.mqttLost().arg(state.broker);
        break;
    }
    return state;
}

MqttChoice MqttPublishing::choice() const {
    return mqtt_choice::load(m_store);
}

bool MqttPublishing::setChoice(const MqttChoice& choice) {
    const bool saved = mqtt_choice::save(m_store, choice);
    // The options are read back from the store, so from here on the saved settings replace the
    // command line's.
    apply(mqtt_settings::load(m_store));
    // Also when publishing stays off: the status says why (no broker set).
    emit changed();
    return saved;
}

void MqttPublishing::apply(const MqttOptions& options) {
    const bool publishing = m_publisher && m_publisher->options().enabled;
    // Off to off returns without a signal, so setChoice() emits changed() itself.
    if (!options.enabled && !publishing)
        return;
    if (m_publisher) {
        m_publisher->reconfigure(options);
    } else if (options.enabled) {
        m_publisher = std::make_unique<MqttPublisher>(m_data, m_bleManager, m_timers, options);
        connect(m_publisher.get(), &MqttPublisher::brokerUp, this, &MqttSwitch::changed);
        connect(m_publisher.get(), &MqttPublisher::brokerDown, this, &MqttSwitch::changed);
        connect(m_publisher.get(), &MqttPublisher::troubleChanged, this, &MqttSwitch::changed);
    }
    for (const auto& added : m_added)
        added->publisher->reconfigure(options);
    // Null until follow(), as in the constructor's call. This runs last so that publishers made
    // here copy the options already given to the first one.
    if (m_meters)
        followMeters();
    emit changed();
}
