// Readings through the MQTT publisher to Debian's mosquitto broker on a free local port, read
// back by a subscriber: a steady rate (default 1000 readings/s for 10 s at QoS 1) and a burst.
// Prints key=value lines for scripts/bench: readings sent, received, lost, out of order, the
// latency from Data::update to the subscriber, and the main thread's time per reading: inside
// Data::update, and the publisher's own share of the main thread's CPU time (the CPU time per
// reading of the same steady feed with the publisher, less that of a feed without it, so the
// hand-overs and the client's news handled by the event loop count too).
#include "ble_manage.h"
#include "data_process.h"
#include "files.h"
#include "memory_store.h"
#include "mqtt_publisher.h"
#include "notifier.h"
#include "qt_timers.h"
#include "simulated_meter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <mosquitto.h>
#include <mutex>
#include <vector>

namespace {
using Clock = std::chrono::steady_clock;

// Discards the messages of the link, which needs a notifier to be built.
class QuietNotifier final : public Notifier {
public:
    void show(const QString&) override {}
};

// Keeps the sequence number and arrival time of every reading on the power topic.
struct Subscriber {
    // Guards arrivals and subscribed: the callbacks write them on mosquitto's network thread, the
    // main thread reads them.
    std::mutex mutex;
    std::vector<std::pair<qint64, Clock::time_point>> arrivals;
    bool subscribed = false;
    mosquitto* client = nullptr;

