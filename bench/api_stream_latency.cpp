// Reading-to-client latency of the API's stream: 10 WebSocket clients on their own thread, the
// record fed 100 readings/s on the main thread (as the link does), for 10 s. Prints the median,
// 99th percentile and maximum from the reading entering the record to each client having it.
#include "local_api.h"
#include "program_on_fakes.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>
#include <QTimer>
#include <QWebSocket>
#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <vector>

namespace {
constexpr int kClients = 10;
constexpr int kRate = 100;
constexpr int kReadings = 1000;

using Clock = std::chrono::steady_clock;
// Indexed by the reading's sequence number, so slot 0 stays unused. The main thread writes a slot
// and the client thread reads it, hence the atomics.
std::array<std::atomic<std::int64_t>, kReadings + 1> sentAtNs{};
std::mutex latenciesMutex;
std::vector<double> latenciesMs;
std::atomic<int> connectedClients{0};

std::int64_t nowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
        .count();
}

// The sockets are made inside a call queued to the holder, which lives in the client thread, so
// they and their callbacks run there and not on the main thread that feeds the record.
void startClients(QThread& thread, quint16 port) {
    auto* holder = new QObject;
    holder->moveToThread(&thread);
    QMetaObject::invokeMethod(holder, [holder, port] {
        for (int i = 0; i < kClients; ++i) {
            auto* socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, holder);
            QObject::connect(socket, &QWebSocket::connected, [] { ++connectedClients; });
            QObject::connect(socket, &QWebSocket::textMessageReceived, [](const QString& text) {
                // Taken before the JSON is parsed, so the parsing does not count as latency.
                const std::int64_t received = nowNs();
                const auto sequence =
                    QJsonDocument::fromJson(text.toUtf8()).object().value("sequence").toInteger();
                // A message without a sequence number gives 0 and is dropped here; the check also
                // keeps the index inside sentAtNs.
                if (sequence < 1 || sequence > kReadings)
                    return;
                const std::lock_guard lock(latenciesMutex);
                latenciesMs.push_back(double(received - sentAtNs[sequence]) / 1e6);
            });
            socket->open(QUrl(QStringLiteral("ws://127.0.0.1:%1/api/v1/stream").arg(port)));
        }
    });
}

// Needs at least one value, as size() - 1 would wrap on an empty vector, and reorders the values
// it is given. The index is rounded down: with 10,000 values and p = 0.99 it is 9899.
double percentile(std::vector<double>& values, double p) {
    const auto index = std::size_t(p * double(values.size() - 1));
    std::nth_element(values.begin(), values.begin() + std::ptrdiff_t(index), values.end());
    return values[index];
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    qputenv("QT_LOGGING_RULES", "korva.*.info=false;korva.*.debug=false");
    ProgramOnFakes program;
    LocalApi api(*program.data, *program.figures, *program.bleManager, *program.controls,
                 *program.sessionLog, program.clock);
    if (!api.start(LocalApiOptions()))
        return 1;
    QThread clientThread;
    clientThread.start();
    startClients(clientThread, api.port());
    // Both ends must count all ten clients before the first reading, or early readings could miss
    // some of them.
    while (connectedClients < kClients || api.streamClients() < kClients)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);

    int sent = 0;
    QTimer pace;
    pace.setTimerType(Qt::PreciseTimer);
    QObject::connect(&pace, &QTimer::timeout, [&] {
        ++sent;
        // Stamped before the update, since a client may have the reading before update returns.
        // The slot matches only while the record numbers these readings from 1, one per line.
        sentAtNs[std::size_t(sent)] = nowNs();
        program.data->update(QStringLiteral("PO%1.25\r\n").arg(sent).toUtf8());
        if (sent == kReadings) {
            pace.stop();
            // Leaves half a second for the last deliveries to arrive.
            QTimer::singleShot(500, &app, &QCoreApplication::quit);
        }
    });
    pace.start(1000 / kRate);
    app.exec();
    // The thread has ended before the results are read, so late messages cannot add to them.
    clientThread.quit();
    clientThread.wait();

    const std::lock_guard lock(latenciesMutex);
    std::vector<double> values = latenciesMs;
    std::printf("api stream latency: %d clients, %d readings/s, %zu of %d deliveries\n", kClients,
                kRate, values.size(), kClients * kReadings);
    if (values.empty())
        return 1;
    const double median = percentile(values, 0.5);
    const double p99 = percentile(values, 0.99);
    const double worst = *std::max_element(values.begin(), values.end());
    std::printf("median %.3f ms, p99 %.3f ms, max %.3f ms\n", median, p99, worst);
    // Succeeds only with all 10 x 1000 = 10,000 deliveries.
    return values.size() == std::size_t(kClients * kReadings) ? 0 : 1;
}
