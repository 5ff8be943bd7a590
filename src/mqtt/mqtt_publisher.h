#pragma once
#include "reading_feed.h"

#include "mqtt_options.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>
#include <deque>
#include <memory>
#include <thread>
#include <vector>

class BleManager;
class Data;
class MqttConnection;
struct Reading;

// Publishes every reading to korva/<serial>/power and the program's state to
// korva/<serial>/status (retained; "offline" is the last will). Lives on the main thread and
// never waits on the network there: readings wait in a bounded queue and go to the client a
// window at a time, the client's own thread does the sending, and its news comes back queued.
// A new meter serial moves the topics: the old status says "offline" and a new client (with
// the new last will) takes over; the old one is let go on a thread of its own.
class MqttPublisher : public QObject {
    Q_OBJECT
public:
    MqttPublisher(Data& data, BleManager& bleManager, const MqttOptions& options,
                  QObject* parent = nullptr);
    // Says "offline" on the status topic and closes the connection.
    ~MqttPublisher() override;

    // Readings handed to the client but not yet sent (QoS 0) or confirmed (QoS 1).
    static constexpr qsizetype kWindow = 200;
    // Readings waiting for the broker; beyond this the oldest are dropped (they stay in the
    // session log) and the console says how many once the broker takes readings again.
    static constexpr std::size_t kMaxWaiting = 10000;

    // Publishes as `options` say from now on: the current client says "offline" and is let go
    // (off this thread), and a new one connects; readings still waiting go to the new broker.
    // With options.enabled false nothing is published and the waiting readings are dropped.
    void reconfigure(const MqttOptions& options);
    [[nodiscard]] const MqttOptions& options() const { return m_options; }

    [[nodiscard]] bool brokerConnected() const { return m_brokerUp; }
    // Why the broker does not take readings, while it does not.
    struct Trouble {
        enum class Kind { None, NotReached, Refused, Lost };
        Kind kind = Kind::None;
        QString why;         // the system's or the broker's words
        unsigned retryS = 0; // NotReached: the wait before the next attempt
    };
    [[nodiscard]] const Trouble& trouble() const { return m_trouble; }
    // Readings the client sent (QoS 0) or the broker confirmed (QoS 1).
    [[nodiscard]] quint64 deliveredCount() const { return m_delivered; }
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
        QString topic;
        QByteArray payload;
    };

    void onReading(const Reading& reading);
    void openConnection();
    void retireConnection();
    void followSerial();
    void onConnected(quint64 generation, int rc);
    void onDisconnected(quint64 generation, bool expected);
    void onDelivered(quint64 generation, int messageId);
    void setTrouble(Trouble trouble);
    void drain();
    void publishStatus();
    void reportDropped();

    Data& m_data;
    BleManager& m_bleManager;
    MqttOptions m_options;
    std::unique_ptr<MqttConnection> m_connection;
    // Tells the news of a let-go client from that of the current one.
    quint64 m_generation = 0;
    std::vector<std::thread> m_retiring;
    QString m_serial;
    QByteArray m_state;
    bool m_brokerUp = false;
    Trouble m_trouble;
    std::deque<Waiting> m_waiting;
    QHash<int, int> m_inFlight; // message id -> QoS
    quint64 m_delivered = 0;
    quint64 m_droppedTotal = 0;
    quint64 m_droppedUnreported = 0;
    ReadingFeed::Subscription m_readings;
};
