#pragma once
#include "ble_manage.h"
#include "reading_feed.h"

#include "mqtt_messages.h"
#include "mqtt_options.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>
#include <deque>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

class Data;
class MqttConnection;
class Timers;
struct Reading;

// Publishes every reading (or row) to <prefix>/<id>/power, the program's availability to
// <prefix>/<id>/availability (retained; "offline" is the last will) and the meter link's state
// to <prefix>/<id>/link (retained); with discovery, Home Assistant's config of the sensor.
// The id is the meter's serial. Until the meter has said it nothing is published: the readings
// wait in the bounded queue and go out under the serial. A meter that does not say it within
// kSerialWaitMs of its link being ready is published under its Bluetooth address instead.
// Lives on the main thread and never waits on the network there: readings wait in the queue,
// go to the client a window at a time, the client's own thread does the sending, and its news
// comes back queued. A new id moves the topics: a new client (with the new last will) takes
// over and the old one is let go on a thread of its own.
class MqttPublisher : public QObject {
    Q_OBJECT
public:
    MqttPublisher(Data& data, BleManager& bleManager, Timers& timers, const MqttOptions& options,
                  QObject* parent = nullptr);
    // Says "offline" on the availability topic and closes the connection.
    ~MqttPublisher() override;

    // Readings handed to the client but not yet sent (QoS 0) or confirmed (QoS 1).
    static constexpr qsizetype kWindow = 200;
    // Readings waiting for the broker or the meter's serial; beyond this the oldest are
    // dropped (they stay in the session log) and the console says how many once the broker
    // takes readings again.
    static constexpr std::size_t kMaxWaiting = 10000;
    // How long after the link is ready the serial may take before the Bluetooth address
    // stands in for it: the program asks for it 5.6 s after (the queries start
    // BleManager::kQueryDelayMs after the link is ready, the serial's 1.6 s into them), and a
    // slow answer gets a few seconds more.
    static constexpr int kSerialWaitMs = BleManager::kQueryDelayMs + 6000;

    // Publishes as `options` say from now on: the current client says "offline" and is let go
    // (off this thread), and a new one connects; readings still waiting go to the new broker.
    // With options.enabled false nothing is published and the waiting readings are dropped.
    void reconfigure(const MqttOptions& options);
    [[nodiscard]] const MqttOptions& options() const { return m_options; }
    // The meter's id in the topics; empty while it is not known.
    [[nodiscard]] QString id() const { return m_idPending ? QString() : m_id; }
    // A value of derived channel `channel`, to <prefix>/<id>/derived/<channel> under this
    // meter's id (waiting for it as the readings do), paced by the options' interval as they are.
    void publishDerived(int channel, const Reading& value, QByteArray payload);

    [[nodiscard]] bool brokerConnected() const { return m_brokerUp; }
    // The broker has taken a connection since publishing to it started.
    [[nodiscard]] bool brokerReached() const { return m_brokerReached; }
    // Why the broker does not take readings, while it does not.
    struct Trouble {
        enum class Kind {
            None,
            NotReached,  // no TCP connection (refused, unreachable): why, retryS
            NotFound,    // the host name was not found: retryS
            NoAnswer,    // TCP taken, no MQTT answer
            TlsFailed,   // closed before answering, with TLS: most likely a plain port
            ClosedEarly, // closed before answering MQTT, without TLS
            Refused,     // the broker's refusal: why
            Lost,        // the connection that worked ended
        };
        Kind kind = Kind::None;
        QString why;         // the system's or the broker's words
        unsigned retryS = 0; // NotReached: the wait before the next attempt
    };
    [[nodiscard]] const Trouble& trouble() const { return m_trouble; }
    // Readings the client sent (QoS 0) or the broker confirmed (QoS 1).
    [[nodiscard]] quint64 deliveredCount();
    [[nodiscard]] quint64 droppedCount() const { return m_droppedTotal; }
    [[nodiscard]] std::size_t waitingCount() const { return m_waiting.size(); }

signals:
    // The broker accepted the connection / the connection ended (for tests and the status).
    void brokerUp();
    void brokerDown();
    // trouble() changed.
    void troubleChanged();

private:
    struct Waiting {
        QByteArray topic; // empty: the meter's id is not known yet
        QByteArray payload;
        int derived = -1; // a derived channel's value: the channel; -1: a reading
    };
    // When the last message of a series went out: the run and elapsed time of its reading.
    struct Pace {
        std::optional<quint64> run;
        qint64 elapsedMs = 0;
    };
    // False while the options' interval has not passed since the series' last message.
    [[nodiscard]] bool due(Pace& pace, const Reading& reading) const;
    void enqueue(QByteArray payload, int derived);
    [[nodiscard]] QByteArray topicOf(const Waiting& waiting,
                                     const mqtt_messages::Topics& topics) const;
    struct Listener final : ReadingSubscriber {
        explicit Listener(MqttPublisher& publisher) : m_publisher(publisher) {}
        void onReading(const Reading& reading) override { m_publisher.onReading(reading); }
        void onIdentity(const MeterIdentity& identity) override;
        MqttPublisher& m_publisher;
    };

    void onReading(const Reading& reading);
    void onLinkReady(const QString& address);
    void onLinkClosed(bool lost);
    // The meter's id from now on (a serial, or the address standing in for it).
    void setId(const QString& id, bool isAddress);
    void openConnection();
    void retireConnection();
    // The retained topics of the current id emptied on the current connection.
    void clearRetained(bool availabilityToo);
    void onConnected(quint64 generation, int rc);
    void onDisconnected(quint64 generation, bool expected, bool answered);
    void onDelivered(quint64 generation);
    // The client's deliveries since last looked at free their places in the window.
    void takeDeliveries();
    void setTrouble(Trouble trouble);
    void scheduleDrain();
    void drain();
    // Availability, link state and discovery, after every connection and change.
    void announce();
    void publishLink();
    void publishDiscovery();
    void sendRetained(const QByteArray& topic, const QByteArray& payload);
    void reportDropped();
    [[nodiscard]] QString brokerName() const;

    Data& m_data;
    BleManager& m_bleManager;
    Timers& m_timers;
    MqttOptions m_options;
    Listener m_listener{*this};
    std::unique_ptr<MqttConnection> m_connection;
    // The connection's last will names the current id (it was opened once the id was known).
    bool m_connectionHasWill = false;
    // Tells the news of a let-go client from that of the current one.
    quint64 m_generation = 0;
    std::vector<std::thread> m_retiring;
    QString m_id;
    bool m_idIsAddress = false;
    // A link is ready and its meter has not said its serial yet.
    bool m_idPending = false;
    quint64 m_linkGeneration = 0;
    QString m_address;
    mqtt_messages::Topics m_topics;
    QByteArray m_linkState;
    bool m_discoveryPublished = false;
    bool m_brokerUp = false;
    bool m_brokerReached = false;
    QTimer m_drainTimer{this};
    Trouble m_trouble;
    std::deque<Waiting> m_waiting;
    qsizetype m_inFlight = 0;
    // Every message the current client sent or had confirmed, the retained ones handed to it,
    // and the readings delivered by the clients before it.
    quint64 m_deliveredAll = 0;
    quint64 m_deliveredBefore = 0;
    quint64 m_deliveredSeen = 0; // the client's count when last looked at
    quint64 m_retainedSent = 0;
    quint64 m_droppedTotal = 0;
    quint64 m_droppedUnreported = 0;
    // The interval: the last reading published, and each derived channel's last value.
    Pace m_pace;
    std::vector<Pace> m_derivedPace;
    ReadingFeed::Subscription m_readings;
};