    // Sets the callbacks before the network thread starts, so no event is missed, and returns
    // before the connection is up. The callbacks get this as their user pointer, so the object
    // must stay at its address while the client lives.
    explicit Subscriber(quint16 port) {
        client = mosquitto_new(nullptr, true, this);
        // Subscribing on connection rather than once in the constructor renews the subscription
        // after a reconnect, which a clean session would otherwise lose. QoS 1 here caps the last
        // hop, even when the publisher sends at QoS 2.
        mosquitto_connect_callback_set(client, [](mosquitto* c, void*, int) {
            mosquitto_subscribe(c, nullptr, "korva/+/power", 1);
        });
        // Set only on the broker's acknowledgement: being connected does not yet mean that
        // readings are routed here.
        mosquitto_subscribe_callback_set(client, [](mosquitto*, void* self, int, int, const int*) {
            auto* s = static_cast<Subscriber*>(self);
            std::lock_guard lock(s->mutex);
            s->subscribed = true;
        });
        mosquitto_message_callback_set(
            client, [](mosquitto*, void* self, const mosquitto_message* message) {
                const QByteArray payload(static_cast<const char*>(message->payload),
                                         message->payloadlen);
                // A payload without a sequence gives 0, which main leaves out of its figures.
                const qint64 sequence = QJsonDocument::fromJson(payload)
                                            .object()
                                            .value(QStringLiteral("sequence"))
                                            .toInteger();
                auto* s = static_cast<Subscriber*>(self);
                std::lock_guard lock(s->mutex);
                // The arrival time is read after parsing and locking, so both are part of the
                // reported latency.
                s->arrivals.emplace_back(sequence, Clock::now());
            });
        mosquitto_connect_async(client, "127.0.0.1", port, 30);
        mosquitto_loop_start(client);
    }
    ~Subscriber() {
        // The order matters: loop_stop without force waits for the network thread, which ends only
        // after a disconnect, and the client may be destroyed only once that thread is gone.
        mosquitto_disconnect(client);
        mosquitto_loop_stop(client, false);
        mosquitto_destroy(client);
    }
    std::size_t count() {
        std::lock_guard lock(mutex);
        return arrivals.size();
    }
};

// Polls done while running the event loop, so timers and sockets of the main thread keep working
// during the wait. The condition is tested before the time, so one that already holds succeeds at
// once; false means the time ran out.
bool waitUntil(const std::function<bool()>& done, int milliseconds) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > milliseconds)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// Port 0 lets the system pick a number; the server closes on return, which frees it for the
// broker.
quint16 freePort() {
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

qint64 threadCpuNs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// Feeds `total` power lines to `data` at `rate` a second as they fall due (every 2 ms), and
// gives the feed time of each, the time inside Data::update and the main thread's CPU time.
struct SteadyFeed {
    std::vector<Clock::time_point> fedAt;
    qint64 updateNs = 0;
    qint64 cpuNs = 0;
    double seconds = 0.0;
};
SteadyFeed feedSteadily(Data& data, qint64 total, int rate, const std::function<bool()>& drained) {
    SteadyFeed feed;
    feed.fedAt.reserve(std::size_t(total));
    const qint64 cpuBefore = threadCpuNs();
    QElapsedTimer run;
    run.start();
    QTimer feeder;
    feeder.setTimerType(Qt::PreciseTimer);
    QObject::connect(&feeder, &QTimer::timeout, [&] {
        const qint64 due = std::min(total, run.nsecsElapsed() * rate / 1'000'000'000);
        while (qint64(feed.fedAt.size()) < due) {
            feed.fedAt.push_back(Clock::now());
            QElapsedTimer one;
            one.start();
            data.update(QByteArray("PO") + QByteArray::number(100 + feed.fedAt.size() % 50) +
                        "\r\n");
            feed.updateNs += one.nsecsElapsed();
        }
    });
    feeder.start(2);
    // Waits without spinning, so the thread's CPU time is the work of the feed alone.
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, [&] {
        if (qint64(feed.fedAt.size()) >= total) {
            feeder.stop();
            if (drained() || run.nsecsElapsed() > (total * 1000 / rate + 30000) * 1'000'000)
                loop.quit();
        }
    });
    check.start(1);
    loop.exec();
    feed.cpuNs = threadCpuNs() - cpuBefore;
    feed.seconds = double(run.nsecsElapsed()) / 1e9;
    return feed;
}

// Sorts a copy, so the caller's order stays. The index is clamped to the last value: of 10,000
// values 0.99 takes index 9900, and 1.0 would give 10,000 but takes 9999, the maximum. No values
// give 0.
double percentile(std::vector<double> values, double p) {
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, std::size_t(p * double(values.size())))];
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int seconds = args.size() > 1 ? args[1].toInt() : 10;
    const int rate = args.size() > 2 ? args[2].toInt() : 1000;
    const int qos = args.size() > 3 ? args[3].toInt() : 1;
    mosquitto_lib_init();

    QTemporaryDir dir;
    const quint16 port = freePort();
    QFile config(dir.filePath(QStringLiteral("mosquitto.conf")));
    if (!config.open(QIODevice::WriteOnly))
        return 2;
    config.write(QStringLiteral("listener %1 127.0.0.1\nallow_anonymous true\nlog_dest none\n"
                                "max_queued_messages 100000\n")
                     .arg(port)
                     .toUtf8());
    config.close();
    QProcess broker;
    broker.start(QStringLiteral("/usr/sbin/mosquitto"), {QStringLiteral("-c"), config.fileName()});
    if (!broker.waitForStarted() || !waitUntil(
                                        [port] {
                                            QTcpSocket probe;
                                            probe.connectToHost(QStringLiteral("127.0.0.1"), port);
                                            return probe.waitForConnected(100);
                                        },
                                        5000)) {
        std::fprintf(stderr, "mqtt bench: the mosquitto broker did not start\n");
        return 2;
    }

    QObject timerContext;
    QtTimers timers(&timerContext);
    MemoryStore store;
    DataStorage storage(dir.filePath(QStringLiteral("data")));
    Data data(storage, store, timers);
    data.serialNumber = QStringLiteral("BENCH-1");
    SimulatedMeter meter(timers);
    QuietNotifier notifier;
    BleManager link(meter, data, storage, timers, notifier);

    // The same feed without the publisher: what the rest of the program costs the main thread.
    const qint64 baselineTotal = std::max<qint64>(1000, qint64(rate) * 3);
    quint64 lastSequence = 0;
    const ReadingFeed::Subscription sequences =
        data.readings().subscribe([&](const Reading& reading) { lastSequence = reading.sequence; });
    const SteadyFeed baseline = feedSteadily(data, baselineTotal, rate, [] { return true; });
    const auto sequenceOffset = qint64(lastSequence);

    Subscriber subscriber(port);
    MqttOptions options;
    options.enabled = true;
    options.host = QStringLiteral("127.0.0.1");
    options.port = port;
    options.qos = qos;
    MqttPublisher publisher(data, link, timers, options);
    if (!waitUntil(
            [&] {
                std::lock_guard lock(subscriber.mutex);
                return publisher.brokerConnected() && subscriber.subscribed;
            },
            10000))
        return 2;

    // The steady run: readings handed over as they fall due, every 2 ms, until all arrived.
    const qint64 total = qint64(seconds) * rate;
    const std::size_t arrivedBefore = subscriber.count();
    const SteadyFeed steady = feedSteadily(data, total, rate, [&] {
        return subscriber.count() >= arrivedBefore + std::size_t(total);
    });
    const std::vector<Clock::time_point>& fedAt = steady.fedAt;
    const double steadySeconds = steady.seconds;
    const double publisherUs =
        (double(steady.cpuNs) / double(total) - double(baseline.cpuNs) / double(baselineTotal)) /
        1e3;

    std::vector<double> latencies;
    qint64 outOfOrder = 0, previous = 0;
    std::vector<bool> seen(std::size_t(total) + 1, false);
    {
        std::lock_guard lock(subscriber.mutex);
        for (const auto& [fedSequence, at] : subscriber.arrivals) {
            // The run after the baseline's: its sequence goes on from there.
            const qint64 sequence = fedSequence - sequenceOffset;
            if (sequence < 1 || sequence > total)
                continue;
            outOfOrder += sequence < previous ? 1 : 0;
            previous = sequence;
            seen[std::size_t(sequence)] = true;
            latencies.push_back(
                std::chrono::duration<double, std::milli>(at - fedAt[std::size_t(sequence - 1)])
                    .count());
        }
    }
    const auto received = qint64(std::count(seen.begin() + 1, seen.end(), true));

    // The burst: 10,000 readings at once (the publisher's whole queue), until all arrived.
    const std::size_t before = subscriber.count();
    QElapsedTimer burst;
    burst.start();
    for (std::size_t i = 0; i < MqttPublisher::kMaxWaiting; ++i)
        data.update(QByteArray("PO") + QByteArray::number(100 + i % 50) + "\r\n");
    const double burstHandOverMs = double(burst.nsecsElapsed()) / 1e6;
    waitUntil([&] { return subscriber.count() >= before + MqttPublisher::kMaxWaiting; }, 60000);
    const double burstSeconds = double(burst.nsecsElapsed()) / 1e9;
    const std::size_t burstReceived = subscriber.count() - before;

    std::printf("mqtt_qos=%d\nmqtt_rate_target=%d\nmqtt_seconds=%.2f\nmqtt_sent=%lld\n"
                "mqtt_received=%lld\nmqtt_lost=%lld\nmqtt_out_of_order=%lld\n"
                "mqtt_latency_p50_ms=%.2f\nmqtt_latency_p99_ms=%.2f\nmqtt_latency_max_ms=%.2f\n"
                "mqtt_main_thread_us_per_reading=%.2f\nmqtt_publisher_main_thread_us=%.2f\n"
                "mqtt_update_us_without_publisher=%.2f\nmqtt_dropped=%llu\n"
                "mqtt_burst_readings=%zu\nmqtt_burst_received=%zu\nmqtt_burst_handover_ms=%.1f\n"
                "mqtt_burst_per_second=%.0f\n",
                qos, rate, steadySeconds, static_cast<long long>(fedAt.size()),
                static_cast<long long>(received), static_cast<long long>(total - received),
                static_cast<long long>(outOfOrder), percentile(latencies, 0.5),
                percentile(latencies, 0.99), percentile(latencies, 1.0),
                double(steady.updateNs) / 1e3 / double(std::max<qint64>(1, qint64(fedAt.size()))),
                publisherUs, double(baseline.updateNs) / 1e3 / double(baselineTotal),
                static_cast<unsigned long long>(publisher.droppedCount()),
                MqttPublisher::kMaxWaiting, burstReceived, burstHandOverMs,
                double(burstReceived) / burstSeconds);
    broker.kill();
    broker.waitForFinished();
    return received == total ? 0 : 1;
}
